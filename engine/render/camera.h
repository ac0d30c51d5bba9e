// Cameras: a perspective (or orthographic) view from the object's transform, looking along its +Z.
// Each frame the render system takes the enabled cameras from the lowest `depth` up; for each it
// calls OnCameraPreDraw(camera) on every enabled component of the camera's object, gathers what the
// camera sees (renderers on the layers of its culling mask), then calls OnCameraPostDraw(camera).
// What a component changes in OnCameraPreDraw (the fog switch, a material) holds for that camera's
// pass only if it is restored in OnCameraPostDraw.
//
// Screen points are pixels of the camera's target from its bottom-left corner, Y up; the game view
// is the target unless `targetTexture` names a render target.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/versioned_string.h"
#include "engine/render/render_frame.h"

namespace engine {

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.1f;
  float farClipPlane = 300.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in metres
  CameraClear clearFlags = CameraClear::Sky;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  LayerMaskField cullingMask{Layers::kEverything};
  float depth = 0.0f;                 // lower draws first
  Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // viewport: x, y, width, height as fractions of the target
  // Draws into the named render target instead of the game view (an image can show it); looked up
  // once per change of the name.
  VersionedString targetTexture;
  Vec2 targetTextureSize{256.0f, 256.0f};
  // A camera drawing into a render target may draw only on every `refreshInterval`-th frame, the
  // frames whose count leaves `refreshPhase` over (the target keeps its last picture in between, and
  // the camera's draw moments do not run): a HUD portrait at half the frame rate. It skips a frame
  // only while a backend has drawn one of its passes into its current target within the last
  // `refreshInterval` frames (RenderSystem::MarkDrawn), so a picture taken after frames that were
  // built but not drawn still shows every target filled. Cameras of the game view draw every frame.
  int refreshInterval = 1;
  int refreshPhase = 0;
  // Whether the camera draws on the frame of this count.
  bool DrawsOnFrame(uint64_t frameCount) const;

  // The enabled camera tagged "MainCamera" (the first one enabled), else null.
  static Camera* Main(World& world);
  static Camera* Main();

  LayerMask CullingMask() const { return cullingMask.value; }
  void SetCullingMask(LayerMask mask) { cullingMask.value = mask; }

  // The camera's target (null: the game view) and the pixel rectangle it draws into there.
  const TextureRef& Target() const;
  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;
  // ProjectionMatrix() * ViewMatrix(), kept while neither changes.
  Mat4 ViewProjectionMatrix() const;
  // x, y in pixels; z the distance in front of the camera in metres.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // Viewport points: x, y from 0 to 1 over the camera's rectangle.
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Ray ScreenPointToRay(const Vec2& pixels) const;
  // The world point at a screen position and a distance z in front of the camera.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  void TargetRect(int& x, int& y, int& w, int& h) const;
  int slot_ = -1;  // index in the render system's list
  uint64_t enableOrder_ = 0;
  // What was worked out from the fields and the pose, with what it was worked out from: the
  // target by the name's version, the view by the transform's world version, the projection by
  // its inputs.
  struct ProjectionInputs {
    float fieldOfView, nearClipPlane, farClipPlane, orthographicSize, aspect;
    uint32_t orthographic;
    bool operator==(const ProjectionInputs&) const = default;
  };
  mutable TextureRef target_;
  mutable uint32_t targetVersion_ = 0;
  // The frame of its last pass, and of its last pass a backend drew into the current target.
  uint64_t passFrame_ = 0, drawnFrame_ = 0;
  bool hasPass_ = false;
  mutable bool targetDrawn_ = false;
  mutable Mat4 view_{1.0f};
  mutable uint32_t viewVersion_ = 0;
  mutable Mat4 projection_{1.0f};
  mutable ProjectionInputs projectionInputs_{};
  mutable bool projectionValid_ = false;
  // Counts the view's and the projection's recomputations: their product (what a point is projected
  // with) is kept until either is worked out again.
  mutable uint32_t matrixStamp_ = 0;
  mutable uint32_t viewProjectionStamp_ = 0;
  mutable bool viewProjectionValid_ = false;
  mutable Mat4 viewProjection_{1.0f};
  const Mat4& KeptViewProjection() const;
  // The kept matrices, brought up to date; the projection for the aspect of the current target
  // rectangle, which a caller that has just read the rectangle passes in.
  const Mat4& KeptView() const;
  const Mat4& KeptProjection(float aspect) const;
  const Mat4& KeptViewProjection(float aspect) const;
  Vec3 ViewportPointWith(const Mat4& viewProjection, const Vec3& world) const;
};

}  // namespace engine
