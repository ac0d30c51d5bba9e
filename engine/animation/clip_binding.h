// A clip bound straight onto an object, without a state machine: each track's transform found once
// (bones through the object's animator's avatar if it has one, else by bone name; paths under the
// object), then any time of the clip written onto them. Used by the clip player and the timeline.
#pragma once

#include <memory>
#include <vector>

#include "engine/animation/clip.h"
#include "engine/core/handle.h"

namespace engine {

class GameObject;

class ClipBinding {
 public:
  void Bind(GameObject& root, std::shared_ptr<const AnimationClip> clip);
  const AnimationClip* Clip() const { return clip_.get(); }
  GameObject* Root() const { return root_.Get(); }
  // Writes the clip's keyed channels at a normalized time (wraps or holds by the clip's loop flag).
  void Apply(double normalizedTime);
  // Fires the events of a pass (see ForEachEventBetween) on the root object; false if it went away.
  bool FireEvents(double from, double to, bool includeStart);

 private:
  std::shared_ptr<const AnimationClip> clip_;
  Handle<GameObject> root_;
  std::vector<Handle<GameObject>> targets_;  // per track
  std::vector<Handle<Component>> values_;    // per property track
  std::vector<const AnimationEvent*> silent_;
};

}  // namespace engine
