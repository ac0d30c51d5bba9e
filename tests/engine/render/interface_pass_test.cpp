// Text layout with the bundled font, and the interface pass: fills, group alpha, outlines, sorting
// order, batching by texture and missing sprites.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "engine/animation/animated_property.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/font.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_pass.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/alloc_counter.h"
#include "support/load_field.h"

namespace engine {
namespace {

std::shared_ptr<const Font> TheFont(World& world) {
  auto f = Font::Default(world.resources());
  EXPECT_TRUE(f) << "the bundled font is missing from content/fonts";
  return f;
}

TEST(FontLayout, AlignsInsideTheRectangle) {
  World world;
  auto font = TheFont(world);
  ASSERT_TRUE(font);
  const Rect box(100, 200, 400, 300);
  std::vector<PlacedGlyph> glyphs;
  struct Case {
    TextAlignment alignment;
    int column, row;  // 0 left/upper, 1 centre/middle, 2 right/lower
  } cases[] = {{TextAlignment::UpperLeft, 0, 0},  {TextAlignment::MiddleCenter, 1, 1},
               {TextAlignment::LowerRight, 2, 2}, {TextAlignment::UpperRight, 2, 0},
               {TextAlignment::LowerLeft, 0, 2},  {TextAlignment::MiddleLeft, 0, 1}};
  for (const Case& c : cases) {
    const Vec2 size = font->Layout("Hello", 40.0f, box, c.alignment, true, glyphs);
    ASSERT_EQ(glyphs.size(), 5u);
    Vec2 lo(1e9f), hi(-1e9f);
    for (const auto& g : glyphs) {
      lo = glm::min(lo, g.min);
      hi = glm::max(hi, g.max);
    }
    const float mid = (lo.x + hi.x) * 0.5f;
    // Ink sits within the field padding of where the alignment puts the line.
    const float slack = 12.0f;
    const float gotX[3] = {lo.x, mid, hi.x}, wantX[3] = {box.x, box.Center().x, box.x + box.width};
    const float gotY[3] = {hi.y, (lo.y + hi.y) * 0.5f, lo.y}, wantY[3] = {box.y + box.height, box.Center().y, box.y};
    // Vertically the line box includes the font's ascent and descent beyond the ink of "Hello".
    EXPECT_NEAR(gotX[c.column], wantX[c.column], slack) << int(c.alignment);
    EXPECT_NEAR(gotY[c.row], wantY[c.row], slack + 10.0f) << int(c.alignment);
    EXPECT_NEAR(size.x, font->MeasureLine("Hello", 40.0f), 1e-3f);
  }
}

TEST(FontLayout, WrapsAtSpacesAndBreaksAtNewLines) {
  World world;
  auto font = TheFont(world);
  ASSERT_TRUE(font);
  std::vector<PlacedGlyph> glyphs;
  // Lines by the glyphs' tops: letters of one line differ by less than half a line.
  const float lineHeight = font->LineHeight() * 40.0f / font->BakeSize();
  auto lines = [&] {
    std::vector<float> tops;
    for (const auto& g : glyphs) tops.push_back(g.max.y);
    std::sort(tops.begin(), tops.end());
    size_t n = tops.empty() ? 0 : 1;
    for (size_t i = 1; i < tops.size(); ++i) n += tops[i] - tops[i - 1] > lineHeight * 0.5f;
    return n;
  };
  const float width = std::max(font->MeasureLine("the quick", 40.0f), font->MeasureLine("brown fox", 40.0f)) + 1.0f;
  font->Layout("the quick brown fox", 40.0f, Rect(0, 0, width, 400), TextAlignment::UpperLeft, true, glyphs);
  EXPECT_EQ(glyphs.size(), 16u);
  EXPECT_EQ(lines(), 2u);
  for (const auto& g : glyphs) EXPECT_LE(g.max.x, width + 12.0f);
  font->Layout("the quick brown fox", 40.0f, Rect(0, 0, width, 400), TextAlignment::UpperLeft, false, glyphs);
  EXPECT_EQ(lines(), 1u);
  font->Layout("one\ntwo\nthree", 40.0f, Rect(0, 0, 1000, 400), TextAlignment::UpperLeft, false, glyphs);
  EXPECT_EQ(lines(), 3u);
  // A word longer than the line stays whole on its own line.
  font->Layout("unbreakable", 40.0f, Rect(0, 0, 20, 400), TextAlignment::UpperLeft, true, glyphs);
  EXPECT_EQ(lines(), 1u);
}

TEST(FontLayout, ReadsUtf8AndDrawsUnknownCharactersAsAQuestionMark) {
  World world;
  auto font = TheFont(world);
  ASSERT_TRUE(font);
  struct Case {
    std::string text;
    std::vector<uint32_t> codepoints;
  } cases[] = {
      {"Ağır", {'A', 0x011F, 0x0131, 'r'}},
      {"\xE2\x98\x85!", {0x2605, '!'}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"a\xFF"
       "b",
       {'a', 0xFFFD, 'b'}},                     // a stray byte
      {"a\xC3", {'a', 0xFFFD}},                 // cut short
      {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},  // a bad continuation
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got;
    for (size_t i = 0; i < c.text.size();) got.push_back(NextCodepoint(c.text, i));
    EXPECT_EQ(got, c.codepoints) << c.text;
  }
  const Glyph& question = font->GlyphFor('?');
  EXPECT_EQ(&font->GlyphFor(0x4E00), &question);  // a CJK ideograph: not in this font
  EXPECT_NE(&font->GlyphFor(0x011F), &question);
  EXPECT_GT(font->GlyphFor('W').advance, font->GlyphFor('i').advance);
}

TEST(FontLayout, AMissingFontIsLoggedAndNull) {
  World world;
  LogCapture log;
  EXPECT_FALSE(Font::Load(world.resources(), "fonts/Missing.ttf"));
  EXPECT_TRUE(log.Contains("Load failed: fonts/Missing.ttf"));
  EXPECT_FALSE(Font::Load(world.resources(), "../outside.ttf"));
}

// The triangles a frame draws, in draw order: each one's three vertices and its batch's texture.
struct DrawnTriangle {
  UiVertex v[3];
  const Texture* texture;
  bool operator==(const DrawnTriangle& o) const { return texture == o.texture && std::memcmp(v, o.v, sizeof v) == 0; }
};
std::vector<DrawnTriangle> Drawn(const RenderFrame& f) {
  std::vector<DrawnTriangle> out;
  for (const UiBatch& b : f.uiBatches)
    for (uint32_t i = b.firstIndex; i + 2 < b.firstIndex + b.indexCount; i += 3) {
      DrawnTriangle t{};
      for (int k = 0; k < 3; ++k) t.v[k] = f.uiVertices[f.uiIndices[i + uint32_t(k)]];
      t.texture = b.texture.get();
      out.push_back(t);
    }
  return out;
}

// What a pass that keeps nothing from earlier frames draws now (the graphics' kept slots untouched).
std::vector<DrawnTriangle> DrawnAfresh(World& world) {
  std::vector<std::pair<Graphic*, int>> slots;
  for (const UiElement& e : world.GetSystem<EventSystem>().Elements()) {
    slots.emplace_back(e.graphic, e.graphic->RenderSlot());
    e.graphic->SetRenderSlot(-1);
  }
  RenderFrame frame;
  InterfacePassState state;
  BuildInterface(world, frame, state);
  for (auto& [g, slot] : slots) g->SetRenderSlot(slot);
  return Drawn(frame);
}

// Whether two frames draw the same picture: the same triangles, where each pair that overlaps comes
// in the same order (triangles that do not overlap may come in any order: what they cover is the
// same either way).
bool SamePicture(const std::vector<DrawnTriangle>& a, const std::vector<DrawnTriangle>& b) {
  if (a.size() != b.size()) return false;
  std::vector<size_t> at(a.size());
  std::vector<bool> used(b.size(), false);
  for (size_t i = 0; i < a.size(); ++i) {
    size_t j = 0;
    while (j < b.size() && (used[j] || !(a[i] == b[j]))) ++j;
    if (j == b.size()) return false;
    used[j] = true;
    at[i] = j;
  }
  auto box = [](const DrawnTriangle& t) {
    Vec2 lo = t.v[0].position, hi = lo;
    for (const UiVertex& v : t.v) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    return Rect::FromMinMax(lo, hi);
  };
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t k = i + 1; k < a.size(); ++k) {
      const Rect p = box(a[i]), q = box(a[k]);
      const bool overlap = p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height && q.y < p.y + p.height;
      if (overlap && at[i] > at[k]) return false;
    }
  return true;
}

class InterfacePass : public ::testing::Test {
 protected:
  InterfacePass() { world.GetSystem<RenderSystem>().SetOutputSize(540, 960); }
  Canvas& AddCanvas(const char* name, int order) {
    GameObject& o = world.CreateObject(name);
    o.AddComponent<RectTransform>();
    Canvas& c = o.AddComponent<Canvas>();
    c.sortingOrder = order;
    return c;
  }
  template <class G = Image>
  G& Add(const char* name, Transform& parent, Rect r) {
    GameObject& o = world.CreateObject(name, &parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.0f);
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    return o.AddComponent<G>();
  }
  const RenderFrame& Frame() {
    world.Frame(1.0f / 60.0f);
    return world.GetSystem<RenderSystem>().Frame();
  }
  // Screen-space bounds of the vertices of a batch's triangles.
  static Rect Bounds(const RenderFrame& f, uint32_t firstIndex, uint32_t count) {
    Vec2 lo(1e9f), hi(-1e9f);
    for (uint32_t i = firstIndex; i < firstIndex + count; ++i) {
      lo = glm::min(lo, f.uiVertices[f.uiIndices[i]].position);
      hi = glm::max(hi, f.uiVertices[f.uiIndices[i]].position);
    }
    return Rect::FromMinMax(lo, hi);
  }
  static float AlphaOf(uint32_t packed) { return float(packed >> 24) / 255.0f; }

