// The event-driven prompt (see text_trigger.h).
#include "game/feedback/text_trigger.h"

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "game/flow/level_selector.h"

namespace engine {

// Event lists in content name their events ("RoundReset"); a number is taken as the event's value.
// Only this file reads EventName fields.
template <>
struct FieldCodec<game::EventName> {
  static const char* Kind() { return "event name"; }
  static bool Read(game::EventName& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
      if (game::ParseEventName(j.get<std::string>(), v)) return true;
      return ctx.Fail("no event named \"" + j.get<std::string>() + "\""), false;
    }
    const std::optional<int64_t> i = JsonInteger(j, INT32_MIN, INT32_MAX);
    if (!i) return ctx.Fail("expected an event name"), false;
    v = game::EventName(int32_t(*i));
    return true;
  }
  static nlohmann::json Show(game::EventName v) { return game::ToString(v); }
};

}  // namespace engine

namespace game {

namespace {
constexpr float kLarge = 1.05f;
constexpr float kSmall = 0.95f;
constexpr float kBreath = 0.5f;
}  // namespace

void TextTrigger::OnEnable() {
  for (EventName e : playOn) AddEvent(e, IntAction::Of<&TextTrigger::Set>(this));
  for (EventName e : stopOn) AddEvent(e, IntAction::Of<&TextTrigger::Unset>(this));
}

void TextTrigger::OnDisable() {
  BrioBase::OnDisable();
  shakeTw.Kill(false);
}

void TextTrigger::Set(int) {
  // A prompt put away (its object inactive) can still be reached by a raise that began before; it
  // stays as it is until it is back.
  if (!IsActiveAndEnabled()) return;
  if (dontShowOnBonusLevel && LevelSelector::IsBonus) return;
  engine::Log::Debug("Prompt \"{}\": in", gameObject().Name());
  shakeTw.Kill(false);
  engine::Handle<TextTrigger> self(this);
  shakeTw = engine::Tweens::Scale(transform(), kLarge, beginDuration)
                .SetEase(engine::Ease::OutBack)
                .SetRealTime()
                .SetDelay(playDelay)
                .OnComplete([self] {
                  if (self) self->Breathe(true);
                });
  if (autoHideCo) StopRoutine(autoHideCo);
  autoHideCo = {};
  if (autoHideTime > 0.0f) autoHideCo = StartRoutine(AutoHide());
}

// One breath: down to 0.95 (in) or up to 1.05 (out), then the other, for as long as it is up.
void TextTrigger::Breathe(bool in) {
  engine::Handle<TextTrigger> self(this);
  shakeTw = engine::Tweens::Scale(transform(), in ? kSmall : kLarge, kBreath)
                .SetEase(in ? engine::Ease::InSine : engine::Ease::OutSine)
                .SetRealTime()
                .OnComplete([self, in] {
                  if (self) self->Breathe(!in);
                });
}

void TextTrigger::Unset(int) {
  engine::Log::Debug("Prompt \"{}\": out", gameObject().Name());
  shakeTw.Kill(false);
  engine::Tweens::Scale(transform(), 0.0f, endDuration).SetEase(engine::Ease::InBack).SetRealTime();
}

engine::Routine TextTrigger::AutoHide() {
  const double since = world().time().realtimeSinceStartup;
  for (;;) {
    co_await engine::EndOfFrame{};
    if (world().time().realtimeSinceStartup - since >= double(autoHideTime)) break;
  }
  autoHideCo = {};
  Unset(0);
}

namespace {
const engine::Registration<TextTrigger> kTextTrigger("TextTrigger", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("playOn", &TextTrigger::playOn);
  t.Field("stopOn", &TextTrigger::stopOn);
  t.Field("playDelay", &TextTrigger::playDelay);
  t.Field("dontShowOnBonusLevel", &TextTrigger::dontShowOnBonusLevel);
  t.Field("autoHideTime", &TextTrigger::autoHideTime);
  t.Field("beginDuration", &TextTrigger::beginDuration);
  t.Field("endDuration", &TextTrigger::endDuration);
  t.Operation("Set", &TextTrigger::Set);
  t.Operation("PublicCall", &TextTrigger::PublicCall);
  t.Operation("Unset", &TextTrigger::Unset);
});
}  // namespace

}  // namespace game
