// The round loop of an arena scene: resets, begins and restarts rounds, raises the round's events,
// restores both fighters' condition every frame and blends their idle animation, and drives the
// arena's two virtual cameras (the fight camera and the knock-out camera) and their shakes.
//
// A round: ResetRound raises RoundReset (after RoundRestart on a retry) -> the first touch that ends
// outside the interface begins it (time scale 1, both fighters ready, PlayerReady, RoundBegin) ->
// blows land and shake the cameras -> a knock-out raises the win and loss events and RoundEnd (the
// fighters do) -> the screens reset the round again. IsGameStarted stays true from the begin until
// the next reset, so touches in between begin nothing.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/core/brio_base.h"

namespace engine {
class ClipPlayer;
class CameraRig;
}  // namespace engine

namespace game {

class FighterController;

class GameLoop : public BrioBase {
 public:
  // The priority that makes the knock-out camera live; 0 gives the view back to the fight camera.
  static constexpr int kLivePriority = 2147483647;

  // Set in the scene.
  engine::Handle<engine::CameraRig> playerCam;
  engine::Handle<engine::CameraRig> deadCam;
  engine::Handle<engine::ClipPlayer> entryAnim;  // optional

  static inline bool IsGameStarted = false;
  bool roundResetPlayerReadyInvoke = false;

  // Raises RoundRestart (on a level restart) and then RoundReset, both with the cached level.
  static void ResetRound(bool levelRestart);
  void PlayerSetReady();

  // Handlers.
  void RoundBegin(int);
  void RoundReset(int);
  void CameraShake(int hitStep);
  void EffectShake(int);
  void PlayerLostDeadCam(int);
  void OpponentLostDeadCam(int);
  // Called by the scene's own animations, not by code.
  void PlayerTurn(int);
  // Hands the view back from the knock-out camera; also called by the scene's animations.
  void SetCam();

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;

  // Test fixtures: forget the static round state.
  static void ResetStatics() { IsGameStarted = false; }

 private:
  engine::Routine ReadyRoutine(float seconds);
  engine::Routine EffectShakeRoutine();
  void TurnDeadCamOnto(FighterController& fighter);
  void SetShakeTrigger(engine::CameraRig* cam, const char* trigger);
};

}  // namespace game