  World world;
};

TEST_F(InterfacePass, AFilledBarStopsAtItsFillAndPlainPartsShareOneBatch) {
  Canvas& hud = AddCanvas("Hud", 0);
  // The canvas is 1080 x 1920 units on a 540 x 960 screen: half a pixel per unit.
  Image& bar = Add("Bar", hud.transform(), {100, 1700, 800, 60});
  bar.type = ImageType::Filled;
  bar.fillMethod = FillMethod::Horizontal;
  bar.fillAmount = 0.25f;
  Text& label = Add<Text>("Label", hud.transform(), {100, 1600, 800, 80});
  label.text = "PLAYER";
  const RenderFrame& f = Frame();
  ASSERT_EQ(f.uiBatches.size(), 1u);
  const Rect fill = Bounds(f, 0, 6);
  EXPECT_NEAR(fill.x, 50.0f, 1e-3f);
  EXPECT_NEAR(fill.width, 100.0f, 1e-3f);  // a quarter of 400 pixels
  EXPECT_NEAR(fill.y, 850.0f, 1e-3f);
  EXPECT_EQ(f.uiIndices.size(), 6u + 6u * 6u);
  bar.fillMethod = FillMethod::Radial360;
  bar.fillAmount = 0.6f;
  EXPECT_GT(Frame().uiIndices.size(), 6u + 6u * 6u);
}

TEST_F(InterfacePass, GroupAlphaOutlinesAndSortingOrder) {
  Canvas& top = AddCanvas("Popup", 10);
  Canvas& hud = AddCanvas("Hud", 0);
  Image& back = Add("Back", hud.transform(), {0, 0, 1080, 1920});
  back.sprite = "builtin/circle";
  Text& title = Add<Text>("Title", top.transform(), {0, 900, 1080, 200});
  title.text = "PERFECT!";
  title.outlineWidth = 6.0f;
  title.color = Color(1, 1, 0, 1);
  top.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
  const RenderFrame& f = Frame();
  // The hud's shape first, then the popup's text over it: both from the font's atlas, one draw.
  ASSERT_EQ(f.uiBatches.size(), 1u);
  EXPECT_EQ(f.uiBatches[0].texture, TheFont(world)->Atlas());
  const UiVertex& v = f.uiVertices[f.uiIndices[6]];
  EXPECT_NEAR(AlphaOf(v.color), 0.5f, 0.01f);
  EXPECT_NEAR(AlphaOf(v.outlineColor), 0.5f, 0.01f);
  EXPECT_GT(v.outline, 0.05f);
  EXPECT_LT(v.outline, 0.45f);
  EXPECT_EQ(v.mode, 1.0f);
  // A group at alpha 0 draws nothing of its texts.
  top.gameObject().GetComponent<CanvasGroup>()->alpha = 0.0f;
  EXPECT_EQ(Frame().uiIndices.size(), 6u);
}

// The built-in shapes are drawn into the font's atlas with the same coverage as their own textures.
TEST(FontAtlas, HoldsTheBuiltInShapes) {
  World world;
  auto font = TheFont(world);
  ASSERT_TRUE(font);
  const Texture& atlas = *font->Atlas();
  for (const char* name : {"circle", "rounded", "heart", "soft"}) {
    const AtlasRegion* r = font->Shape(BuiltinShapeIndex(name));
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(r, font->Shape(BuiltinShapeIndex(name)));  // drawn once
    const TextureRef own = BuiltinSprite(name);
    const int x0 = int(r->uvMin.x * float(atlas.Width()) + 0.5f), y0 = int(r->uvMin.y * float(atlas.Height()) + 0.5f);
    ASSERT_EQ(int(r->size.x), own->Width());
    int differ = 0;
    for (int y = 0; y < own->Height(); ++y)
      for (int x = 0; x < own->Width(); ++x)
        differ += atlas.Pixels()[size_t(y0 + y) * size_t(atlas.Width()) + size_t(x0 + x)] !=
                  own->Pixels()[(size_t(y) * size_t(own->Width()) + size_t(x)) * 4 + 3];
    EXPECT_EQ(differ, 0) << name;
  }
  EXPECT_FALSE(font->Shape(BuiltinShapeIndex("hexagon")));
  // Text baked after the shapes still reads its own glyphs.
  EXPECT_NE(&font->GlyphFor('Q'), &font->GlyphFor('?'));
}

// Elements join an earlier batch of their texture only past batches they do not overlap, so the
// picture is the same as drawing them one by one in order.
TEST_F(InterfacePass, ARenderTargetSplitsOnlyWhatItOverlaps) {
  Canvas& hud = AddCanvas("Hud", 0);
  Add("LeftBar", hud.transform(), {0, 1800, 400, 60});
  Image& face = Add("Face", hud.transform(), {0, 1600, 150, 150});
  face.sprite = "rt:TestPortrait";
  Image& right = Add("RightBar", hud.transform(), {600, 1800, 400, 60});  // clear of the face: joins the first batch
  Text& label = Add<Text>("Label", hud.transform(), {0, 1000, 1000, 100});
  label.text = "ROUND 1";
  const RenderFrame& f = Frame();
  ASSERT_EQ(f.uiBatches.size(), 2u);
  EXPECT_EQ(f.uiBatches[0].texture, TheFont(world)->Atlas());
  EXPECT_EQ(f.uiBatches[0].indexCount, 6u * 2u + 6u * 6u);
  EXPECT_EQ(f.uiBatches[1].texture, NamedRenderTarget("TestPortrait"));
  // Moved over the face, the bar must be drawn after it; moved away again, it rejoins the first.
  RectTransform& place = *right.gameObject().GetComponent<RectTransform>();
  place.anchoredPosition = Vec2(50, 1650);
  const RenderFrame& over = Frame();
  ASSERT_EQ(over.uiBatches.size(), 3u);
  EXPECT_EQ(over.uiBatches[2].texture, TheFont(world)->Atlas());
  EXPECT_NEAR(Bounds(over, over.uiBatches[2].firstIndex, 6).x, 25.0f, 1e-3f);
  EXPECT_TRUE(SamePicture(Drawn(over), DrawnAfresh(world)));
  // Moved away again it is drawn where it was (its batch is kept for a while), and within a few
  // seconds the batches are gathered afresh: two again.
  place.anchoredPosition = Vec2(600, 1800);
  const RenderFrame& back = Frame();
  EXPECT_NEAR(Bounds(back, back.uiBatches.back().firstIndex, 6).x, 300.0f, 1e-3f);
  for (int i = 0; i < 300; ++i) Frame();
  EXPECT_EQ(Frame().uiBatches.size(), 2u);
  // A frame drawn over the face must come after it: a third batch.
  Image& frame = Add("FaceFrame", hud.transform(), {0, 1600, 150, 150});
  frame.sprite = "builtin/ring";
  const RenderFrame& g = Frame();
  ASSERT_EQ(g.uiBatches.size(), 3u);
  EXPECT_EQ(g.uiBatches[2].texture, TheFont(world)->Atlas());
  EXPECT_EQ(g.uiBatches[2].indexCount, 6u);
  EXPECT_NEAR(Bounds(g, g.uiBatches[2].firstIndex, 6).x, 0.0f, 1e-3f);
  // Every element's triangles are in the frame exactly once.
  EXPECT_EQ(g.uiIndices.size(), 6u * 4u + 6u * 6u);
}

// The kept triangles of an image follow each change to what they are made from.
TEST_F(InterfacePass, AnImagesTrianglesFollowEachChangeToIt) {
  Canvas& hud = AddCanvas("Hud", 0);
  Image& img = Add("Icon", hud.transform(), {100, 100, 200, 100});
  const RenderFrame* f = &Frame();
  const Rect first = Bounds(*f, 0, 6);
  EXPECT_NEAR(first.width, 100.0f, 1e-3f);
  img.color = Color(0, 1, 0, 1);
  EXPECT_EQ(Frame().uiVertices[0].color, RenderFrame::PackColor(Color(0, 1, 0, 1)));
  img.sprite = "builtin/star";
  img.preserveAspect = true;
  f = &Frame();
  EXPECT_NEAR(Bounds(*f, 0, 6).width, 50.0f, 1e-3f);  // square inside 100 x 50 pixels
  EXPECT_GT(f->uiVertices[0].uv.y, 0.5f);             // the star's place in the atlas, not the white block
  img.preserveAspect = false;
  img.gameObject().GetComponent<RectTransform>()->anchoredPosition.Edit().x += 100.0f;
  EXPECT_NEAR(Bounds(Frame(), 0, 6).x, first.x + 50.0f, 1e-3f);
  img.color.SetMember(&Color::a, 0.0f);
  EXPECT_TRUE(Frame().uiIndices.empty());
  img.color.SetMember(&Color::a, 1.0f);
  img.type = ImageType::Filled;
  img.fillMethod = FillMethod::Radial360;
  img.fillAmount = 0.6f;
  EXPECT_GT(Frame().uiIndices.size(), 6u);
}

TEST_F(InterfacePass, AMissingSpriteIsLoggedOnceAndDrawsPlain) {
  Canvas& hud = AddCanvas("Hud", 0);
  Image& icon = Add("Icon", hud.transform(), {0, 0, 100, 100});
  icon.sprite = "no_such_icon";
  LogCapture log;
  Frame();
  const RenderFrame& f = Frame();
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) { return l.find("sprites/no_such_icon.png") != std::string::npos; }),
            1);
  ASSERT_EQ(f.uiBatches.size(), 1u);
  EXPECT_EQ(f.uiBatches[0].texture, TheFont(world)->Atlas());
}

