// Cameras: matrices, screen conversions and registration with the render system.
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/ui/screen.h"

namespace engine {
namespace {
// Turns the fields and the transform into a target, a pixel rectangle and matrices, and converts
// points between world, viewport and screen with them. Target, view and projection are kept and
// worked out again on reading once their inputs differ. A new view or projection raises
// matrixStamp_, which makes the next reader rebuild their product. The const readers write these
// kept values, so they are not for use from several threads at once.
const Registration<Camera> kCamera("Camera", [](auto& t) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("orthographic", &Camera::orthographic);
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("clearFlags", &Camera::clearFlags);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("cullingMask", &Camera::cullingMask);
  t.Field("depth", &Camera::depth);
  t.Field("rect", &Camera::rect);
  t.Field("targetTexture", &Camera::targetTexture);
  t.Field("targetTextureSize", &Camera::targetTextureSize);
  t.Field("refreshInterval", &Camera::refreshInterval);
  t.Field("refreshPhase", &Camera::refreshPhase);
});
}  // namespace

Camera* Camera::Main(World& world) {
  if (RenderSystem* r = world.FindSystem<RenderSystem>()) return r->MainCamera();
  return nullptr;
}

Camera* Camera::Main() {
  World* w = World::CurrentOrNull();
  return w ? Main(*w) : nullptr;
}

void Camera::OnEnable() { world().GetSystem<RenderSystem>().Register(*this); }

void Camera::OnDisable() {
  if (RenderSystem* r = world().FindSystem<RenderSystem>()) r->Unregister(*this);
}

bool Camera::DrawsOnFrame(uint64_t frameCount) const {
  // Target() has to run before targetDrawn_ is read, because it clears that flag when the texture
  // name has changed.
  if (refreshInterval <= 1 || !Target() || !targetDrawn_) return true;
  const uint64_t n = uint64_t(refreshInterval);
  // With an interval of 3 and a last drawing on frame 10, frame 13 draws whatever the phase.
  if (drawnFrame_ + n <= frameCount) return true;  // what the target shows is too old, or was never drawn
  // The double remainder folds a negative phase into range: phase -1 with interval 3 becomes 2, so
  // frames 2, 5 and 8 match.
  return frameCount % n == uint64_t(((refreshPhase % refreshInterval) + refreshInterval) % refreshInterval);
}

const TextureRef& Camera::Target() const {
  // Only the name's version is compared, so a new targetTextureSize is read when the name next
  // changes.
  if (targetVersion_ != targetTexture.Version()) {
    targetVersion_ = targetTexture.Version();
    targetDrawn_ = false;
    target_ = targetTexture.empty()
                  ? nullptr
                  : NamedRenderTarget(targetTexture.str(), int(targetTextureSize.x), int(targetTextureSize.y));
  }
  return target_;
}

void Camera::TargetRect(int& x, int& y, int& w, int& h) const {
  int tw = 1, th = 1;
  if (const TextureRef& t = Target()) {
    tw = t->Width();
    th = t->Height();
  } else {
    const Screen& screen = world().GetSystem<Screen>();
    tw = screen.Width();
    th = screen.Height();
  }
  const Vec4 c = glm::clamp(rect, Vec4(0.0f), Vec4(1.0f));
  x = int(c.x * float(tw) + 0.5f);
  y = int(c.y * float(th) + 0.5f);
  // At least one pixel, so Aspect and the conversions never divide by zero. Adding 0.5 rounds to
  // the nearest pixel: half of 1281 is 640.5 and becomes 641.
  w = std::max(1, int(c.z * float(tw) + 0.5f));
  h = std::max(1, int(c.w * float(th) + 0.5f));
}

int Camera::PixelWidth() const {
  int x, y, w, h;
  TargetRect(x, y, w, h);
  return w;
}

int Camera::PixelHeight() const {
  int x, y, w, h;
  TargetRect(x, y, w, h);
  return h;
}

float Camera::Aspect() const {
  int x, y, w, h;
  TargetRect(x, y, w, h);
  return float(w) / float(h);
}

Mat4 Camera::ViewMatrix() const { return KeptView(); }

const Mat4& Camera::KeptView() const {
  // The camera's pose without scale: view space has +X right, +Y up, +Z forward.
  const Transform& t = transform();
  // The result is dropped; the call comes first so that the version read next belongs to the
  // present pose. A stale one would keep the old view.
  t.LocalToWorld();
  if (viewVersion_ != t.WorldVersion()) {
    const Mat4 pose = glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    view_ = glm::inverse(pose);
    viewVersion_ = t.WorldVersion();
    ++matrixStamp_;
  }
  return view_;
}

Mat4 Camera::ProjectionMatrix() const { return KeptProjection(Aspect()); }

