// Content fields of event-name type (the event lists of the effect triggers): a name ("PlayerHit") or,
// for data written by value, the event's integer. An unknown name is a content fault.
#pragma once

#include "engine/core/fields.h"
#include "game/core/event_name.h"

namespace engine {

template <>
struct FieldCodec<game::EventName> {
  static const char* Kind() { return "event"; }
  static bool Read(game::EventName& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
      if (game::ParseEventName(j.get<std::string>(), v)) return true;
      return ctx.Fail("no event named \"" + j.get<std::string>() + "\""), false;
    }
    const std::optional<int64_t> i = JsonInteger(j, INT32_MIN, INT32_MAX);
    if (!i) return ctx.Fail("expected an event name or its integer"), false;
    v = game::EventName(int32_t(*i));
    return true;
  }
  static nlohmann::json Show(game::EventName v) { return game::ToString(v); }
};

}  // namespace engine