TEST_F(InterfacePass, ASteadyInterfaceFrameAllocatesNothing) {
  Canvas& hud = AddCanvas("Hud", 0);
  for (int i = 0; i < 20; ++i) {
    Image& img = Add("Bar", hud.transform(), {10.0f, float(i) * 90.0f, 500, 80});
    img.type = ImageType::Filled;
    img.fillAmount = 0.1f * float(i % 10);
    img.fillMethod = i % 2 ? FillMethod::Radial360 : FillMethod::Vertical;
    Text& t = Add<Text>("Label", hud.transform(), {520.0f, float(i) * 90.0f, 500, 80});
    t.text = "Health 100 / 100";
    t.outlineWidth = 2.0f;
  }
  for (int i = 0; i < 5; ++i) Frame();
  const std::size_t before = testsupport::AllocationCount();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(testsupport::AllocationCount() - before, 0u);
}

// Texts are laid out again only when they change; every change shows in the next frame.
TEST_F(InterfacePass, ATextsGlyphsFollowEachChangeToIt) {
  Canvas& hud = AddCanvas("Hud", 0);
  Text& t = Add<Text>("Label", hud.transform(), {100, 100, 600, 100});
  t.text = "ab";
  t.fontSize = 40.0f;
  auto glyphs = [&] { return Frame().uiIndices.size() / 6; };
  auto bounds = [&] {
    const RenderFrame& f = Frame();
    return Bounds(f, 0, uint32_t(f.uiIndices.size()));
  };
  ASSERT_EQ(glyphs(), 2u);
  EXPECT_EQ(glyphs(), 2u);  // the kept layout
  t.text = "abcd";
  EXPECT_EQ(glyphs(), 4u);
  const Rect small = bounds();
  t.fontSize = 80.0f;
  EXPECT_GT(bounds().width, small.width * 1.5f);
  t.fontSize = 40.0f;
  auto& rt = *t.gameObject().GetComponent<RectTransform>();
  rt.anchoredPosition.Edit().x += 50.0f;
  EXPECT_NEAR(bounds().x, small.x + 25.0f, 0.01f);  // half a pixel per canvas unit
  t.alignment = TextAlignment::UpperRight;
  EXPECT_GT(bounds().x, small.x + 100.0f);
  t.alignment = TextAlignment::UpperLeft;
  // The kept vertices follow a scale, a colour and the alpha of a group above as well.
  t.transform().SetLocalScale(Vec3(2.0f, 2.0f, 1.0f));
  EXPECT_NEAR(bounds().width, small.width * 2.0f, 0.01f);
  t.transform().SetLocalScale(Vec3(1.0f));
  EXPECT_NEAR(bounds().width, small.width, 0.01f);
  auto firstColor = [&] {
    const RenderFrame& f = Frame();
    return f.uiVertices[f.uiIndices[0]].color;
  };
  t.color = Color(1, 0, 0, 1);
  EXPECT_EQ(firstColor(), RenderFrame::PackColor(Color(1, 0, 0, 1)));
  CanvasGroup& group = hud.gameObject().AddComponent<CanvasGroup>();
  group.alpha = 0.5f;
  EXPECT_NEAR(AlphaOf(firstColor()), 0.5f, 0.01f);
  group.alpha = 1.0f;
  EXPECT_EQ(firstColor(), RenderFrame::PackColor(Color(1, 0, 0, 1)));
  // A text destroyed and another made in its place is laid out for itself.
  world.Destroy(t.gameObject());
  Frame();
  Text& other = Add<Text>("Other", hud.transform(), {100, 100, 600, 100});
  other.text = "x";
  other.fontSize = 40.0f;
  EXPECT_EQ(glyphs(), 1u);
}

