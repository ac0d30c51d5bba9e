// The unlock screen in the real game, headless, through its real buttons: at the end of a stage the
// character due at that level stands in for the player's fighter; its claim for a watched
// advertisement keeps it owned, equipped and stored, and it fights the next level (and after a
// restart); a refused advertisement and the decline leave the previous fighter and store nothing.
// Other wins, and a stage's end with no new character, lead on with "CONTINUE" alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/in_game.h"
#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/bot/player_bot.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/flow/game_loop.h"
#include "game/game.h"
#include "game/shop/shop_camera_enabler.h"
#include "game/ui/progress_widgets.h"
#include "game/ui/ui_controller.h"
#include "platform/headless/headless_clock.h"
#include "support/event_recorder.h"
#include "support/temp_dir.h"

namespace game {
namespace {

class UnlockScreen : public InGame {
 protected:
  void Start(int level, const char* ads) {
    StartOptions options;
    options.ads = ads;
    StartGame(level, 3, options);
  }
  void Restart(int level, const char* ads) { Start(level, ads); }
  void ClearStore() {
    while (!store.All().empty()) store.DeleteKey(std::string(store.All().begin()->first));
  }
  // Wins the level at once and takes the plain reward: the unlock-progress screen is up.
  void WinToTheUnlockScreen() {
    Tap(BotControl::Screen);
    Frames(20);
    ASSERT_TRUE(GameLoop::IsGameStarted);
    FighterController& opponent = *Fighter::Opponent;
    opponent.GetComponent<FighterData>()->attributes.healthCurrent = 0.5f;
    opponent.Die(true);
    Tap(BotControl::NoThanks);
    ASSERT_TRUE(WaitFor([&] { return UIController::Instance->UnlockShown(); }));
  }
  UIBonusIntro& Screen() { return *world->Find("Canvas/UnlockScreen")->GetComponent<UIBonusIntro>(); }
  std::string PlayerFighter() { return Fighter::Player ? Fighter::Player->gameObject().Name() : "<none>"; }
  std::string Stored(const char* key) { return store.HasKey(key) ? std::string(store.GetString(key, "")) : "<absent>"; }
  // The next level's reset (a new stage's scene resets the round once more when it has loaded).
  int FirstReset() {
    const std::vector<int> resets = events.Values("RoundReset");
    return resets.empty() ? -1 : resets.front();
  }
  bool ShopCameraOn() {
    const engine::GameObject* o = world->Find("LevelSelector/ShopCamera");
    const ShopCameraEnabler* camera = o ? o->GetComponent<ShopCameraEnabler>() : nullptr;
    return camera && camera->followPlayer;
  }
  int Equipped() { return store.GetInt("PlayerEquiptCharacterID", 0); }
  // The new fighter's part opens once the full bar's clip has played.
  void WaitForTheNewFighter() {
    ASSERT_TRUE(WaitFor([&] { return hands->CanReach(BotControl::GetCharacter); }));
  }
};

// Winning level 4 ends the first stage: the bar fills up, "CONTINUE" waits, and the boxer (required
// level 4) stands in for the player, in the shop camera's view, without anything stored. A watched
// "CharacterUnlockScreen" advertisement makes him owned, equipped and stored; a refused one changes
// nothing and the decline brings the starting fighter back. Either way "CONTINUE" then leads on, and
// the next level is fought by the stored character, also after a restart. A damaged piece in the
// stored owned set is dropped, not a stop.
TEST_F(UnlockScreen, TheStagesNewFighterIsClaimedForAnAdvertisementOrDeclined) {
  struct Case {
    const char* ads;
    const char* storedBefore;  // "ShopCharacterData" before the start, nullptr for none
    bool claimed;
    const char* storedAfter;
  };
  for (const Case c : {Case{"grant", nullptr, true, "0|1|"}, Case{"grant", "0| 7a |x|", true, "0|1|"},
                       Case{"deny", nullptr, false, "0|"}}) {
    SCOPED_TRACE(std::string(c.ads) + (c.storedBefore ? " damaged store" : ""));
    ClearStore();
    if (c.storedBefore) store.SetString("ShopCharacterData", c.storedBefore);
    Restart(4, c.ads);
    ASSERT_EQ(PlayerFighter(), "p0");
    events.Clear();
    WinToTheUnlockScreen();
    EXPECT_FALSE(hands->CanReach(BotControl::Continue)) << "a stage's end leads on through its new fighter";
    EXPECT_EQ(std::string(world->Find("Canvas/UnlockScreen/UX/Progress/Percent")->GetComponent<engine::Text>()->text),
              "100%");
    WaitForTheNewFighter();
    EXPECT_EQ(events.Values("UnlockScreenShown"), (std::vector<int>{0}));
    EXPECT_EQ(PlayerFighter(), "p1") << "the boxer stands in for the player";
    EXPECT_EQ(Fighter::Player->animator->GetInteger("Win"), 1);
    EXPECT_FALSE(store.HasKey("PlayerEquiptCharacterID")) << "a preview stores nothing";
    EXPECT_EQ(events.Count("CharacterEquip"), 0);
    EXPECT_EQ(Screen().PrevCharacterID(), 0);
    EXPECT_FALSE(hands->CanReach(BotControl::DeclineCharacter)) << "the decline shows after a moment";
    EXPECT_TRUE(ShopCameraOn()) << "the shop camera shows him";

    Tap(BotControl::GetCharacter);
    EXPECT_EQ(events.Count("RewardedAdSucceeed"), c.claimed ? 1 : 0);
    if (!c.claimed) {
      EXPECT_TRUE(Screen().UnlockPartShown()) << "a refused advertisement leaves the offer up";
      EXPECT_EQ(PlayerFighter(), "p1");
      Tap(BotControl::DeclineCharacter);
    }
    EXPECT_FALSE(Screen().UnlockPartShown());
    EXPECT_EQ(events.Values("UnlockScreenHidden"), (std::vector<int>{0}));
    EXPECT_FALSE(ShopCameraOn());
    EXPECT_EQ(events.Values("CharacterEquip"), c.claimed ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_EQ(Equipped(), c.claimed ? 1 : 0);
    EXPECT_EQ(store.HasKey("PlayerEquiptCharacterID"), c.claimed);
    EXPECT_EQ(Stored("ShopCharacterData"), c.storedAfter);
    const std::string fighter = c.claimed ? "p1" : "p0";
    EXPECT_EQ(PlayerFighter(), fighter);

    Tap(BotControl::Continue);
    EXPECT_EQ(FirstReset(), 5) << "the next stage";
    Tap(BotControl::Screen);
    Frames(20);
    EXPECT_TRUE(GameLoop::IsGameStarted);
    EXPECT_EQ(PlayerFighter(), fighter) << "the next level's fighter";

    Restart(5, "deny");
    EXPECT_EQ(PlayerFighter(), fighter) << "after a restart";
    EXPECT_EQ(Stored("ShopCharacterData"), c.storedAfter);
  }
}

// Only a stage's end with a character not yet owned opens the new fighter: level 3 shows
// "CONTINUE" at once; at level 32 every character is out, and at level 4 with the boxer owned
// already there is nothing new, so the full bar leads on to "CONTINUE" after its clip.
TEST_F(UnlockScreen, OtherWinsAndAStageEndWithNothingNewLeadOnWithContinue) {
  struct Case {
    int level;
    const char* owned;
    bool waits;  // "CONTINUE" comes only after the bar's clip
  };
  for (const Case c : {Case{3, "0|", false}, Case{32, "0|", true}, Case{4, "0|1|", true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " owned " + c.owned);
    ClearStore();
    store.SetString("ShopCharacterData", c.owned);
    Restart(c.level, "grant");
    events.Clear();
    WinToTheUnlockScreen();
    EXPECT_EQ(hands->CanReach(BotControl::Continue), !c.waits);
    Tap(BotControl::Continue);
    EXPECT_EQ(events.Count("UnlockScreenShown"), 0);
    EXPECT_EQ(FirstReset(), c.level + 1);
    EXPECT_EQ(PlayerFighter(), "p0");
    EXPECT_EQ(Stored("ShopCharacterData"), c.owned);
  }
}

// The shop's cells through a finger (as the bot presses them): at level 6 the boxer is claimable;
// his cell's watched advertisement equips him, and the starting fighter's cell equips that one back
// at once, for nothing; the next fight is the brawler's.
TEST_F(UnlockScreen, AShopCellClaimsForAnAdvertisementAndAnOwnedOneEquipsAtOnce) {
  Start(6, "grant");
  Tap(BotControl::OpenShop);
  events.Clear();
  hands->character = 1;
  Tap(BotControl::ShopCharacter);
  EXPECT_EQ(events.Count("RewardedAdSucceeed"), 1);
  EXPECT_EQ(Stored("ShopCharacterData"), "0|1|");
  EXPECT_EQ(Equipped(), 1);
  EXPECT_EQ(PlayerFighter(), "p1");
  hands->character = 0;
  Tap(BotControl::ShopCharacter);
  EXPECT_EQ(events.Count("RewardedAdSucceeed"), 1) << "no advertisement for an owned character";
  EXPECT_EQ(events.Values("CharacterEquip"), (std::vector<int>{1, 0}));
  EXPECT_EQ(Equipped(), 0);
  Tap(BotControl::CloseShop);
  Tap(BotControl::Screen);
  Frames(20);
  EXPECT_TRUE(GameLoop::IsGameStarted);
  EXPECT_EQ(PlayerFighter(), "p0");
}

}  // namespace
}  // namespace game
