// The shared voices and the heartbeat (see common_audio.h).
#include "game/presentation/common_audio.h"

#include "engine/audio/audio_fields.h"
#include "engine/audio/audio_source.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"

namespace game {

namespace {

// Turns fight events into sound. CommonAudio subscribes its handlers on enable; the voice handlers
// start routines that may wait and then play through PlayNow on the effect source, while the
// heartbeat handlers drive their looping source directly. HeartBeatCue watches the player's health
// and the finishing event and sends the slow-down and normalise events that CommonAudio listens
// to, so the two classes meet only through events.
engine::AudioSource* SourceOfChild(engine::GameObject& owner, const char* name) {
  engine::Transform* child = owner.transform().Find(name);
  return child ? child->gameObject().GetComponent<engine::AudioSource>() : nullptr;
}

}  // namespace

void CommonAudio::OnEnable() {
  AddEvent(EventName::RoundBegin, IntAction::Of<&CommonAudio::PlayFight>(this));
  AddEvent(EventName::MusicSlowDown, IntAction::Of<&CommonAudio::PlayHeartBeat>(this));
  AddEvent(EventName::MusicNormalized, IntAction::Of<&CommonAudio::StopHeartBeat>(this));
  // The setting is read only here, so changing it while the object is enabled adds or drops
  // nothing until OnEnable runs again.
  if (GameSettings.EnableNewSoundEffects) {
    AddEvent(EventName::PlayerWin, IntAction::Of<&CommonAudio::PlayYouWin>(this));
    AddEvent(EventName::PlayerLost, IntAction::Of<&CommonAudio::PlayYouLost>(this));
    AddEvent(EventName::FinishHim, IntAction::Of<&CommonAudio::PlayFinishHim>(this));
  }
}

void CommonAudio::OnStart() {
  if (!effectPlayer) effectPlayer = SourceOfChild(gameObject(), "Effect");
}

// Looks the child up on each call instead of keeping a handle, and gives null when the child or
// its source is missing, so callers must test the result.
engine::AudioSource* CommonAudio::HeartBeat() { return SourceOfChild(gameObject(), "HeartBeat"); }

void CommonAudio::PlayNow(const engine::AudioClipPtr& clip, float volume) {
  // The finishing call may come before the first frame found the source.
  if (!effectPlayer) effectPlayer = SourceOfChild(gameObject(), "Effect");
  if (engine::AudioSource* source = effectPlayer.Get(); source && clip) source->PlayOneShot(clip, volume);
}

void CommonAudio::PlayFight(int) { StartRoutine(FightCo(0.15f)); }

// Holds the fight call until the fighters are done with their entrances. With waitTime 0.15 it
// waits 0.015 s, polls once a frame until the opponent is not provoking and the player is not
// injured, polls again until the player is ready, then waits the remaining 0.135 s.
engine::Routine CommonAudio::FightCo(float waitTime) {
  co_await engine::WaitSeconds{0.1f * waitTime};
  for (;;) {
    // Both fighters are fetched anew on each pass, since either may change while the routine is
    // suspended. A missing fighter does not hold up this loop, but a missing player does hold up
    // the next one.
    const FighterController* opponent = Fighter::Opponent.Get();
    const FighterController* player = Fighter::Player.Get();
    if (!(opponent && opponent->isProvoking) && !(player && player->isInjured)) break;
    co_await engine::EndOfFrame{};
  }
  for (;;) {
    const FighterController* player = Fighter::Player.Get();
    if (player && player->ready) break;
    co_await engine::EndOfFrame{};
  }
  co_await engine::WaitSeconds{0.9f * waitTime};
  PlayNow(fightVoice, 1.0f);
}

// The clip is taken by value so that the routine's own frame holds it across the wait; a reference
// could outlive what it refers to. A delay of zero skips the wait altogether.
engine::Routine CommonAudio::PlaySoundDelayed(engine::AudioClipPtr clip, float delay, float volume) {
  if (delay > 0.0f) co_await engine::WaitSeconds{delay};
  PlayNow(clip, volume);
}

void CommonAudio::PlayYouWin(int) { StartRoutine(PlaySoundDelayed(youWin, 0.4f, 1.0f)); }
void CommonAudio::PlayYouLost(int) { StartRoutine(PlaySoundDelayed(youLost, 0.4f, 1.0f)); }
void CommonAudio::PlayFinishHim(int) { StartRoutine(PlaySoundDelayed(finishHim, 0.0f, 1.0f)); }

void CommonAudio::PlayHeartBeat(int) {
  if (engine::AudioSource* beat = HeartBeat()) {
    beat->loop = true;
    beat->Play();
  }
}

void CommonAudio::StopHeartBeat(int) {
  if (engine::AudioSource* beat = HeartBeat()) {
    beat->Stop();
    beat->loop = false;
  }
}

void CommonAudio::PlayComboNext(int) {
  if (!effectPlayer) effectPlayer = SourceOfChild(gameObject(), "Effect");
  if (engine::AudioSource* source = effectPlayer.Get()) {
    source->pitch = 1.2f;
    if (comboNext) source->PlayOneShot(comboNext, 0.5f);
  }
}

void HeartBeatCue::OnEnable() {
  AddEvent(EventName::FinishHim, IntAction::Of<&HeartBeatCue::Raise>(this));
  AddEvent(EventName::OpponentHit, IntAction::Of<&HeartBeatCue::CheckPlayerHealth>(this));
  AddEvent(EventName::RoundEnd, IntAction::Of<&HeartBeatCue::Normalize>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&HeartBeatCue::Normalize>(this));
  AddEvent(EventName::PlayerResurrected, IntAction::Of<&HeartBeatCue::Normalize>(this));
}

void HeartBeatCue::Raise(int) {
  if (raised_) return;
  // Set before the event goes out, so a handler that leads back here returns at the test above
  // instead of sending it again.
  raised_ = true;
  Events::MusicSlowDown(0);
}

void HeartBeatCue::CheckPlayerHealth(int) {
  const FighterController* player = Fighter::Player.Get();
  const FighterData* data = player ? player->fighterData.Get() : nullptr;
  // A capacity of zero or less gives no meaningful share to compare with, and a dead player no
  // longer counts as being on the edge.
  if (!data || player->isDead || data->attributes.healthCapacity <= 0) return;
  // The comparison is strict: with capacity 200 and lowHealth 0.25 the limit is 50, so health 50
  // stays quiet and 49 raises.
  if (data->attributes.healthCurrent < lowHealth * float(data->attributes.healthCapacity)) Raise(0);
}

// Bound to three events that can follow one another. The first to arrive after a raise clears the
// flag and sends, and the others return, so a round end followed by a reset normalises once.
void HeartBeatCue::Normalize(int) {
  if (!raised_) return;
  raised_ = false;
  Events::MusicNormalized(0);
}

namespace {
const engine::Registration<CommonAudio> kCommonAudio("CommonAudio", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("fightVoice", &CommonAudio::fightVoice);
  t.Field("youWin", &CommonAudio::youWin);
  t.Field("youLost", &CommonAudio::youLost);
  t.Field("finishHim", &CommonAudio::finishHim);
  t.Field("comboNext", &CommonAudio::comboNext);
  t.Field("effectPlayer", &CommonAudio::effectPlayer);
  t.Operation("PlayFight", &CommonAudio::PlayFight);
  t.Operation("PlayYouWin", &CommonAudio::PlayYouWin);
  t.Operation("PlayYouLost", &CommonAudio::PlayYouLost);
  t.Operation("PlayFinishHim", &CommonAudio::PlayFinishHim);
  t.Operation("PlayHeartBeat", &CommonAudio::PlayHeartBeat);
  t.Operation("StopHeartBeat", &CommonAudio::StopHeartBeat);
  t.Operation("PlayComboNext", &CommonAudio::PlayComboNext);
});
const engine::Registration<HeartBeatCue> kHeartBeatCue("HeartBeatCue", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("lowHealth", &HeartBeatCue::lowHealth);
});
}  // namespace

}  // namespace game
