// The combat tests' shared set-up (see combat_fixture.h).
#include "combat_fixture.h"

#include "engine/animation/animator.h"
#include "engine/path/path_component.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/game_settings.h"
#include "game/core/player_prefs.h"
#include "game/flow/game_loop.h"
#include "game/game.h"

namespace game::testing {

void UseDefaultSettings() {
  ResetGameSettings();
  FillGameSettings();
}

void SetProgressLevel(int level) {
  Attributes::SetProgressLevel(level);
  // The result is dropped on purpose: the read is what fills the cache after the store has
  // changed.
  Attributes::ProgressLevel();
}

void ResetRound(bool levelRestart) { GameLoop::ResetRound(levelRestart); }

int Coins() { return Attributes::CoinAmount(); }
void SetCoins(int coins) { Attributes::SetCoinAmount(coins); }

// The order matters: the statics are reset first, and the test's own store is installed before the
// progress level is written into it.
CombatTest::CombatTest() {
  ResetStaticState();
  SetPlayerPrefs(&store_);
  UseDefaultSettings();
  SetProgressLevel(1);
}

// The body runs before the members are destroyed, so the store, world and log still exist during
// the reset.
CombatTest::~CombatTest() { ResetStaticState(); }

FighterController& CombatTest::AddFighter(const std::string& name, Role role, const engine::Vec3& at) {
  engine::GameObject& o = world.CreateObject(name);
  // Inactive until the components and role flags are set, so that enabling sees a finished
  // fighter.
  o.SetActive(false);
  o.transform().SetPosition(at);
  o.AddComponent<engine::Animator>().controller = "Fighter";
  o.AddComponent<FighterData>();
  auto& fc = o.AddComponent<FighterController>();
  fc.isOpponent = role == Role::Opponent;
  fc.isMinion = role == Role::Minion;
  o.SetActive(true);
  return fc;
}

void CombatTest::AddPath() {
  engine::GameObject& o = world.CreateObject("Path");
  o.SetTag("Path");
  std::vector<engine::Vec3> ring;
  // Twelve points 30 degrees apart; i = 3 lies at about (0, 0, 10).
  for (int i = 0; i < 12; ++i) {
    const float a = float(i) / 12.0f * 6.2831853f;
    ring.emplace_back(10.0f * std::cos(a), 0.0f, 10.0f * std::sin(a));
  }
  o.AddComponent<engine::BezierPathComponent>().path = engine::BezierPath::Smooth(ring);
}

void CombatTest::MakeFight(bool fromTemplates) {
  AddPath();
  world.CreateObject("TimeController").AddComponent<TimeController>();
  if (fromTemplates) {
    engine::GameObject* p = world.Instantiate("PlayerPrefab/p0");
    engine::GameObject* o = world.Instantiate("OpponentPrefab/o1");
    player = p ? p->GetComponent<FighterController>() : nullptr;
    opponent = o ? o->GetComponent<FighterController>() : nullptr;
    ASSERT_TRUE(player && opponent);
  } else {
    player = &AddFighter("Player", Role::Player);
    opponent = &AddFighter("Opponent", Role::Opponent);
  }
  Frames(2);  // first frames: each learns whom it fights, both find the path
  ResetRound(false);
  Frames(1);
  // Set last, after the reset and its frame, so the fighters are ready whatever those did to the
  // flags.
  player->ready = true;
  opponent->ready = true;
}

void CombatTest::Frames(int n) {
  // A fixed step keeps runs repeatable: 20 frames are a third of a second.
  for (int i = 0; i < n; ++i) world.Frame(1.0f / 60.0f);
}

// The condition is tested before each frame, so one that already holds costs no frame, and once
// more after the last. One second allows at most 60 frames.
bool CombatTest::RunUntil(const std::function<bool()>& done, float seconds) {
  for (int i = 0; i < int(seconds * 60.0f); ++i) {
    if (done()) return true;
    world.Frame(1.0f / 60.0f);
  }
  return done();
}

}  // namespace game::testing