// Every way a value the pass draws with can change shows in the very next frame, exactly as a pass
// that kept nothing would draw it: the graphics' own fields written by game code, content, animated
// properties and tweens, a parent's rectangle and scale, the screen's size, enabling and disabling,
// a canvas group's alpha and a button's state colour.
TEST_F(InterfacePass, EveryKindOfChangeShowsInTheNextFrame) {
  Canvas& hud = AddCanvas("Hud", 0);
  Image& panel = Add("Panel", hud.transform(), {50, 50, 800, 600});
  Image& bar = Add("Bar", panel.transform(), {20, 20, 400, 60});
  bar.type = ImageType::Filled;
  bar.fillMethod = FillMethod::Horizontal;
  bar.fillAmount = 0.5f;
  Text& label = Add<Text>("Label", panel.transform(), {20, 100, 600, 80});
  label.text = "Round 1";
  Image& knob = Add("Knob", bar.transform(), {0, 0, 30, 30});
  Button& button = knob.gameObject().AddComponent<Button>();
  button.targetGraphic = Handle<Graphic>(&knob);
  button.normalColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
  CanvasGroup& group = panel.gameObject().AddComponent<CanvasGroup>();
  auto& panelRect = *panel.gameObject().GetComponent<RectTransform>();
  const AnimatedProperty* fill = AnimatedProperties::Find("Image.fillAmount");
  const AnimatedProperty* textAlpha = AnimatedProperties::Find("Text.color.a");
  const AnimatedProperty* anchorX = AnimatedProperties::Find("RectTransform.anchoredPosition.x");
  ASSERT_TRUE(fill && textAlpha && anchorX);
  struct Case {
    const char* what;
    std::function<void()> change;
    int frames = 1;
  };
  const Case cases[] = {
      {"game code: fill", [&] { bar.fillAmount = 0.8f; }},
      {"game code: text", [&] { label.text = "Round 2"; }},
      {"game code: part of a colour", [&] { label.color.SetMember(&Color::g, 0.25f); }},
      {"game code: Edit", [&] { panel.color.Edit().b = 0.5f; }},
      {"game code: += on a fill", [&] { bar.fillAmount -= 0.3f; }},
      {"content: fill", [&] { testsupport::LoadField(bar, "fillAmount", 0.35f); }},
      {"content: font size", [&] { testsupport::LoadField(label, "fontSize", 52.0f); }},
      {"content: text", [&] { testsupport::LoadField(label, "text", "Final round"); }},
      {"animated property: fill", [&] { fill->set(bar, 0.6f); }},
      {"animated property: text alpha", [&] { textAlpha->set(label, 0.5f); }},
      {"animated property: a parent's place", [&] { anchorX->set(panelRect, 120.0f); }},
      {"tween: fill", [&] { Tweens::FillAmount(bar, 1.0f, 0.05f); }, 5},
      {"tween: tint", [&] { Tweens::Tint(label, Color(1, 0, 0, 1), 0.05f); }, 5},
      {"a parent's size", [&] { panelRect.sizeDelta = Vec2(700.0f, 500.0f); }},
      {"a parent's scale", [&] { panel.transform().SetLocalScale(Vec3(1.5f, 1.5f, 1.0f)); }},
      {"the screen's size", [&] { world.GetSystem<RenderSystem>().SetOutputSize(720, 1280); }},
      {"a graphic disabled", [&] { bar.SetEnabled(false); }},
      {"a graphic enabled", [&] { bar.SetEnabled(true); }},
      {"an object deactivated", [&] { label.gameObject().SetActive(false); }},
      {"an object activated", [&] { label.gameObject().SetActive(true); }},
      {"a canvas group's alpha", [&] { group.alpha = 0.4f; }},
      {"a canvas group's alpha to nothing", [&] { group.alpha = 0.0f; }},
      {"a canvas group's alpha back", [&] { group.alpha = 1.0f; }},
      {"a button's state colour", [&] { button.interactable = false; }},
  };
  for (int i = 0; i < 3; ++i) Frame();
  for (const Case& c : cases) {
    const std::vector<DrawnTriangle> before = Drawn(world.GetSystem<RenderSystem>().Frame());
    c.change();
    for (int i = 0; i < c.frames; ++i) Frame();
    const std::vector<DrawnTriangle> now = Drawn(world.GetSystem<RenderSystem>().Frame());
    EXPECT_NE(now, before) << c.what << ": the change does not show";
    EXPECT_EQ(now, DrawnAfresh(world)) << c.what << ": the kept frame differs from one drawn afresh";
    Frame();  // and the frame after, with nothing changed, still draws the same
    EXPECT_EQ(Drawn(world.GetSystem<RenderSystem>().Frame()), now) << c.what;
  }
}

