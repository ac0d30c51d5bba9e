// Level sequencing, the persistent parent and the rewarded-advertisement wrapper (see level_selector.h).
#include "game/flow/level_selector.h"

#include <algorithm>
#include <iterator>

#include "engine/audio/audio_system.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/flow/opponent_placer.h"
#include "game/services/publisher_services.h"
#include "game/shop/equipment_placer.h"
#include "game/ui/ui_events.h"

namespace game {

namespace {

// The position in this table is the SceneName value, so the order has to match the enum. The texts
// are passed to LoadScene and compared with the active scene's name, so they must match the
// scenes' names exactly.
constexpr const char* kSceneNames[] = {"Ring", "Space", "Delivery", "Japan", "Castle", "Road", "Worksite"};

// The player's level from the store (which also refreshes the cache).
int StoredLevel() { return Attributes::ProgressLevel(); }

}  // namespace

// Loader is handled apart from the table. A value outside the table gives an empty text, which
// CheckAndLoadLevel takes as no scene to load.
const char* SceneNameText(SceneName scene) {
  if (scene == SceneName::Loader) return "Loader";
  const int v = int(scene);
  return v >= 0 && v < int(std::size(kSceneNames)) ? kSceneNames[v] : "";
}

// The reverse of SceneNameText, by exact match. When the text is unknown, the result is false and
// `out` is left untouched.
bool SceneNameFromText(std::string_view text, SceneName& out) {
  if (text == "Loader") {
    out = SceneName::Loader;
    return true;
  }
  for (int v = 0; v < int(std::size(kSceneNames)); ++v)
    if (text == kSceneNames[v]) {
      out = SceneName(v);
      return true;
    }
  return false;
}

// Puts the statics back to their state at start-up. The -1 stands for no rewarded equipment, as it
// does in SetPlayerEquipment.
void LevelSelector::ResetStatics() {
  LevelStaticParent = {};
  Instance = {};
  roundPlayCount = 0;
  IsBonus = false;
  isFirstEquipment = true;
  HeldScene.clear();
  UIEvents::LastRewardedEquipmentLevel = -1;
}

void LevelSelector::OnCreate() {
  // A second selector comes with a reload of the start-up scene. The persisting one goes, with the
  // fighters and everything else parented to it, and the new one takes its place: the reload is a
  // fresh start from the stored progress (see docs/levels.md).
  if (engine::GameObject* previous = LevelStaticParent.Get(); previous && previous != &gameObject()) {
    engine::Log::Info("Level selector: the start-up scene was loaded again; starting afresh from level {}",
                      StoredLevel());
    // The old selector's kept objects were carried over scene loads one by one, so they are
    // destroyed one by one too; otherwise they would stay beside the new set.
    if (LevelSelector* old = Instance.Get())
      for (const auto& kept : old->keepOnLoad)
        if (engine::GameObject* o = kept.Get()) world().Destroy(*o);
    world().Destroy(*previous);
  }
  // Replaced only after the old parent has been dealt with, since the block above finds the old
  // selector through these two handles.
  LevelStaticParent = &gameObject();
  Instance = this;
  // OnEnable and OnStart do nothing without this flag.
  persisting_ = true;
  // Asked once at start-up; the answer is not used.
  VantorAdManager::Instance().IsInterstitialAvailable();
  world().DontDestroyOnLoad(gameObject());
  for (const auto& kept : keepOnLoad)
    if (engine::GameObject* o = kept.Get()) world().DontDestroyOnLoad(*o);
  SetFPSCap();
}

void LevelSelector::OnEnable() {
  if (!persisting_) return;
  // SetOpponent renews IsBonus and CheckAndLoadLevel renews loadedSceneIndex; the equipment
  // handlers read both to choose what to place.
  AddEvent(EventName::RoundReset, IntAction::Of<&LevelSelector::SetOpponent>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&LevelSelector::CheckAndLoadLevel>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&LevelSelector::ShowInterstitialAd>(this));
  AddEvent(EventName::OpponentFighterSet, IntAction::Of<&LevelSelector::SetOpponentEquipment>(this));
  AddEvent(EventName::SceneChanged, IntAction::Of<&LevelSelector::SetPlayerEquipment>(this));
  AddEvent(EventName::SceneChanged, IntAction::Of<&LevelSelector::SetOpponentEquipment>(this));
  AddEvent(EventName::RoundBegin, IntAction::Of<&LevelSelector::AddMinions>(this));
  // A negative id means no listener is registered. The test keeps a second enable from adding
  // another, which would raise SceneChanged twice for each load.
  if (sceneListener_ < 0)
    sceneListener_ = world().AddSceneLoadedListener([](engine::Scene&) { Events::SceneChanged(0); });
}

void LevelSelector::OnDisable() {
  BrioBase::OnDisable();
  if (sceneListener_ >= 0) {
    world().RemoveSceneLoadedListener(sceneListener_);
    sceneListener_ = -1;
  }
  // Cleared only if it still points here: a selector that has been replaced must not wipe the
  // handle of its successor when it is disabled.
  if (Instance.Get() == this) Instance = {};
}

void LevelSelector::OnStart() {
  if (!persisting_) return;
  // With equipment that changes by stage, the player is equipped again on round resets; otherwise
  // when the player's fighter is set.
  if (GameSettings.UseEquipmentChangeInStages)
    AddEvent(EventName::RoundReset, IntAction::Of<&LevelSelector::SetPlayerEquipment>(this));
  else AddEvent(EventName::PlayerFighterSet, IntAction::Of<&LevelSelector::SetPlayerEquipment>(this));

  // The hand-over: the start-up scene holds no round loop, so the selector takes the game to the
  // arena of the stored level (or to the arena it was told to keep), whose round loop begins play.
  SceneName active;
  // Play that starts in an arena scene stays there. A scene with a name not in the table counts as
  // a start-up scene and goes on to the hand-over.
  if (SceneNameFromText(world().ActiveScene().Name(), active) && active != SceneName::Loader) return;
  if (!HeldScene.empty()) {
    // Stops CheckAndLoadLevel on later round resets, which would otherwise leave the held arena
    // for the one of the stored level.
    dontLoadScene = true;
    SceneName held;
    // The images need a known scene, but the load below uses the text as it is, so a held scene
    // outside the table is still requested.
    if (SceneNameFromText(HeldScene, held)) ShowSceneImages(held);
    world().LoadScene(HeldScene);
    return;
  }
  CheckAndLoadLevel(0);
}

SceneName LevelSelector::GetTargetScene() {
  // Loader serves as the answer for no arena; CheckAndLoadLevel then stays where it is.
  if (sceneOrder.empty()) return SceneName::Loader;
  // The swap must happen once only, as a second one would undo it. A BeginScene of 2 puts the
  // third entry first and the first entry third; 0 or a value past the end changes nothing.
  if (!ABSceneSet) {
    const int begin = GameSettings.BeginScene;
    if (begin > 0 && begin < int(sceneOrder.size())) std::swap(sceneOrder[size_t(begin)], sceneOrder[0]);
    ABSceneSet = true;
  }
  const int level = StoredLevel();
  // An interval of 0 or less counts as 1, which keeps the division below valid.
  const int interval = std::max(1, changeSeceneInterval);
  // Levels count from 1; a level below 1 (a damaged store) plays the first stage.
  const int stage = std::max(0, level - 1) / interval;
  // With an interval of 4 and seven scenes, levels 1 to 4 give index 0, levels 5 to 8 index 1, and
  // level 29 is stage 7 and wraps to 0. The index is stored because the equipment is chosen by it
  // as well.
  loadedSceneIndex = stage % int(sceneOrder.size());
  return sceneOrder[size_t(loadedSceneIndex)];
}

// Does more than answer: it stores the result in IsBonus, which SetOpponentEquipment and the
// knock-out camera read later, so calling it for another level changes their behaviour. With an
// interval of 4, levels 4 and 8 are bonus levels; an interval of 0 gives none.
bool LevelSelector::IsBonusLevel(int targetLevel) {
  IsBonus = changeSeceneInterval > 0 && targetLevel % changeSeceneInterval == 0;
  return IsBonus;
}

void LevelSelector::CheckAndLoadLevel(int) {
  if (dontLoadScene) return;
  const SceneName target = GetTargetScene();
  const char* name = SceneNameText(target);
  if (*name == '\0' || target == SceneName::Loader) return;
  // Rounds within one stage stay in the loaded arena; without this test each reset would load the
  // scene again.
  if (world().ActiveScene().Name() == name) return;
  world().LoadScene(name);
  ShowSceneImages(target);
}

void LevelSelector::ShowSceneImages(SceneName scene) {
  if (sceneImages.empty() || int(scene) < 0) return;
  const size_t count = sceneImages.size();
  // Both indices wrap at the number of images: with seven of them, scene 6 shows image 6 as
  // current and image 0 as next.
  const size_t current = size_t(scene) % count;
  const size_t next = (size_t(scene) + 1) % count;
  for (const auto& holder : currentSceneImgHolder)
    if (engine::Image* image = holder.Get()) image->sprite = sceneImages[current];
  for (const auto& holder : nextSceneImgHolder)
    if (engine::Image* image = holder.Get()) image->sprite = sceneImages[next];
}

// With the order 3, 5, 2, level 5 has index 4 % 3 = 1 and gives "OpponentPrefab/o5". An empty
// order gives "OpponentPrefab/o1" for any level.
std::string LevelSelector::OpponentResourcePath(int level) const {
  std::string path = "OpponentPrefab/o";
  if (oppponentOrder.empty()) return path + "1";
  const int count = int(oppponentOrder.size());
  const int index = ((std::max(1, level) - 1) % count + count) % count;
  path += std::to_string(oppponentOrder[size_t(index)]);
  const int begin = GameSettings.BeginScene;
  // The variant letter depends on the cached level, not on the parameter. At level 1 a BeginScene
  // of 1 adds 'a' and 4 adds 'd'; other values add nothing.
  if (Attributes::ProgressLevelCache() == 1 && begin >= 1 && begin <= 4) path += char('a' + begin - 1);
  return path;
}

void LevelSelector::SetOpponent(int) {
  // The reset that follows a revive goes on against the same opponent.
  if (Fighter::IsResurrectionEnabled) return;
  const int level = StoredLevel();
  // Opponents wait in slots 0 to 3 that repeat every four levels: level 1 is slot 0, level 4 slot
  // 3, level 6 slot 1.
  const int slot = (std::max(1, level) - 1) % 4;
  const bool boss = IsBonusLevel(level);
  // A waiting opponent is activated in preference to creating one.
  auto waiting = OpponentPlacer::WaitingOpponentList.find(slot);
  if (waiting != OpponentPlacer::WaitingOpponentList.end()) {
    if (OpponentPlacer* placer = waiting->second.Get()) {
      placer->Activate(boss);
      return;
    }
    // The entry's handle no longer leads to a placer, so it is dropped and a new opponent is
    // created below.
    OpponentPlacer::WaitingOpponentList.erase(waiting);
  }
  const std::string path = OpponentResourcePath(level);
  // Checked ahead of Instantiate, so a missing resource is logged with its path and the round
  // simply gets no new opponent.
  if (!world().resources().ResourceExists(path)) {
    engine::Log::Error("Load failed: {}", path);
    return;
  }
  engine::GameObject* parent = LevelStaticParent.Get();
  // Created under the persistent parent, so the opponent survives the arena load that the same
  // reset may start.
  engine::GameObject* created = world().Instantiate(path, parent ? &parent->transform() : nullptr);
  if (!created) {
    engine::Log::Error("Load failed: {}", path);
    return;
  }
  // AddMinions reads this flag when the round begins.
  if (FighterController* fc = created->GetComponent<FighterController>()) fc->isBoss = boss;
}

void LevelSelector::Equip(const std::string& templatePath, bool forPlayer) {
  if (templatePath.empty()) return;
  engine::GameObject* copy = world().Instantiate(templatePath);
  if (!copy) return;
  EquipmentPlacer* placer = copy->GetComponent<EquipmentPlacer>();
  if (!placer) return;
  // The side is set before the placer is enabled, so it is already known when the placer starts
  // its work.
  placer->target = forPlayer ? TargetType::Player : TargetType::Opponent;
  placer->SetEnabled(true);
}

void LevelSelector::SetPlayerEquipment(int) {
  // The first call of the run is used up here and places nothing.
  if (isFirstEquipment) {
    isFirstEquipment = false;
    return;
  }
  const int level = Attributes::ProgressLevelCache();
  // Rewarded equipment is kept through the level after it: with a reward at level 5, level 6
  // returns here and level 7 goes on to replace it. With -1 the limit is 1, so no level from 1 up
  // is held back.
  if (level < UIEvents::LastRewardedEquipmentLevel + 2) return;
  UIEvents::LastRewardedEquipmentLevel = -1;
  // Levels 2, 6, 10 and so on are fought with bare hands, by the opponent too (see
  // SetOpponentEquipment).
  if (GameSettings.UseEquipmentChangeInStages && level % 4 == 2) {
    Equip(bareHands, true);
    return;
  }
  if (playerEquipments.empty()) return;
  // Follows the arena's index and wraps when there are fewer entries than scenes; the empty list
  // was ruled out above because of the modulo.
  Equip(playerEquipments[size_t(loadedSceneIndex) % playerEquipments.size()], true);
}

void LevelSelector::SetOpponentEquipment(int) {
  if (GameSettings.UseEquipmentChangeInStages && Attributes::ProgressLevelCache() % 4 == 2) {
    Equip(bareHands, false);
    return;
  }
  // On a bonus level the opponent is given nothing from the stage list.
  if (IsBonus) return;
  // The same one-time swap as in GetTargetScene, with the same BeginScene, so each opponent
  // equipment stays paired with its arena after the order changes.
  if (!ABOpponentEquipmentSet) {
    const int begin = GameSettings.BeginScene;
    if (begin > 0 && begin < int(opponentEquipments.size()))
      std::swap(opponentEquipments[size_t(begin)], opponentEquipments[0]);
    ABOpponentEquipmentSet = true;
  }
  if (opponentEquipments.empty()) return;
  Equip(opponentEquipments[size_t(loadedSceneIndex) % opponentEquipments.size()], false);
}

void LevelSelector::AddMinions(int) {
  // The flag allows one routine at a time; a second would double the stream of minions.
  if (!GameSettings.UseMinions || addMinionActive) return;
  const FighterController* opponent = Fighter::Opponent.Get();
  if (!opponent || !opponent->isBoss) return;
  StartRoutine(MinionRoutine());
}

// Adds minions at random intervals for as long as the boss lasts, reading the fighters afresh on
// every pass because they may change during the wait.
engine::Routine LevelSelector::MinionRoutine() {
  addMinionActive = true;
  for (;;) {
    const FighterController* opponent = Fighter::Opponent.Get();
    // A missing opponent or missing data ends the routine. With a capacity of 200 the last pass
    // comes when health is at 20 or less.
    const FighterData* data = opponent ? opponent->fighterData.Get() : nullptr;
    // The fight is over (or has no opponent any more) once its health is down to a tenth.
    if (!data || data->attributes.healthCurrent <= 0.1f * float(data->attributes.healthCapacity)) break;
    const FighterController* player = Fighter::Player.Get();
    // A dead player stops new minions but not the loop, so they come again if the player is
    // revived.
    if (player && !player->isDead && !minion.empty()) {
      const int count = world().random().Range(1, 3);
      for (int i = 0; i < count; ++i) world().Instantiate(minion);
    }
    co_await engine::WaitSeconds{world().random().Range(0.25f, 2.0f)};
  }
  // Lets a later boss round start the routine again.
  addMinionActive = false;
}

void LevelSelector::ShowInterstitialAd(int) {
  // A reset after a revive neither shows an advertisement nor counts as a round.
  if (Fighter::IsResurrectionEnabled) return;
  // An interval of -1 turns these advertisements off; the handler then unsubscribes itself instead
  // of testing on every reset.
  if (GameSettings.AdInterval == -1) {
    RemoveEvent(EventName::RoundReset, IntAction::Of<&LevelSelector::ShowInterstitialAd>(this));
    return;
  }
  // With an interval of 3 and a count from 0, the fourth reset shows the first advertisement and
  // every third one after it the next. Until the level passes AdBegin the count keeps growing, so
  // one can be due as soon as it does.
  if (roundPlayCount >= GameSettings.AdInterval && GameSettings.AdBegin < Attributes::ProgressLevelCache()) {
    VantorAdManager::Instance().ShowInterstitialAd("RoundBegin");
    roundPlayCount = 0;
  }
  // Runs after the count is set to 0 as well, so the reset that showed an advertisement is already
  // the first towards the next.
  roundPlayCount += 1;
}

void LevelSelector::ShowRewardedAd(std::string_view source, int, std::function<void(bool)> callback,
                                   bool skipInterstitial) {
  // The callback is moved into the closure because the answer comes after this function may have
  // returned. It may be empty, and it runs before RewardedAdSucceeed is raised.
  VantorAdManager::Instance().ShowRewardedAd(source, [callback = std::move(callback), skipInterstitial](bool success) {
    if (callback) callback(success);
    RewardedAdShown(success);
    if (skipInterstitial) SkipInterstitial(success);
  });
}

void LevelSelector::RewardedAdShown(bool success) {
  if (success) Events::RewardedAdSucceeed(0);
  // The volume goes back to full whether or not the advertisement succeeded.
  engine::AudioListener::SetVolume(1.0f);
}

void LevelSelector::SkipInterstitial(bool success) {
  // Takes one round off the count, which puts the next interstitial off by one reset.
  if (success) roundPlayCount -= 1;
}

namespace {
// The strings are lookup names, so unusual spellings such as "changeSeceneInterval" and
// "oppponentOrder" must stay in step with the data that uses them.
const engine::Registration<LevelSelector> kLevelSelector("LevelSelector", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("changeSeceneInterval", &LevelSelector::changeSeceneInterval);
  t.Field("sceneOrder", &LevelSelector::sceneOrder);
  t.Field("sceneImages", &LevelSelector::sceneImages);
  t.Field("currentSceneImgHolder", &LevelSelector::currentSceneImgHolder);
  t.Field("nextSceneImgHolder", &LevelSelector::nextSceneImgHolder);
  t.Field("bareHands", &LevelSelector::bareHands);
  t.Field("playerEquipments", &LevelSelector::playerEquipments);
  t.Field("opponentEquipments", &LevelSelector::opponentEquipments);
  t.Field("oppponentOrder", &LevelSelector::oppponentOrder);
  t.Field("minion", &LevelSelector::minion);
  t.Field("dontLoadScene", &LevelSelector::dontLoadScene);
  t.Field("keepOnLoad", &LevelSelector::keepOnLoad);
  t.Operation("CheckAndLoadLevel", &LevelSelector::CheckAndLoadLevel);
  t.Operation("SetOpponent", &LevelSelector::SetOpponent);
  t.Operation("ShowInterstitialAd", &LevelSelector::ShowInterstitialAd);
  t.Operation("SetPlayerEquipment", &LevelSelector::SetPlayerEquipment);
  t.Operation("SetOpponentEquipment", &LevelSelector::SetOpponentEquipment);
  t.Operation("AddMinions", &LevelSelector::AddMinions);
});
}  // namespace

}  // namespace game
