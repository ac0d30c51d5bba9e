// Opponent placement. An arena may hold the opponents of its stage in advance: figures that stroll
// along paths in the background until their level comes, then become the fighting opponent and walk
// up to the player. Each carries an OpponentPlacer, registered under its slot (the level's place in
// its four-level stage, (level - 1) mod 4) in WaitingOpponentList, which the level selector asks
// before it creates an opponent from its template. While waiting the figure is no fighter: the
// placer keeps the fighter settings and takes the fighter components off, and gives them back when
// the figure is activated.
//
// Also the two placement helpers the fighters use: the ground point under a position and the stand
// in front of the player where an opponent takes its place.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"
#include "game/core/brio_base.h"

namespace engine {
class Animator;
class AudioClip;
class GameObject;
}  // namespace engine

namespace game {

class OpponentPlacer : public BrioBase {
 public:
  // The waiting figures by slot; the first figure registered for a slot owns it.
  static inline std::map<int, engine::Handle<OpponentPlacer>> WaitingOpponentList;

  // Set in the scene.
  int overrideIndex = 0;
  std::vector<engine::Handle<engine::GameObject>> wayPoints;
  float pathMoveSpeed = 1.0f;
  engine::PathType pathType = engine::PathType::CatmullRom;

  // Taken when created.
  std::vector<engine::Vec3> path;
  engine::Vec3 iconOffset{0.0f};
  engine::Vec3 iconAngles{0.0f};
  float screenX = 0.3f;
  float cameraDistance = 6.0f;
  float cameraAngle = 120.0f;
  bool isNotHumanoid = false;
  int allowedComboCount = 0;
  bool useDefaultSoundSet = false;
  std::vector<std::shared_ptr<const engine::AudioClip>> punchAndKickSounds;
  bool disabled = false;  // the figure has become the opponent

  // Turns the waiting figure into the current opponent and walks it to its stand.
  void Activate(bool isBoss);
  // On PlayerWin: the figure of the level's slot comes closer to watch.
  void GetCloser(int);
  // Starts (or restarts) the stroll after `val` extra seconds.
  void PathStart(int val);

  // The ground point under `source`: a ray from 5 above it, straight down, at most 10 long, against
  // the layers "Default" and "Environment"; `source` unchanged when nothing is hit.
  static engine::Vec3 GetCorrectedTarget(const engine::Vec3& source);
  // The opponent's stand: 1.5 along the arena's path past the point nearest the player (or 1.1
  // behind the player against the world's forward axis when the arena has no path), on the ground.
  static engine::Vec3 GetClosePointToPlayer();

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void LeaveList();
  void TurnTowards(const engine::Vec3& direction, float dt);

  engine::Animator* animator_ = nullptr;
  engine::Vec3 prevPosition_{0.0f};
  double sleepTime_ = 0.0;
  engine::Tween moveTween_;
  bool bodyWasKinematic_ = false;
  void SetPhysical(bool on);  // its body and collider in the simulation or out of it
  int animatorInterval_ = 1;  // the animator's own, given back when the figure is called in
  static constexpr int kWaitingFrameInterval = 2;
};

}  // namespace game