// A graphic that stops drawing for a while keeps its room in the lists; drawing again, it shows
// where and as it is then, and a grown one is gathered afresh.
TEST_F(InterfacePass, AGraphicThatDrawsNothingForAWhileComesBackAsItIsThen) {
  Canvas& hud = AddCanvas("Hud", 0);
  Image& back = Add("Back", hud.transform(), {0, 0, 500, 500});
  Text& count = Add<Text>("Count", hud.transform(), {100, 100, 300, 100});
  count.text = "-14";
  Image& front = Add("Front", hud.transform(), {400, 400, 100, 100});
  Frame();
  struct Step {
    std::function<void()> change;
  };
  const Step steps[] = {
      {[&] { count.color.SetMember(&Color::a, 0.0f); }},
      {[&] { count.gameObject().GetComponent<RectTransform>()->anchoredPosition = Vec2(300.0f, 300.0f); }},
      {[&] { count.color.SetMember(&Color::a, 1.0f); }},
      {[&] { count.text = "-9"; }},
      {[&] { count.text = "-1234"; }},
      {[&] { front.color = Color(0, 0, 1, 1); }},
      {[&] { back.fillAmount = 0.5f; }},
  };
  back.type = ImageType::Filled;
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(Drawn(Frame()), DrawnAfresh(world));
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A busy interface changed at random, several things a frame, for many frames: graphics shown and
// hidden (deactivated, disabled, faded out), moved over one another, grown, given another texture,
// new text, recoloured, put in another order among their siblings, a canvas group faded, another
// canvas put in front or behind; made and destroyed. Every frame draws the same picture as a pass
// that keeps nothing, and never an element twice.
TEST_F(InterfacePass, ARandomlyChangingInterfaceDrawsWhatAFreshPassDraws) {
  Canvas& hud = AddCanvas("Hud", 0);
  Canvas& top = AddCanvas("Top", 1);
  GameObject& panelObject = world.CreateObject("Panel", &hud.transform());
  panelObject.AddComponent<RectTransform>();
  CanvasGroup& group = panelObject.AddComponent<CanvasGroup>();
  std::vector<Graphic*> graphics;
  const char* sprites[] = {"", "builtin/circle", "rt:TestPortrait", "builtin/ring"};
  const char* texts[] = {"-14", "GOOD!", "PERFECT!", "", "x", "COMBO!"};
  uint32_t seed = 24;
  const auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const auto place = [&] {
    return Rect{float(next(900)), float(next(1700)), float(40 + next(300)), float(40 + next(200))};
  };
  const auto make = [&] {
    Transform& parent = next(3) == 0 ? top.transform() : next(2) == 0 ? panelObject.transform() : hud.transform();
    if (next(3) == 0) {
      Text& t = Add<Text>("Text", parent, place());
      t.text = texts[next(6)];
      t.fontSize = float(20 + next(60));
      graphics.push_back(&t);
    } else {
      Image& m = Add("Image", parent, place());
      m.sprite = sprites[next(4)];
      graphics.push_back(&m);
    }
  };
  for (int i = 0; i < 14; ++i) make();
  Frame();
  for (int frame = 0; frame < 800; ++frame) {
    bool destroyed = false;  // an object destroyed goes at the end of the frame, after it is drawn
    for (int change = int(next(4)); change >= 0; --change) {
      Graphic& g = *graphics[next(uint32_t(graphics.size()))];
      RectTransform& rt = *g.gameObject().GetComponent<RectTransform>();
      switch (next(13)) {
        case 0:
          g.gameObject().SetActive(!g.gameObject().ActiveSelf());
          break;
        case 1:
          g.SetEnabled(!g.Enabled());
          break;
        case 2:
          g.color.SetMember(&Color::a, next(3) == 0 ? 0.0f : 1.0f);
          break;
        case 3: {
          const Rect r = place();
          rt.anchoredPosition = Vec2(r.x, r.y);
          break;
        }
        case 4:
          rt.sizeDelta = Vec2(float(40 + next(500)), float(40 + next(300)));
          break;
        case 5:
          if (auto* image = dynamic_cast<Image*>(&g)) image->sprite = sprites[next(4)];
          else static_cast<Text&>(g).text = texts[next(6)];
          break;
        case 6:
          g.color = Color(float(next(4)) / 3.0f, 0.5f, 1.0f, 1.0f);
          break;
        case 7:
          g.transform().SetSiblingIndex(int(next(8)));
          break;
        case 8:
          group.alpha = float(next(3)) / 2.0f;
          break;
        case 9:
          top.sortingOrder = next(2) == 0 ? -1 : 1;
          break;
        case 10:
          g.transform().SetLocalScale(Vec3(float(1 + next(3)) * 0.5f, 1.0f, 1.0f));
          break;
        case 11:
          if (auto* image = dynamic_cast<Image*>(&g)) {
            image->type = ImageType::Filled;
            image->fillAmount = float(next(5)) / 4.0f;
          }
          break;
        case 12:
          if (graphics.size() > 8 && next(2) == 0) {
            world.Destroy(g.gameObject());
            destroyed = true;
            graphics.erase(std::find(graphics.begin(), graphics.end(), &g));
          } else {
            make();
          }
          break;
      }
    }
    if (destroyed) Frame();
    const RenderFrame& f = Frame();
    const std::vector<DrawnTriangle> drawn = Drawn(f);
    ASSERT_TRUE(SamePicture(drawn, DrawnAfresh(world))) << "frame " << frame;
    uint32_t indices = 0;
    for (const UiBatch& b : f.uiBatches) indices += b.indexCount;
    ASSERT_EQ(indices, f.uiIndices.size()) << "frame " << frame;
  }
}

}  // namespace
}  // namespace engine
