// Binding clips straight onto objects.
#include "engine/animation/clip_binding.h"

#include "engine/animation/animated_property.h"
#include "engine/animation/animator.h"
#include "engine/animation/avatar.h"
#include "engine/core/object.h"

namespace engine {

// Ties a clip's tracks to live objects and replays any moment of it on them. Bind does the lookups
// once and stores handles at the same index as the clip's tracks and properties, so Apply and
// FireEvents can run each frame without searching by name. Bind has to come first: without a clip
// or a living root the other two do nothing.
void ClipBinding::Bind(GameObject& root, std::shared_ptr<const AnimationClip> clip) {
  clip_ = std::move(clip);
  root_ = Handle<GameObject>(&root);
  targets_.clear();
  values_.clear();
  silent_.clear();
  if (!clip_) return;
  const Animator* animator = root.GetComponent<Animator>();
  for (const auto& track : clip_->tracks) {
    Transform* t = nullptr;
    if (track.bone != HumanBone::None) {
      t = animator ? animator->GetBoneTransform(track.bone) : nullptr;
      // Reached without an animator, or when the animator has no transform for this bone.
      if (!t) t = FindBone(root.transform(), animator ? animator->GetAvatar().get() : nullptr, track.bone);
    } else {
      t = root.transform().Find(track.path);
    }
    // An unmatched track still gets an empty handle, so that targets_[i] keeps belonging to
    // tracks[i].
    targets_.push_back(t ? Handle<GameObject>(&t->gameObject()) : Handle<GameObject>());
  }
  for (const auto& track : clip_->properties) {
    Transform* t = root.transform().Find(track.path);
    values_.push_back(Handle<Component>(t ? track.property->ComponentOn(t->gameObject()) : nullptr));
  }
}

void ClipBinding::Apply(double normalizedTime) {
  if (!clip_ || !root_) return;
  const float time = clip_->ClipTime(normalizedTime);
  for (size_t i = 0; i < targets_.size(); ++i) {
    GameObject* o = targets_[i].Get();
    if (!o) continue;
    const TransformTrack& track = clip_->tracks[i];
    Transform& t = o->transform();
    // Starts from the current transform; the flags passed to WriteSlot name the channels that have
    // keys.
    SlotValue v{t.LocalRotation(), t.LocalPosition(), t.LocalScale()};
    track.Sample(time, v);
    WriteSlot(t, v, !track.rotation.empty(), !track.position.empty(), !track.scale.empty());
  }
  for (size_t i = 0; i < values_.size(); ++i)
    if (Component* c = values_[i].Get()) clip_->properties[i].property->set(*c, clip_->properties[i].Sample(time));
}

bool ClipBinding::FireEvents(double from, double to, bool includeStart) {
  if (!clip_ || !root_) return false;
  return ForEachEventBetween(*clip_, from, to, includeStart, [&](const AnimationEvent& e) {
    // Fetched anew for each event, since handling an earlier one may have destroyed the root.
    GameObject* root = root_.Get();
    if (!root) return false;
    SendClipEvent(*root, *clip_, e, silent_);
    return bool(root_);
  });
}

}  // namespace engine
