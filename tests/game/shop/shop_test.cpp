// The character shop on the real content: the stored owned set (its format, and damage in it), the
// start with nothing stored, claiming a character for a rewarded advertisement that is watched or
// skipped, equipping an owned one, the display order and the grid's cells.
#include "game/shop/shop.h"

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/bot/player_bot.h"
#include "game/combat/combat_fixture.h"
#include "game/core/player_prefs.h"
#include "game/services/offline_publisher.h"
#include "game/services/publisher_services.h"
#include "game/shop/character_shop_button.h"

namespace game {
namespace {

TEST(OwnedCharacters, TheStoredStringAndItsDamage) {
  struct Case {
    const char* stored;
    std::vector<int> ids;
    int skipped;
  };
  const Case cases[] = {
      {"0|3|5|", {0, 3, 5}, 0},
      {"  0|3||  ", {0, 3}, 0},  // blanks at both ends, an empty piece between two separators
      {"0| |3", {0, 3}, 0},      // a single blank is no piece; the last separator may be missing
      {"", {}, 0},
      {"0|x|5|", {0, 5}, 1},       // a damaged piece drops alone
      {"0|3a|+4|7|", {0, 7}, 2},   // not decimal integers
      {"99999999999|2|", {2}, 1},  // past 32 bits
  };
  for (const Case& c : cases) {
    int skipped = 0;
    EXPECT_EQ(ParseOwnedCharacters(c.stored, &skipped), c.ids) << c.stored;
    EXPECT_EQ(skipped, c.skipped) << c.stored;
  }
  EXPECT_EQ(FormatOwnedCharacters({0, 3, 5}), "0|3|5|");
  EXPECT_EQ(FormatOwnedCharacters({}), "");
}

class ShopTest : public testing::CombatTest {
 protected:
  ShopTest() {
    testing::UseDefaultSettings();
    engine::GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    grid = world.Instantiate("UI/ShopGrid", &canvas.transform());
  }
  ~ShopTest() override { SetPublisher(nullptr); }

  void UseAds(const char* answer) {
    OfflinePublisherOptions options;
    options.ads = answer;
    SetPublisher(std::make_unique<OfflinePublisher>(options));
  }
  Shop& MakeShop(int progressLevel) {
    testing::SetProgressLevel(progressLevel);
    engine::GameObject& o = world.CreateObject("Loader");
    o.SetActive(false);
    Shop& s = o.AddComponent<Shop>();
    s.content = grid->transform().Find("Viewport/Content")->gameObject().GetComponent<engine::RectTransform>();
    o.SetActive(true);
    return s;
  }
  CharacterShopButton& Cell(const Shop& s, int id) {
    const CharacterData* c = s.Find(id);
    EXPECT_TRUE(c && c->shopButton);
    return *c->shopButton.Get();
  }
  void Click(const Shop& s, int id) { Cell(s, id).GetComponent<engine::Button>()->Run(engine::ButtonMoment::Click); }
  std::string PlayerName() {
    FighterController* p = Fighter::Player.Get();
    return p ? p->gameObject().Name() : "";
  }
  std::string Stored() { return std::string(PlayerPrefs().GetString(PrefKeys::ShopCharacterData, "<absent>")); }

