// The camera brain sits on the object of the real camera. After every frame's late updates
// (the AfterLateUpdate phase) it picks the live rig, the enabled rig with the highest priority (on a
// tie, the one enabled most recently), and writes the pose that rig asks for into its own object's
// transform. When the live rig changes it blends: position and rotation move from where the camera
// was (or from the outgoing rig, while it is still enabled) to the new rig over `blendSeconds` along
// `blendEase`; a blend interrupted by another change starts again from where the camera stands.
// The lens (vertical field of view and aspect) comes from a Camera component on the same object
// when there is one, else from the brain's own fields. With no enabled rig the camera stays put.
#pragma once

#include <vector>

#include "engine/camera_rig/camera_rig.h"
#include "engine/core/component.h"
#include "engine/core/system.h"

namespace engine {

enum class BlendEase { Cut = 0, Linear = 1, EaseIn = 2, EaseOut = 3, EaseInOut = 4 };
float ApplyEase(BlendEase ease, float t);

class CameraBrain : public Component {
 public:
  float blendSeconds = 0.5f;
  BlendEase blendEase = BlendEase::EaseInOut;
  bool ignoreTimeScale = false;  // blend and damp in real time (through slow motion and freezes)
  float fieldOfView = 60.0f;     // without a Camera component on the object
  float aspect = 9.0f / 16.0f;

  CameraRig* LiveRig() const { return live_.Get(); }
  bool IsBlending() const { return blending_; }
  Lens CurrentLens() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CameraRigSystem;
  void Step(CameraRig* best, float dt);

  Handle<CameraRig> live_;
  Handle<CameraRig> from_;
  CameraPose fromPose_;
  bool blending_ = false;
  bool shown_ = false;  // a rig has posed the camera since the brain was enabled
  float elapsed_ = 0.0f;
};

// Keeps the enabled rigs and brains and updates them once per frame.
class CameraRigSystem final : public System {
 public:
  CameraRigSystem();
  void AfterLateUpdate(World& world) override;
  // The rig a brain would make live now.
  CameraRig* Best() const;

 private:
  friend class CameraRig;
  friend class CameraBrain;
  void Add(CameraRig& rig);
  void Remove(CameraRig& rig);
  std::vector<CameraRig*> rigs_;
  std::vector<CameraBrain*> brains_;
  uint64_t nextOrder_ = 1;
};

}  // namespace engine
