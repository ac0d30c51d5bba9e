// The shared voices and effects that belong to no single fighter: the fight call when a round
// begins, the win and loss voices, the finishing call and a looping heartbeat. Every sound but the
// heartbeat plays as a one-shot on the child "Effect"'s source, so they overlap; the heartbeat is the
// child "HeartBeat"'s own looping source.
//
// The heartbeat follows MusicSlowDown and MusicNormalized, which HeartBeatCue raises: the pulse of a
// fight on the edge (see docs/levels.md).
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/core/brio_base.h"

namespace engine {
class AudioSource;
}

namespace game {

class CommonAudio : public BrioBase {
 public:
  // Set in the scene.
  engine::AudioClipPtr fightVoice;
  engine::AudioClipPtr youWin;
  engine::AudioClipPtr youLost;
  engine::AudioClipPtr finishHim;
  engine::AudioClipPtr comboNext;

  engine::Handle<engine::AudioSource> effectPlayer;  // found under "Effect" on the first frame

  // Handlers.
  void PlayFight(int);
  void PlayYouWin(int);
  void PlayYouLost(int);
  void PlayFinishHim(int);
  void PlayHeartBeat(int);
  void StopHeartBeat(int);
  void PlayComboNext(int);

  void OnEnable() override;
  void OnStart() override;

 private:
  engine::Routine FightCo(float waitTime);
  engine::Routine PlaySoundDelayed(engine::AudioClipPtr clip, float delay, float volume);
  void PlayNow(const engine::AudioClipPtr& clip, float volume);
  engine::AudioSource* HeartBeat();
};

// Raises MusicSlowDown when a fight comes to its edge (the opponent is stunned for the finishing
// blow, or the player's health falls below lowHealth of its capacity) and MusicNormalized when the
// round ends or resets, or a revival heals the player. Each edge is raised once until normalised.
class HeartBeatCue : public BrioBase {
 public:
  float lowHealth = 0.25f;  // share of the player's capacity

  void Raise(int);
  void CheckPlayerHealth(int);
  void Normalize(int);

  void OnEnable() override;

 private:
  bool raised_ = false;
};

}  // namespace game
