// Loads one field of a component from a JSON value the way a content file would, through the field
// registry, outside any file: a test's stand-in for "content set this value".
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace testsupport {

inline void LoadField(engine::Component& c, std::string_view field, const nlohmann::json& value) {
  struct NoFile : engine::LoadContext {
    engine::GameObject* ResolvePath(std::string_view) override { return nullptr; }
    void Defer(std::function<void()> fix) override { fix(); }
  };
  for (const engine::FieldInfo& f : c.Type()->fields) {
    if (f.name != field) continue;
    NoFile ctx;
    EXPECT_TRUE(f.load(c, value, ctx)) << field;
    return;
  }
  ADD_FAILURE() << "no field " << field;
}

}  // namespace testsupport
