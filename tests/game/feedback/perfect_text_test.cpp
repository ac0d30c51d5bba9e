// The compliment text: each play shows its words in its colours, from an object that has never been
// up as well as again, and HideText takes it away.
#include "game/feedback/perfect_text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/ui/text.h"

namespace game {
namespace {

TEST(PerfectText, EachPlayShowsItsWordsInItsColoursAndHideTextTakesItAway) {
  engine::World world;
  engine::GameObject& o = world.CreateObject("Perfect");
  o.SetActive(false);  // as it waits in the interface
  engine::Text& text = o.AddComponent<engine::Text>();
  PerfectText& perfect = o.AddComponent<PerfectText>();
  perfect.goodInnterText = {0.1f, 0.2f, 0.3f, 1.0f};
  perfect.goodOutlineText = {0.4f, 0.5f, 0.6f, 1.0f};
  perfect.perfectInnterText = {0.7f, 0.8f, 0.9f, 1.0f};
  perfect.perfectOutlineText = {0.2f, 0.1f, 0.0f, 1.0f};
  struct Case {
    void (PerfectText::*play)();
    const char* words;
    engine::Color body;
    engine::Color outline;
  };
  const Case cases[] = {
      {&PerfectText::PlayPerfectAnimation, "PERFECT!", perfect.perfectInnterText, perfect.perfectOutlineText},
      {&PerfectText::PlayGoodAnimation, "GOOD!", perfect.goodInnterText, perfect.goodOutlineText},
      {&PerfectText::PlayGreatAnimation, "GREAT!", perfect.perfectInnterText, perfect.perfectOutlineText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    (perfect.*c.play)();
    EXPECT_TRUE(o.ActiveSelf());
    EXPECT_EQ(std::string(text.text), c.words);
    EXPECT_EQ(text.color, c.body);
    EXPECT_EQ(text.outlineColor, c.outline);
    perfect.HideText();
    EXPECT_FALSE(o.ActiveSelf());
  }
}

}  // namespace
}  // namespace game