const Mat4& Camera::KeptProjection(float aspectNow) const {
  const ProjectionInputs in{fieldOfView,      nearClipPlane, farClipPlane,
                            orthographicSize, aspectNow,     orthographic ? 1u : 0u};
  if (projectionValid_ && in == projectionInputs_) return projection_;
  const float aspect = in.aspect;
  // Keeps the near plane above zero and the far plane beyond it, since the projection divides by
  // their distance. Both fields at 0 give 0.0001 and 0.0011.
  const float n = std::max(nearClipPlane, 1e-4f);
  const float f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    const float h = orthographicSize, w = orthographicSize * aspect;
    projection_ = glm::orthoLH_NO(-w, w, -h, h, n, f);
  } else {
    // The clamp keeps away from 0 and 180 degrees, where the tangent of the half angle is zero or
    // unbounded.
    projection_ = glm::perspectiveLH_NO(glm::radians(glm::clamp(fieldOfView, 1.0f, 179.0f)), aspect, n, f);
  }
  projectionInputs_ = in;
  projectionValid_ = true;
  ++matrixStamp_;
  return projection_;
}

Mat4 Camera::ViewProjectionMatrix() const { return KeptViewProjection(); }

const Mat4& Camera::KeptViewProjection() const { return KeptViewProjection(Aspect()); }

const Mat4& Camera::KeptViewProjection(float aspect) const {
  // This must come before the stamps are compared, or a moved camera would get the old product.
  // The product is kept for one aspect only, the last one asked for.
  KeptView();  // each brought up to date, stamping a change
  KeptProjection(aspect);
  if (!viewProjectionValid_ || viewProjectionStamp_ != matrixStamp_) {
    viewProjection_ = projection_ * view_;
    viewProjectionStamp_ = matrixStamp_;
    viewProjectionValid_ = true;
  }
  return viewProjection_;
}

Vec3 Camera::ViewportPointWith(const Mat4& viewProjection, const Vec3& world) const {
  const Vec4 clip = viewProjection * Vec4(world, 1.0f);  // view_ is up to date after KeptViewProjection
  const Vec3 view = Vec3(view_ * Vec4(world, 1.0f));
  // In perspective, clip.w is the distance in front of the camera, so this guards points in the
  // camera's own plane. Behind the camera it is negative and mirrors x and y, so callers need to
  // check that z is positive.
  const float w = std::abs(clip.w) > 1e-8f ? clip.w : 1e-8f;
  // Maps -1..1 to 0..1, so the centre lands on 0.5. The z returned is view space metres, not
  // projected depth.
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const { return ViewportPointWith(KeptViewProjection(), world); }

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  // One look at the target's rectangle serves both the projection's aspect and the pixel mapping.
  int x, y, w, h;
  TargetRect(x, y, w, h);
  const Vec3 v = ViewportPointWith(KeptViewProjection(float(w) / float(h)), world);
  return {float(x) + v.x * float(w), float(y) + v.y * float(h), v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Ray r = ScreenPointToRay(Vec2(screen.x, screen.y));
  // z is measured from the camera along its forward axis, not along the ray.
  const float along = glm::dot(r.direction, transform().Forward());
  // An orthographic ray starts on the near plane, so its origin is moved back into the camera's
  // plane for z to count from there. Perspective rays all pass through the camera's position.
  const Vec3 eye = orthographic ? r.origin - transform().Forward() * nearClipPlane : transform().Position();
  // A ray 60 degrees off the forward axis has along 0.5, so a z of 10 lies 20 metres down the ray.
  return eye + r.direction * (std::abs(along) > 1e-6f ? screen.z / along : screen.z);
}

Ray Camera::ScreenPointToRay(const Vec2& pixels) const {
  int x, y, w, h;
  TargetRect(x, y, w, h);
  // Pixels become -1..1 across the rectangle: with x at 0 and a width of 800, pixel 400 gives 0.
  const Vec2 ndc((pixels.x - float(x)) / float(w) * 2.0f - 1.0f, (pixels.y - float(y)) / float(h) * 2.0f - 1.0f);
  const Mat4 inv = glm::inverse(ViewProjectionMatrix());
  // The same pixel is taken back to the world at depth -1, the near plane, and at depth 1, the far
  // plane. The ray runs from the first to the second, so its origin is on the near plane, not at
  // the camera.
  Vec4 a = inv * Vec4(ndc, -1.0f, 1.0f);
  Vec4 b = inv * Vec4(ndc, 1.0f, 1.0f);
  // The inverse of a perspective matrix leaves w different from 1, and the points are in world
  // space only after this division.
  a /= a.w;
  b /= b.w;
  Ray ray;
  ray.origin = Vec3(a);
  ray.direction = glm::normalize(Vec3(b) - Vec3(a));
  return ray;
}

}  // namespace engine
