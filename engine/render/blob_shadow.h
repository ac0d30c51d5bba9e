// The soft round shadow under a fighter: a dark ellipse on the ground straight below the object it
// follows (its own object when none is set), fading as that object rises above `restHeight`.
// The game points it at the player's head bone once the player exists.
//
//   { "type": "BlobShadow", "radius": 0.5, "opacity": 0.5, "groundHeight": 0 }
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/render_frame.h"

namespace engine {

class BlobShadow : public Component {
 public:
  Handle<GameObject> followed;  // null: this object
  Vec2 radius{0.45f, 0.45f};    // along world X and Z, metres
  float opacity = 0.45f;
  float groundHeight = 0.0f;  // world Y of the ground it lies on
  // The followed point's usual height above the ground (a head bone stands high); above it by
  // `fadeHeight` metres the shadow has shrunk and faded away.
  float restHeight = 0.0f;
  float fadeHeight = 3.0f;

  void SetFollowed(GameObject* object) { followed = Handle<GameObject>(object); }
  GameObject* Followed() const;
  // The ellipse it casts now; false when there is nothing to draw.
  bool Cast(ShadowItem& out) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  int slot_ = -1;
};

}  // namespace engine