  engine::GameObject* grid = nullptr;
};

// The bot sees the grid's offers as a player does: while the grid shows, and not while it is hidden.
TEST_F(ShopTest, TheBotReadsTheOffersOnlyWhileTheGridShows) {
  Shop& s = MakeShop(12);
  const int claimable = ReadBotView().shopClaimable;
  ASSERT_GE(claimable, 0) << "past level 12 a character is claimable";
  EXPECT_FALSE(s.IsOwned(claimable));
  grid->SetActive(false);
  EXPECT_EQ(ReadBotView().shopClaimable, -1);
  EXPECT_EQ(ReadBotView().shopOwnedOther, -1);
  grid->SetActive(true);
  EXPECT_EQ(ReadBotView().shopClaimable, claimable);
}

TEST_F(ShopTest, AFirstStartEquipsTheStartingCharacterQuietlyAndStoresItOwned) {
  Shop& s = MakeShop(1);
  EXPECT_EQ(PlayerName(), "p0");
  EXPECT_EQ(Stored(), "0|");
  EXPECT_EQ(log.Count("CharacterEquip"), 0);
  ASSERT_GE(s.characterDatas.size(), 8u);
  // One cell per character, three to a row: the content is as high as the rows.
  const size_t rows = (s.characterDatas.size() + 2) / 3;
  EXPECT_FLOAT_EQ(s.content->sizeDelta->y, 210.0f * float(rows) + 50.0f);
  EXPECT_EQ(Cell(s, 0).State(), CharacterButtonState::Equipt);
  EXPECT_EQ(Cell(s, 1).State(), CharacterButtonState::Locked);
  // A locked cell hides its portrait and shows the level to pass.
  CharacterShopButton& locked = Cell(s, 1);
  EXPECT_FALSE(locked.characterImage->Enabled());
  EXPECT_TRUE(locked.requiredLvlObject->ActiveSelf());
  EXPECT_EQ(locked.requiredLvlObject->transform().Find("Text")->gameObject().GetComponent<engine::Text>()->text,
            "LVL 4");
  // Every cell is named by its character, so a script or the bot reaches it by name.
  EXPECT_TRUE(s.content->transform().Find("Character7"));
  // Every character's fighter exists, each a template of its own.
  for (const CharacterData& c : s.characterDatas)
    EXPECT_TRUE(world.resources().ResourceExists(Shop::TemplatePath(c.id))) << c.id;
}

TEST_F(ShopTest, AWatchedAdvertisementClaimsAndEquipsASkippedOneChangesNothing) {
  for (const char* answer : {"deny", "grant"}) {
    SCOPED_TRACE(answer);
    const bool granted = std::string(answer) == "grant";
    UseAds(answer);
    PlayerPrefs().DeleteKey(PrefKeys::ShopCharacterData);
    PlayerPrefs().DeleteKey(PrefKeys::PlayerEquiptCharacterID);
    Shop& s = MakeShop(5);
    // Level 5 passed level 4: character 1 is claimable, character 2 (level 8) is not.
    EXPECT_EQ(Cell(s, 1).State(), CharacterButtonState::Claimable);
    EXPECT_EQ(Cell(s, 2).State(), CharacterButtonState::Locked);
    Click(s, 2);
    Click(s, 1);
    Frames(240);
    EXPECT_EQ(Attributes::PlayerEquiptCharacterID(), granted ? 1 : 0);
    EXPECT_EQ(Stored(), granted ? "0|1|" : "0|");
    EXPECT_EQ(PlayerName(), granted ? "p1" : "p0");
    EXPECT_EQ(log.Count("CharacterEquip"), granted ? 1 : 0);
    EXPECT_EQ(Cell(s, 1).State(), granted ? CharacterButtonState::Equipt : CharacterButtonState::Claimable);
    EXPECT_EQ(Cell(s, 0).State(), granted ? CharacterButtonState::Unlocked : CharacterButtonState::Equipt);
    world.Destroy(s.gameObject());
    Frames(1);
    log.Take();
  }
}

TEST_F(ShopTest, AnOwnedCharacterEquipsAtOnceWithoutAnAdvertisement) {
  UseAds("deny");
  PlayerPrefs().SetString(PrefKeys::ShopCharacterData, "0|3|");
  Shop& s = MakeShop(20);
  Click(s, 3);
  EXPECT_EQ(Attributes::PlayerEquiptCharacterID(), 3);
  EXPECT_EQ(log.Only({"CharacterEquip"}), std::vector<std::string>{"CharacterEquip:3"});
  Frames(1);
  EXPECT_EQ(PlayerName(), "p3");
  EXPECT_EQ(Stored(), "0|3|");
}

TEST_F(ShopTest, ADamagedOwnedSetStillLoadsTheShopWithTheIdsAroundTheDamage) {
  PlayerPrefs().SetString(PrefKeys::ShopCharacterData, " 0|#!|3||");
  Shop& s = MakeShop(2);
  EXPECT_EQ(s.ownedItems, (std::vector<int>{0, 3}));
  EXPECT_EQ(Cell(s, 3).State(), CharacterButtonState::Unlocked);
  EXPECT_EQ(Stored(), "0|3|") << "the starting character's save writes the set without the damage";
}

TEST_F(ShopTest, TheStoredCharacterStandsAtStartAndOneWithoutAFighterFallsBackToTheFirst) {
  PlayerPrefs().SetString(PrefKeys::ShopCharacterData, "0|5|");
  PlayerPrefs().SetInt(PrefKeys::PlayerEquiptCharacterID, 5);
  Shop& s = MakeShop(30);
  Frames(1);
  EXPECT_EQ(PlayerName(), "p5");
  EXPECT_EQ(Cell(s, 5).State(), CharacterButtonState::Equipt);
  world.Destroy(s.gameObject());
  Frames(1);

  PlayerPrefs().SetInt(PrefKeys::PlayerEquiptCharacterID, 998);  // in range, but no such character
  MakeShop(30);
  Frames(1);
  EXPECT_EQ(PlayerName(), "p0");
  EXPECT_EQ(Attributes::PlayerEquiptCharacterID(), 0);
}

TEST_F(ShopTest, DisplayOrderIsPriorityFirstThenRequiredLevel) {
  Shop& s = MakeShop(1);
  s.characterDatas = {{1, "", 1, 10, {}}, {2, "", 5, 8, {}}, {3, "", 5, 3, {}}};
  s.OrderCharacterDatasByPriority();
  std::vector<std::pair<int, int>> order;
  for (const CharacterData& c : s.characterDatas) order.push_back({c.priority, c.requiredLevel});
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{5, 3}, {5, 8}, {1, 10}}));
  EXPECT_EQ(s.GetCharacterUnlockAt(8), 2);
  EXPECT_EQ(s.GetCharacterUnlockAt(9), Attributes::PlayerEquiptCharacterID());
}

TEST_F(ShopTest, AMissingFighterRefusesTheEquipAndSavesNothing) {
  Shop& s = MakeShop(1);
  EXPECT_FALSE(s.EquipPlayerCharacter(42, false));
  EXPECT_EQ(Attributes::PlayerEquiptCharacterID(), 0);
  EXPECT_EQ(Stored(), "0|");
  EXPECT_EQ(log.Count("CharacterEquip"), 0);
}

}  // namespace
}  // namespace game
