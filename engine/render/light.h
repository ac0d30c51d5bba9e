// The sun of a scene: a directional light shining along its object's +Z. The render system uses
// the brightest enabled one; with none, surfaces get only the ambient light.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Light : public Component {
 public:
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;

  Vec3 Direction() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  int slot_ = -1;
};

}  // namespace engine
