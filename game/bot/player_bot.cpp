// The player's bot: what it sees, how it decides, and its fingers on the engine's touch feed.
#include "game/bot/player_bot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "game/combat/bar_controller.h"
#include "game/combat/bar_panel.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/feedback/button_panel.h"
#include "game/shop/shop.h"

namespace game {
namespace {

// How long a finger rests on a control for a tap.
constexpr float kTapMinSeconds = 0.05f;
constexpr float kTapMaxSeconds = 0.1f;
// A combo input whose attack has not started by then was lost (refused, or the fighter was hit).
constexpr double kComboStepTimeout = 1.5;
// The longest it holds its guard for one combo of the opponent's.
constexpr double kLongestGuard = 4.0;
// Below this stamina an attack would lock the fighter out; a player sees the bar and stops.
constexpr float kAttackCondition = 0.3f;
// The lock lifts at this stamina; a patient player opens a combo only from here.
constexpr float kFreshCondition = 0.9f;
// How the chance of a slip falls with skill: (1 - skill) to this power.
constexpr float kClumsinessCurve = 0.6f;
// At skill 0: how often it misses the opponent's wind-up (no guard), and how often it hesitates
// after a combo, and for how long (both shrink with skill, to nothing at skill 1).
constexpr float kMissGuardChance = 0.85f;
constexpr float kHesitateChance = 0.7f;
// At skill 0: how often its guard drops early, after so long.
constexpr float kDropGuardChance = 0.6f;
constexpr float kDropGuardMinSeconds = 0.2f;
constexpr float kDropGuardMaxSeconds = 0.7f;
constexpr float kHesitateMinSeconds = 0.5f;
constexpr float kHesitateMaxSeconds = 2.0f;
// Gives up waiting for the perfect moment on the finishing bar after this long.
constexpr double kFinishPatience = 3.0;

bool GuardsByHand(PlayType scheme) { return scheme != PlayType::ButtonsWithAutoGuard && scheme != PlayType::NoButtons; }

float Fraction(float x) { return x - std::floor(x); }

}  // namespace

// ---- what it sees -------------------------------------------------------------------------------

BotView ReadBotView() {
  BotView v;
  v.scheme = GameSettings.FightPlayType;
  if (const FighterController* p = Fighter::Player.Get()) {
    v.playerPresent = true;
    v.playerReady = p->ready;
    v.playerDead = p->isDead;
    v.playerCondition = p->moveCondition;
    v.playerTired = p->attackLock;
    v.playerInCombo = p->inACombo;
    v.playerStep = p->hitStep;
    v.playerGuarding = p->isDefencing;
    if (const FighterData* data = p->fighterData.Get()) {
      v.healthPrice = data->GetRequiredCoinUpgradeHealth();
      v.powerPrice = data->GetRequiredCoinUpgradePower();
      if (data->attributes.healthCapacity > 0)
        v.playerHealth = data->attributes.healthCurrent / float(data->attributes.healthCapacity);
    }
  }
  v.coins = Attributes::CoinAmountCache();
  v.progressLevel = Attributes::ProgressLevelCache();
  if (const FighterController* o = Fighter::Opponent.Get()) {
    v.opponentPresent = true;
    v.opponentDead = o->isDead;
    // A stunned opponent still counts as in its combo (the flag clears in its idle, which the stun
    // never reaches), but a player sees it standing there, not attacking.
    v.opponentStunned = o->finishHimModeEnabled;
    v.opponentInCombo = o->inACombo && !o->finishHimModeEnabled;
    if (const FighterData* data = o->fighterData.Get(); data && data->attributes.healthCapacity > 0)
      v.opponentHealth = data->attributes.healthCurrent / float(data->attributes.healthCapacity);
  }
  if (const ButtonPanel* panel = ButtonPanel::Current.Get(); panel && panel->TutorialRunning()) {
    v.tutorialRunning = true;
    v.tutorialWaits = panel->TutorialPrompt() != ButtonPanel::Prompt::None;
    v.tutorialPrompt = panel->PromptNumber();
    const engine::GameObject* lit = panel->HighlightedButton();
    if (panel->TutorialPrompt() == ButtonPanel::Prompt::Guard) {
      v.tutorialControl = BotControl::Guard;
    } else if (v.scheme == PlayType::NoButtons) {
      v.tutorialControl = BotControl::Screen;
    } else {
      v.tutorialControl = lit && lit->Name() == EngineBotHands::kAttackO ? BotControl::AttackO : BotControl::AttackX;
    }
  }
  // The grid is read only while it shows (its panel open): closed, a player sees none of it, and the
  // reading (the equipped character from the store, the owned list against the catalogue) is not
  // done every frame of a fight for nothing.
  const Shop* shop = Shop::Instance.Get();
  const engine::RectTransform* grid = shop ? shop->content.Get() : nullptr;
  if (shop && (!grid || grid->gameObject().ActiveInHierarchy())) {
    const int equipped = Attributes::PlayerEquiptCharacterID();
    for (const CharacterData& c : shop->characterDatas) {
      if (!shop->IsOwned(c.id) && c.requiredLevel < v.progressLevel) {
        v.shopClaimable = c.id;
        break;
      }
    }
    for (auto it = shop->ownedItems.rbegin(); it != shop->ownedItems.rend(); ++it) {
      if (*it != equipped && shop->Find(*it)) {
        v.shopOwnedOther = *it;
        break;
      }
    }
  }
  v.finishBarWaiting = BarPanel::WaitingForBarTap;
  const BarPanel* panel = BarPanel::Current.Get();
  if (const BarController* bar = panel && v.finishBarWaiting ? panel->barController.Get() : nullptr) {
    const engine::Time& time = bar->world().time();
    const float frame = time.unscaledDeltaTime > 0.0f ? time.unscaledDeltaTime : 1.0f / 60.0f;
    v.needlePhase = bar->NeedlePhase();
    v.needleSpeed = bar->CyclesPerSecond() * time.timeScale;
    v.needleCoast = bar->CoastCycles(frame, time.timeScale);
    v.frameSeconds = frame;
  }
  return v;
}

// ---- its fingers --------------------------------------------------------------------------------

const char* EngineBotHands::NameOf(BotControl control) {
  switch (control) {
    case BotControl::AttackX:
      return kAttackX;
    case BotControl::AttackO:
      return kAttackO;
    case BotControl::Guard:
      return kGuard;
    case BotControl::FinishBar:
      return kFinishBar;
    case BotControl::Screen:
      return "";
    case BotControl::ClaimMore:
      return kClaimMore;
    case BotControl::NoThanks:
      return kNoThanks;
    case BotControl::Continue:
      return kContinue;
    case BotControl::Retry:
      return kRetry;
    case BotControl::Revive:
      return kRevive;
    case BotControl::UpgradeHealth:
      return kUpgradeHealth;
    case BotControl::UpgradePower:
      return kUpgradePower;
    case BotControl::OpenShop:
      return kOpenShop;
    case BotControl::CloseShop:
      return kCloseShop;
    case BotControl::OpenSettings:
      return kOpenSettings;
    case BotControl::CloseSettings:
      return kCloseSettings;
    case BotControl::GetCharacter:
      return kGetCharacter;
    case BotControl::DeclineCharacter:
      return kDeclineCharacter;
    case BotControl::ShopCharacter:
      return kShopCharacter;
    case BotControl::PowerBoost:
      return kPowerBoost;
    case BotControl::GuardBoost:
      return kGuardBoost;
    case BotControl::HealUp:
      return kHealUp;
    case BotControl::Equipment:
      return kEquipment;
  }
  return "";
}

namespace {

// The object's name is `name`, or, for a name with a "/", its path ends with it.
bool Named(const engine::GameObject& o, std::string_view name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return o.Name() == name;
  if (o.Name() != name.substr(slash + 1)) return false;
  const engine::Transform* parent = o.transform().Parent();
  return parent && Named(parent->gameObject(), name.substr(0, slash));
}

// A shop cell: "Character" and the id in decimal.
bool IsCell(const engine::GameObject& o, int id) {
  const std::string& n = o.Name();
  constexpr std::string_view prefix = EngineBotHands::kShopCharacter;
  if (n.size() <= prefix.size() || n.compare(0, prefix.size(), prefix) != 0) return false;
  int value = 0;
  for (size_t i = prefix.size(); i < n.size(); ++i) {
    if (n[i] < '0' || n[i] > '9' || value > 100000) return false;
    value = value * 10 + (n[i] - '0');
  }
  return value == id;
}

}  // namespace

engine::Button* EngineBotHands::FindButton(BotControl control) {
  const char* name = NameOf(control);
  const bool cell = control == BotControl::ShopCharacter;
  if (cell && character < 0) return nullptr;
  // What was found (or not) stays so until the hierarchy changes: objects shown or hidden, created,
  // destroyed or renamed.
  const uint64_t version = world_.HierarchyVersion();
  uint64_t& checked = checked_[size_t(control)];
  engine::Handle<engine::Button>& cached = buttons_[size_t(control)];
  if (checked == version && (!cell || cachedCharacter_ == character)) return cached.Get();
  checked = version;
  auto matches = [&](const engine::Button& b) {
    return b.IsActiveAndEnabled() && (cell ? IsCell(b.gameObject(), character) : Named(b.gameObject(), name));
  };
  if (engine::Button* b = cached.Get(); b && matches(*b) && (!cell || cachedCharacter_ == character)) return b;
  cached.Reset();
  if (cell) {
    // The shop's cells: looked for only while the shop is open, one by one as they are asked for.
    cachedCharacter_ = character;
    scratch_.clear();  // keeps its capacity: a search after the first allocates nothing
    world_.FindObjectsOfType(scratch_);
    for (engine::Button* b : scratch_) {
      if (matches(*b)) {
        cached = b;
        return b;
      }
    }
    return nullptr;
  }
  // One search of the scene finds every other control that shows: between rounds the bot asks for
  // a dozen buttons a frame, most of them not there. By object name first: only the objects named as
  // a control are asked for their button.
  if (searchedVersion_ == version) return nullptr;
  searchedVersion_ = version;
  static const std::array<std::string_view, kBotControlCount> kLeaves = [] {
    std::array<std::string_view, kBotControlCount> leaves{};
    for (int c = 0; c < kBotControlCount; ++c) {
      const std::string_view n = NameOf(BotControl(c));
      leaves[size_t(c)] = BotControl(c) == BotControl::ShopCharacter ? std::string_view() : n.substr(n.rfind('/') + 1);
    }
    return leaves;
  }();
  // The controls whose object name has each length: most objects of a scene (the arena, the
  // fighters, the crowd) are passed over on their name's length alone.
  static constexpr size_t kLengths = 64;
  static_assert(kBotControlCount <= 32);
  static const std::array<uint32_t, kLengths + 1> kByLength = [] {
    std::array<uint32_t, kLengths + 1> byLength{};  // the last: every longer name
    for (int c = 0; c < kBotControlCount; ++c) {
      const size_t n = kLeaves[size_t(c)].size();
      if (n > 0) byLength[std::min(n, kLengths)] |= 1u << c;
    }
    return byLength;
  }();
  // The objects named as a control, in the scene's order, change only as objects come, go or are
  // renamed: the rest of the hierarchy's changes (a label shown, an effect enabled) look at them alone.
  if (namedVersion_ != world_.ObjectsVersion()) {
    namedVersion_ = world_.ObjectsVersion();
    named_.clear();  // keeps its capacity
    for (const auto& object : world_.Objects()) {
      if (!object) continue;
      const std::string& found = object->Name();
      const uint32_t candidates = kByLength[std::min(found.size(), kLengths)];
      if (candidates == 0) continue;
      uint32_t controls = 0;
      for (int c = 0; c < kBotControlCount; ++c)
        if ((candidates & (1u << c)) && found == kLeaves[size_t(c)]) controls |= 1u << c;
      if (controls) named_.push_back({object.get(), controls});
    }
  }
  for (const NamedObject& candidate : named_) {
    engine::GameObject* object = candidate.object;
    if (!object->ActiveInHierarchy()) continue;
    for (int c = 0; c < kBotControlCount; ++c) {
      if (!(candidate.controls & (1u << c))) continue;
      engine::Handle<engine::Button>& slot = buttons_[size_t(c)];
      const engine::Button* held = slot.Get();
      if (held && held->IsActiveAndEnabled()) continue;  // the first one that shows counts
      if (!Named(*object, NameOf(BotControl(c)))) continue;
      if (engine::Button* b = object->GetComponent<engine::Button>(); b && b->IsActiveAndEnabled()) slot = b;
    }
  }
  return cached.Get();
}

void EngineBotHands::BeginLook() { world_.GetSystem<engine::EventSystem>().BeginLook(); }

void EngineBotHands::EndLook() { world_.GetSystem<engine::EventSystem>().EndLook(); }

bool EngineBotHands::Point(BotControl control, engine::Vec2& out) {
  auto& ui = world_.GetSystem<engine::EventSystem>();
  if (control == BotControl::Screen) {
    // Somewhere on the arena that no panel covers: the middle first, as a thumb would go.
    const engine::Vec2 size = world_.GetSystem<engine::Screen>().Size();
    static constexpr engine::Vec2 kSpots[] = {{0.5f, 0.55f}, {0.5f, 0.7f}, {0.3f, 0.6f}, {0.7f, 0.6f},
                                              {0.5f, 0.4f},  {0.2f, 0.8f}, {0.8f, 0.8f}};
    for (const engine::Vec2& spot : kSpots) {
      const engine::Vec2 p = spot * size;
      if (!ui.Raycast(p)) {
        out = p;
        return true;
      }
    }
    return false;
  }
  engine::Button* button = FindButton(control);
  if (!button || !button->IsInteractable()) return false;
  const engine::Vec2 centre = spaces_[size_t(control)].Of(button->gameObject()).ScreenRect().Center();
  // Only where the button shows: a panel drawn over it would take the touch instead.
  const engine::Graphic* hit = ui.Raycast(centre);
  if (!hit || engine::EventSystem::ButtonFor(*hit) != button) return false;
  out = centre;
  return true;
}

bool EngineBotHands::CanReach(BotControl control) {
  engine::Vec2 p;
  return Point(control, p);
}

void EngineBotHands::Press(BotControl control) {
  const size_t c = size_t(control);
  if (finger_[c] >= 0) Release(control);
  engine::Vec2 p;
  if (!Point(control, p)) return;
  int finger = 0;
  while (std::find(finger_.begin(), finger_.end(), finger) != finger_.end()) ++finger;
  finger_[c] = finger;
  at_[c] = p;
  world_.GetSystem<engine::InputSystem>().FeedTouch(finger, engine::TouchPhase::Began, p);
}

void EngineBotHands::Release(BotControl control) {
  const size_t c = size_t(control);
  if (finger_[c] < 0) return;
  world_.GetSystem<engine::InputSystem>().FeedTouch(finger_[c], engine::TouchPhase::Ended, at_[c]);
  finger_[c] = -1;
}

// ---- its decisions ------------------------------------------------------------------------------

PlayerBot::PlayerBot(float skill, uint64_t seed)
    : skill_(std::clamp(skill, 0.0f, 1.0f)),
      // Slips fall off slowly as skill rises: a middling player still makes most of a beginner's
      // mistakes now and then; only a sharp one has left them behind.
      clumsiness_(std::pow(1.0f - skill_, kClumsinessCurve)),
      random_(seed) {
  hub_.AddEvent(EventName::RoundReset, IntAction::Of<&PlayerBot::RoundReset>(this));
  hub_.AddEvent(EventName::RoundBegin, IntAction::Of<&PlayerBot::RoundBegin>(this));
  hub_.AddEvent(EventName::RoundEnd, IntAction::Of<&PlayerBot::RoundEnd>(this));
  hub_.AddEvent(EventName::OpponentComboBegin, IntAction::Of<&PlayerBot::OpponentComboBegin>(this));
  hub_.AddEvent(EventName::FinishHim, IntAction::Of<&PlayerBot::FinishHim>(this));
  beginAt_ = 0.5 + ReactionSeconds();
}

PlayerBot::~PlayerBot() { hub_.RemoveAllEvents(); }

float PlayerBot::ReactionSeconds() {
  // About 0.12 s when sharp, 0.6 s when clumsy, never quite the same twice.
  const float base = 0.12f + 0.48f * (1.0f - skill_);
  return base * random_.Range(0.75f, 1.35f);
}

bool PlayerBot::Chance(float probability) { return random_.Value() < probability; }

// A sharp bot never slips, and draws nothing for it: its stream of choices stays as it was.
bool PlayerBot::Slip(float chanceAtSkill0) { return clumsiness_ > 0.0f && Chance(chanceAtSkill0 * clumsiness_); }

void PlayerBot::RoundReset(int) {
  offerTried_ = {};
  offerAt_ = -1.0;
  shoppingDone_ = false;
  browsed_ = false;
  screenAt_ = -1.0;
  roundRunning_ = false;
  wantsBegin_ = true;
  beginAt_ = now_ + 0.6 + ReactionSeconds();
  released_ = false;
  sent_ = 0;
  guardAt_ = -1.0;
  opponentWindUp_ = false;
  finishSeen_ = false;
}

void PlayerBot::RoundBegin(int) {
  roundRunning_ = true;
  wantsBegin_ = false;
  sent_ = 0;
  nextActAt_ = now_ + ReactionSeconds();
}

void PlayerBot::RoundEnd(int) {
  // The result is up: a player reads it, then taps on to the next fight (or the retry). The same taps
  // begin the next round once it has been reset.
  roundRunning_ = false;
  wantsBegin_ = true;
  beginAt_ = now_ + 2.0 + ReactionSeconds();
  released_ = false;
  claimTried_ = false;
  claimDecided_ = false;
  reviveTried_ = false;
  unlockDecided_ = false;
  characterTried_ = false;
  screenAt_ = -1.0;
}

void PlayerBot::OpponentComboBegin(int) { opponentWindUp_ = true; }

void PlayerBot::FinishHim(int) { finishSeen_ = false; }

// The offers, by the bot's policy: the heal-up whenever it is offered (it saves the round), the
// equipment whenever it is offered (it lasts), a boost only while it is losing the exchange (its
// health below the opponent's) and the opponent still has a third of its health or more (against an
// opponent nearly down it is not worth the advertisement). It looks
// at them only between exchanges (neither fighter attacking, its guard down), presses a reaction
// time after it first sees one, and presses each at most once a round: a refused advertisement does
// not keep it from the fight.
bool PlayerBot::TakeOffer(const BotView& view, BotHands& hands) {
  if (view.playerInCombo || view.opponentInCombo || view.opponentStunned) return false;
  static constexpr BotControl kOffers[] = {BotControl::HealUp, BotControl::Equipment, BotControl::PowerBoost,
                                           BotControl::GuardBoost};
  for (size_t i = 0; i < std::size(kOffers); ++i) {
    const BotControl offer = kOffers[i];
    if (offerTried_[i]) continue;
    const bool boost = offer == BotControl::PowerBoost || offer == BotControl::GuardBoost;
    if (boost && (view.opponentHealth < 1.0f / 3.0f || view.playerHealth >= view.opponentHealth)) continue;
    if (!hands.CanReach(offer)) continue;
    if (offerAt_ < 0.0) {
      offerAt_ = now_ + 0.3 + ReactionSeconds();
      return false;
    }
    if (now_ < offerAt_) return false;
    TapControl(offer, hands);
    offerTried_[i] = true;
    offerAt_ = -1.0;
    ++stats_.offers;
    return true;
  }
  offerAt_ = -1.0;
  return false;
}

void PlayerBot::TapControl(BotControl control, BotHands& hands) {
  for (Tap& t : taps_) {
    if (t.liftAt >= 0 && t.control == control) {
      hands.Release(control);
      t.liftAt = -1.0;
    }
  }
  Tap* slot = &taps_[0];
  for (Tap& t : taps_) {
    if (t.liftAt < 0) {
      slot = &t;
      break;
    }
  }
  if (slot->liftAt >= 0) hands.Release(slot->control);  // all fingers busy: the oldest lifts
  hands.Press(control);
  slot->control = control;
  slot->liftAt = now_ + random_.Range(kTapMinSeconds, kTapMaxSeconds);
  released_ = false;
}

void PlayerBot::LiftDueFingers(BotHands& hands) {
  for (Tap& t : taps_) {
    if (t.liftAt >= 0 && now_ >= t.liftAt) {
      hands.Release(t.control);
      t.liftAt = -1.0;
    }
  }
}

void PlayerBot::ReleaseEverything(BotHands& hands) {
  if (released_) return;
  for (Tap& t : taps_) {
    if (t.liftAt >= 0) hands.Release(t.control);
    t.liftAt = -1.0;
  }
  if (guarding_) hands.Release(BotControl::Guard);
  guarding_ = false;
  guardAt_ = -1.0;
  doubleTapAt_ = -1.0;
  released_ = true;
}

void PlayerBot::Tick(const BotView& view, float realSeconds, BotHands& hands) {
  // One look at the screen for the whole frame's decisions.
  struct Look {
    BotHands& hands;
    explicit Look(BotHands& h) : hands(h) { hands.BeginLook(); }
    ~Look() { hands.EndLook(); }
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;
  } look(hands);
  now_ += double(realSeconds);
  LiftDueFingers(hands);
  if (!view.playerPresent) {
    ReleaseEverything(hands);
    return;
  }
  // Joined a round already running (or its begin was missed): play it.
  if (!roundRunning_ && view.playerReady && !view.playerDead && !view.opponentDead) {
    roundRunning_ = true;
    wantsBegin_ = false;
  }
  if (!roundRunning_) {
    ReleaseEverything(hands);
    if (Screens(view, hands)) return;
    if (wantsBegin_) BeginRound(hands);
    return;
  }
  if (view.playerDead || view.opponentDead || !view.playerReady) {
    ReleaseEverything(hands);
    return;
  }
  if (view.finishBarWaiting) {
    if (guarding_) {
      hands.Release(BotControl::Guard);
      guarding_ = false;
    }
    Finish(view, hands);
    return;
  }
  finishSeen_ = false;
  if (FollowTutorial(view, hands)) return;
  if (!guarding_ && TakeOffer(view, hands)) return;
  if (GuardsByHand(view.scheme)) Guard(view, hands);
  if (!guarding_) Attack(view, hands);
}

// The tutorial slows the game down and waits for the button it shows: a player presses that one.
// Its own combo bookkeeping then waits for the combo to play out before it plays on by itself.
bool PlayerBot::FollowTutorial(const BotView& view, BotHands& hands) {
  if (!view.tutorialWaits) return false;
  if (view.tutorialPrompt != tutorialAnswered_) {
    tutorialAnswered_ = view.tutorialPrompt;
    tutorialAt_ = now_ + ReactionSeconds();
  }
  if (tutorialAt_ < 0) return false;
  if (now_ < tutorialAt_) return true;
  const BotControl c = view.tutorialControl;
  if (c == BotControl::Guard) {
    if (guarding_) {
      tutorialAt_ = -1.0;
      return false;
    }
    if (!hands.CanReach(c)) return true;
    hands.Press(c);
    guarding_ = true;
    released_ = false;
    guardSince_ = now_;
    opponentQuietSince_ = -1.0;
    guardAt_ = -1.0;
    sent_ = 0;
    ++stats_.guards;
  } else {
    if (!hands.CanReach(c)) return true;
    TapControl(c, hands);
    lastAttack_ = c;
    ++stats_.attacks;
    sent_ = 3;
    comboDeadline_ = now_ + kComboStepTimeout;
  }
  tutorialAt_ = -1.0;
  return true;
}

// The screens, as a player goes through them: it reads each one for a moment, then
//   win screen:    claims the multiplier about two times in three (the advertisement decides); after a
//                  claim that paid nothing, it takes the plain reward;
//   unlock screen: continues to the next level; at a stage's end, once the new fighter shows, claims
//                  it (the advertisement) three times in four, drawn once per stage, and declines it
//                  otherwise or when the advertisement was refused (its "NO THANKS" shows after a
//                  moment), then continues;
//   loss screen:   takes the revival when it is offered and it has not tried it for this loss, else
//                  retries;
//   upgrade panel: buys, for coins only, the cheaper of the two upgrades while it can pay for one
//                  (health on a tie), one press a reaction time apart; then it begins the round;
//   top bar:       now and then (one reset in eight) looks into the shop or the settings before
//                  the round, and closes the panel again;
//   shop:          presses one cell per look: a character claimable for an advertisement when there
//                  is one, else, one look in two, the owned character added last that it is not
//                  fighting as (equipped at once); then it closes the shop.
bool PlayerBot::Screens(const BotView& view, BotHands& hands) {
  BotControl press = BotControl::Screen;
  const bool panelUp = hands.CanReach(BotControl::CloseShop) || hands.CanReach(BotControl::CloseSettings);
  // A panel it opened is still fading in: its fingers wait for it rather than tap through it.
  if (!panelUp && now_ < panelWait_) return true;
  if (hands.CanReach(BotControl::CloseShop)) {
    if (shopTarget_ == -2) {
      const bool other = view.shopOwnedOther >= 0 && Chance(0.5f);
      shopTarget_ = view.shopClaimable >= 0 ? view.shopClaimable : other ? view.shopOwnedOther : -1;
    }
    hands.character = shopTarget_;
    press = shopTarget_ >= 0 && hands.CanReach(BotControl::ShopCharacter) ? BotControl::ShopCharacter
                                                                          : BotControl::CloseShop;
  } else if (hands.CanReach(BotControl::CloseSettings)) {
    press = BotControl::CloseSettings;
  } else if (hands.CanReach(BotControl::ClaimMore) || hands.CanReach(BotControl::NoThanks)) {
    if (!claimDecided_) {
      claimDecided_ = true;
      wantsClaim_ = Chance(0.67f);
    }
    const bool claim = wantsClaim_ && !claimTried_ && hands.CanReach(BotControl::ClaimMore);
    press = claim ? BotControl::ClaimMore : BotControl::NoThanks;
    if (!claim && !hands.CanReach(BotControl::NoThanks)) return true;
  } else if (hands.CanReach(BotControl::GetCharacter) || hands.CanReach(BotControl::DeclineCharacter)) {
    if (!unlockDecided_) {
      unlockDecided_ = true;
      wantsCharacter_ = Chance(0.75f);
    }
    const bool claim = wantsCharacter_ && !characterTried_ && hands.CanReach(BotControl::GetCharacter);
    press = claim ? BotControl::GetCharacter : BotControl::DeclineCharacter;
    if (!claim && !hands.CanReach(BotControl::DeclineCharacter)) return true;
  } else if (hands.CanReach(BotControl::Continue)) {
    press = BotControl::Continue;
  } else if (hands.CanReach(BotControl::Revive) && !reviveTried_) {
    press = BotControl::Revive;
  } else if (hands.CanReach(BotControl::Retry)) {
    press = BotControl::Retry;
  } else if (!shoppingDone_ &&
             (hands.CanReach(BotControl::UpgradeHealth) || hands.CanReach(BotControl::UpgradePower))) {
    const bool healthOk = view.healthPrice > 0 && view.coins >= view.healthPrice;
    const bool powerOk = view.powerPrice > 0 && view.coins >= view.powerPrice;
    if (!healthOk && !powerOk) {
      shoppingDone_ = true;
      return true;
    }
    press = healthOk && (!powerOk || view.healthPrice <= view.powerPrice) ? BotControl::UpgradeHealth
                                                                          : BotControl::UpgradePower;
    if (!hands.CanReach(press)) {
      shoppingDone_ = true;
      return true;
    }
  } else if (wantsBegin_ && (!browsed_ || browseTo_ != BotControl::Screen) &&
             hands.CanReach(BotControl::OpenSettings)) {
    if (!browsed_) {
      browsed_ = true;
      browseTo_ = !Chance(0.125f)                                        ? BotControl::Screen
                  : hands.CanReach(BotControl::OpenShop) && Chance(0.5f) ? BotControl::OpenShop
                                                                         : BotControl::OpenSettings;
    }
    if (browseTo_ == BotControl::Screen || !hands.CanReach(browseTo_)) {
      browseTo_ = BotControl::Screen;
      return false;
    }
    press = browseTo_;
  } else {
    screenAt_ = -1.0;
    return false;
  }
  // Reading each new screen first.
  if (screenAt_ < 0 || press != screenSeen_) screenAt_ = now_ + 0.8 + 2.0 * ReactionSeconds();
  screenSeen_ = press;
  if (now_ < screenAt_) return true;
  screenAt_ = now_ + 0.6 + ReactionSeconds();
  TapControl(press, hands);
  switch (press) {
    case BotControl::ClaimMore:
      claimTried_ = true;
      ++stats_.claims;
      break;
    case BotControl::NoThanks:
      ++stats_.noThanks;
      break;
    case BotControl::Revive:
      reviveTried_ = true;
      ++stats_.revivals;
      break;
    case BotControl::Retry:
      ++stats_.retries;
      break;
    case BotControl::UpgradeHealth:
    case BotControl::UpgradePower:
      ++stats_.upgrades;
      break;
    case BotControl::GetCharacter:
      characterTried_ = true;
      ++stats_.characterClaims;
      break;
    case BotControl::ShopCharacter:
      // One cell a look: the next press closes the shop.
      if (shopTarget_ == view.shopClaimable) {
        ++stats_.characterClaims;
      } else {
        ++stats_.characterEquips;
      }
      shopTarget_ = -1;
      break;
    case BotControl::OpenShop:
      shopTarget_ = -2;
      [[fallthrough]];
    case BotControl::OpenSettings:
      ++stats_.panels;
      browseTo_ = BotControl::Screen;
      panelWait_ = now_ + 1.5;
      break;
    default:
      break;
  }
  return true;
}

void PlayerBot::BeginRound(BotHands& hands) {
  if (now_ < beginAt_) return;
  // A touch that ends on the open arena begins the round (after a result, it goes on to the next
  // one); if this one did not (a panel was in the way, the round was not ready yet), it tries again a
  // moment later.
  if (hands.CanReach(BotControl::Screen)) TapControl(BotControl::Screen, hands);
  beginAt_ = now_ + 1.0 + ReactionSeconds();
}

void PlayerBot::Guard(const BotView& view, BotHands& hands) {
  if (opponentWindUp_) {
    opponentWindUp_ = false;
    // In the middle of its own combo and fresh, its blows stop the opponent's; else it guards,
    // unless it slips and misses the wind-up.
    const bool pressing = sent_ > 0 && sent_ < 3 && view.playerCondition > kAttackCondition + 0.05f;
    if (!pressing && !guarding_) {
      if (Chance(kMissGuardChance * clumsiness_)) {
        ++stats_.mistakes;
      } else {
        guardAt_ = now_ + ReactionSeconds();
      }
    }
  }
  if (!guarding_ && guardAt_ >= 0 && now_ >= guardAt_) {
    guardAt_ = -1.0;
    if (view.opponentInCombo && hands.CanReach(BotControl::Guard)) {
      hands.Press(BotControl::Guard);
      guarding_ = true;
      released_ = false;
      guardSince_ = now_;
      // A clumsy thumb slips off the guard button before the combo is over.
      guardUntil_ = Slip(kDropGuardChance) ? now_ + double(random_.Range(kDropGuardMinSeconds, kDropGuardMaxSeconds))
                                           : now_ + kLongestGuard;
      opponentQuietSince_ = -1.0;
      sent_ = 0;
      ++stats_.guards;
    }
  }
  if (!guarding_) return;
  // Down again once the opponent's combo is over (seen a reaction time late), or when holding on
  // any longer would be silly.
  if (view.opponentInCombo) {
    opponentQuietSince_ = -1.0;
  } else if (opponentQuietSince_ < 0) {
    opponentQuietSince_ = now_ + ReactionSeconds();
  }
  const bool over = opponentQuietSince_ >= 0 && now_ >= opponentQuietSince_;
  if (over || now_ > guardUntil_ || !hands.CanReach(BotControl::Guard)) {
    hands.Release(BotControl::Guard);
    guarding_ = false;
    nextActAt_ = std::max(nextActAt_, now_ + 0.5 * ReactionSeconds());
  }
}

void PlayerBot::ComboOver() {
  sent_ = 0;
  nextActAt_ = now_ + ReactionSeconds();
  // A clumsy player does not press on: it looks at the bars, wonders what to do next, and leaves
  // the opponent the initiative for a while.
  if (Slip(kHesitateChance)) {
    nextActAt_ += random_.Range(kHesitateMinSeconds, kHesitateMaxSeconds) * (1.0f - skill_);
    ++stats_.mistakes;
  }
}

BotControl PlayerBot::PickAttack(const BotView& view) {
  if (view.scheme == PlayType::NoButtons) return BotControl::Screen;
  if (view.scheme == PlayType::SingleAttackAndGuard) return BotControl::AttackX;
  return random_.Range(0, 2) == 0 ? BotControl::AttackX : BotControl::AttackO;
}

void PlayerBot::Attack(const BotView& view, BotHands& hands) {
  if (doubleTapAt_ >= 0 && now_ >= doubleTapAt_) {
    // The slip: the same button once more, too soon. The input is refused and breaks the combo.
    doubleTapAt_ = -1.0;
    if (hands.CanReach(lastAttack_)) {
      TapControl(lastAttack_, hands);
      ++stats_.attacks;
    }
  }
  if (now_ < nextActAt_) return;

  if (sent_ == 0) {
    // Opening a combo: the last one has played out, the lock is off and the stamina is back.
    // Against a stunned opponent it goes straight in: one blow finishes it.
    const float wanted = view.opponentStunned ? kAttackCondition : startCondition_;
    if (view.playerTired || view.playerInCombo || view.playerCondition < wanted) return;
    if (GuardsByHand(view.scheme) && view.opponentInCombo) return;  // the guard answers that
    const BotControl c = PickAttack(view);
    if (!hands.CanReach(c)) return;
    TapControl(c, hands);
    lastAttack_ = c;
    ++stats_.attacks;
    ++stats_.combos;
    sent_ = 1;
    awaitStep_ = 0;
    stepSeen_ = false;
    comboDeadline_ = now_ + kComboStepTimeout;
    if (Chance(0.25f * clumsiness_)) {
      doubleTapAt_ = now_ + 0.1;
      ++stats_.mistakes;
    }
    // How long it waits for its stamina before the next combo: a patient player waits for the
    // lock threshold; an impatient one goes earlier and may find itself locked out.
    if (Chance(0.6f * clumsiness_)) {
      startCondition_ = random_.Range(kAttackCondition, 0.8f);
      ++stats_.mistakes;
    } else {
      startCondition_ = random_.Range(kFreshCondition, 0.97f);
    }
    return;
  }

  if (sent_ >= 3) {
    // The combo is complete: wait for it to play out.
    if (!view.playerInCombo || now_ > comboDeadline_ + 2.0) ComboOver();
    return;
  }

  if (!stepSeen_) {
    if (view.playerInCombo && view.playerStep == awaitStep_) {
      // The attack of the last input has started: the next input goes in a reaction time later,
      // while it plays.
      stepSeen_ = true;
      nextActAt_ = now_ + ReactionSeconds();
      comboDeadline_ = now_ + kComboStepTimeout;
    } else if (now_ > comboDeadline_) {
      // The input was lost (refused, or the fighter was hit out of its attack).
      ComboOver();
    }
    return;
  }
  if (!view.playerInCombo) {
    // Played out before the next input came: the combo is over.
    ComboOver();
    return;
  }
  if (view.playerTired || view.playerCondition < kAttackCondition) {
    sent_ = 3;  // out of stamina: let the combo end here
    return;
  }
  const BotControl c = PickAttack(view);
  if (!hands.CanReach(c)) return;
  TapControl(c, hands);
  lastAttack_ = c;
  ++stats_.attacks;
  ++sent_;
  ++awaitStep_;
  stepSeen_ = false;
  comboDeadline_ = now_ + kComboStepTimeout;
}

void PlayerBot::Finish(const BotView& view, BotHands& hands) {
  if (!finishSeen_) {
    finishSeen_ = true;
    finishTapAt_ = now_ + ReactionSeconds();
    // Its eye is off by up to a few hundredths of a cycle when sharp, a good part of one when not.
    const float spread = 0.01f + 0.24f * (1.0f - skill_);
    finishAimError_ = (random_.Range(-1.0f, 1.0f) + random_.Range(-1.0f, 1.0f)) * 0.5f * spread;
    sent_ = 0;
  }
  if (now_ < finishTapAt_ || !hands.CanReach(BotControl::FinishBar)) return;
  bool tap = true;
  if (view.needlePhase >= 0.0f && view.needleSpeed > 0.0f && now_ < finishTapAt_ + kFinishPatience) {
    // Where the needle would halt if the tap went in now (it is taken in the next frame, before the
    // needle moves on, and the needle coasts from there), against the nearest best spot. Frame by
    // frame those halts are one step of the needle apart, so the one within half a step is it.
    const float step = view.needleSpeed * view.frameSeconds;
    const float stop = Fraction(view.needlePhase + view.needleCoast + finishAimError_);
    const float off = std::min(std::fabs(stop - 0.25f), std::fabs(stop - 0.75f));
    tap = off <= step * 0.5f + 1e-4f;
  }
  if (!tap) return;
  TapControl(BotControl::FinishBar, hands);
  ++stats_.finishTaps;
  finishTapAt_ = now_ + kFinishPatience;  // tries again only if the bar is still waiting by then
}

}  // namespace game
