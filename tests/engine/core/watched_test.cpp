// Change notices: watched fields move their owner's mark on exactly when their bytes change.
#include "engine/core/watched.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/math.h"
#include "engine/core/versioned_string.h"

namespace engine {
namespace {

struct Owner {
  ChangeMark mark;
  Watched<float> amount{mark, 1.0f};
  Watched<Color> color{mark, Color::White()};
  VersionedString name{mark};
};

TEST(Watched, MovesTheMarkOnExactlyWhenTheBytesChange) {
  Owner o;
  uint32_t seen = o.mark.Version();
  auto changed = [&] {
    const bool moved = o.mark.Version() != seen;
    seen = o.mark.Version();
    return moved;
  };
  o.amount = 1.0f;
  EXPECT_FALSE(changed()) << "the same value again";
  o.amount = 0.5f;
  EXPECT_TRUE(changed());
  EXPECT_FLOAT_EQ(o.amount, 0.5f);
  o.amount = 0.0f;
  changed();
  o.amount = -0.0f;
  EXPECT_TRUE(changed()) << "a sign is a change";
  EXPECT_TRUE(std::signbit(o.amount.Get()));
  o.amount = std::numeric_limits<float>::quiet_NaN();
  changed();
  o.amount = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(changed()) << "the same NaN again";
  o.amount = 2.0f;
  o.amount += 1.0f;
  o.amount *= 2.0f;
  EXPECT_TRUE(changed());
  EXPECT_FLOAT_EQ(o.amount, 6.0f);
  o.color.SetMember(&Color::a, 1.0f);
  EXPECT_FALSE(changed()) << "a member set to what it was";
  o.color.SetMember(&Color::a, 0.25f);
  EXPECT_TRUE(changed());
  EXPECT_FLOAT_EQ(o.color->a, 0.25f);
  o.color.Edit().r = 0.5f;
  EXPECT_TRUE(changed());
  EXPECT_EQ(o.color.Get(), Color(0.5f, 1.0f, 1.0f, 0.25f));
  // Another owner's value is copied, not its mark.
  Owner other;
  other.amount = 9.0f;
  const uint32_t otherSeen = other.mark.Version();
  o.amount = other.amount;
  EXPECT_TRUE(changed());
  EXPECT_EQ(other.mark.Version(), otherSeen);
  // The owner's string moves the mark on too, and so does a string copied into it.
  o.name = "a";
  EXPECT_TRUE(changed());
  VersionedString loose("b");
  const uint32_t before = o.name.Version();
  o.name = loose;
  EXPECT_TRUE(changed());
  EXPECT_NE(o.name.Version(), before) << "a copied string is a change even at the same version";
  EXPECT_EQ(o.name.str(), "b");
  VersionedString copy(o.name);
  copy = "c";
  EXPECT_FALSE(changed()) << "a copy has no owner";
}

}  // namespace
}  // namespace engine
