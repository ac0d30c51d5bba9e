// Ease curves at known points, and every curve's ends.
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct Point {
  Ease ease;
  float t;
  float value;
};

TEST(TweenEase, ValuesAtKnownPoints) {
  const Point points[] = {
      {Ease::Linear, 0.5f, 0.5f},
      {Ease::InSine, 0.5f, 0.2928932f},
      {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.25f, 0.015625f},
      {Ease::InOutExpo, 0.5f, 0.5f},
      // The back curves overshoot: below 0 on the way in, above 1 on the way out.
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      // Two flashes by default: at the end value at a quarter and three quarters, back on the
      // envelope half-way.
      {Ease::Flash, 0.25f, 1.0f},
      {Ease::Flash, 0.5f, 0.5f},
      {Ease::Flash, 0.75f, 1.0f},
      {Ease::InFlash, 0.5f, 0.25f},
      {Ease::OutFlash, 0.5f, 0.75f},
  };
  for (const Point& p : points)
    EXPECT_NEAR(EaseValue(p.ease, p.t), p.value, 1e-5f) << EaseName(p.ease) << " at " << p.t;
}

TEST(TweenEase, EveryCurveRunsFromZeroToOneAndClampsTime) {
  for (int i = 0; i < int(Ease::Count); ++i) {
    const Ease e = Ease(i);
    EXPECT_FLOAT_EQ(EaseValue(e, 0.0f), 0.0f) << EaseName(e);
    EXPECT_FLOAT_EQ(EaseValue(e, 1.0f), 1.0f) << EaseName(e);
    EXPECT_FLOAT_EQ(EaseValue(e, -2.0f), 0.0f) << EaseName(e);
    EXPECT_FLOAT_EQ(EaseValue(e, 3.0f), 1.0f) << EaseName(e);
    Ease back;
    ASSERT_TRUE(EaseFromName(EaseName(e), back));
    EXPECT_EQ(back, e);
  }
}

TEST(TweenEase, ParametersTuneTheOvershootAndTheFlashes) {
  EXPECT_NEAR(EaseValue(Ease::OutBack, 0.5f, 0.0f), 0.875f, 1e-6f);  // no overshoot: a cubic out
  EXPECT_NEAR(EaseValue(Ease::Flash, 0.5f, 1.0f), 1.0f, 1e-6f);      // one flash peaks half-way
  EXPECT_NEAR(EaseValue(Ease::Flash, 1.0f / 6.0f, 3.0f), 1.0f, 1e-5f);
}

TEST(TweenEase, ReadsFromContentByName) {
  struct Ctx final : LoadContext {
    GameObject* ResolvePath(std::string_view) override { return nullptr; }
    void Defer(std::function<void()> f) override { f(); }
  } ctx;
  Ease e = Ease::Linear;
  EXPECT_TRUE(FieldCodec<Ease>::Read(e, "InBack", ctx));
  EXPECT_EQ(e, Ease::InBack);
  EXPECT_FALSE(FieldCodec<Ease>::Read(e, "Wobbly", ctx));
  EXPECT_EQ(ctx.error, "/: expected an ease name (\"OutBack\")");
}

}  // namespace
}  // namespace engine
