// The key-hint line: each entry goes once one of its keys is pressed, the keys used are stored, and
// a new run starts from what was stored.
#include "game/ui/key_hint.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/core/player_prefs.h"
#include "game/game.h"

namespace game {
namespace {

class KeyHintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStaticState();
    SetPlayerPrefs(&store);
  }
  void TearDown() override { ResetStaticState(); }

  // A fresh run: a world with the hint line, started from the store.
  struct Run {
    engine::World world;
    engine::GameObject& line = world.CreateObject("Keys");
    engine::Text& text = line.AddComponent<engine::Text>();
    Run() {
      line.AddComponent<KeyHint>();
      world.Frame(1.0f / 60.0f);
    }
    void Tap(engine::Key k) {
      auto& input = world.GetSystem<engine::InputSystem>();
      input.FeedKey(k, true);
      world.Frame(1.0f / 60.0f);
      input.FeedKey(k, false);
      world.Frame(1.0f / 60.0f);
    }
  };

  engine::MemoryStore store;
};

TEST_F(KeyHintTest, EachEntryGoesOnceUsedAndTheLineStaysGoneInTheNextRun) {
  {
    Run run;
    EXPECT_EQ(run.text.text, "keys: X or J punch   O or K kick   Space guard   Enter start");
    run.Tap(engine::Key::J);  // the alternate key counts
    run.Tap(engine::Key::Space);
    EXPECT_EQ(run.text.text, "keys: O or K kick   Enter start");
    EXPECT_TRUE(run.text.Enabled());
  }
  EXPECT_EQ(store.GetInt(KeyHint::kStoreKey), 0b0101);
  {
    Run run;  // the next start remembers
    EXPECT_EQ(run.text.text, "keys: O or K kick   Enter start");
    run.Tap(engine::Key::O);
    run.Tap(engine::Key::Enter);
    EXPECT_FALSE(run.text.Enabled());
  }
  Run last;
  EXPECT_FALSE(last.text.Enabled());
  EXPECT_EQ(KeyHint::LineFor(KeyHint::kAllUsed), "");
}

}  // namespace
}  // namespace game
