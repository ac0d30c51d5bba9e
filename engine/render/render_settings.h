// The scene's light that is not a lamp: the ambient gradient (sky, equator and ground colours times
// an intensity), fog and the sky gradient cameras clear to. One set per world, held by the render
// system; a `SceneLighting` component in each arena sets it when the scene starts, and effects may
// change it from frame to frame (a flash on a strong hit).
#pragma once

#include "engine/core/math.h"

namespace engine {

enum class FogMode : int { Linear = 0, Exponential = 1, ExponentialSquared = 2 };

struct RenderSettings {
  // Ambient light by the direction a surface faces: up takes the sky colour, sideways the equator,
  // down the ground; in between they blend.
  Color ambientSkyColor{0.62f, 0.70f, 0.85f, 1.0f};
  Color ambientEquatorColor{0.45f, 0.45f, 0.48f, 1.0f};
  Color ambientGroundColor{0.25f, 0.22f, 0.20f, 1.0f};
  float ambientIntensity = 1.0f;

  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.75f, 0.80f, 0.88f, 1.0f};
  float fogStartDistance = 15.0f;  // metres from the camera (linear)
  float fogEndDistance = 60.0f;
  float fogDensity = 0.02f;  // per metre (exponential)

  // The gradient a camera clearing to the sky shows, by the elevation of the view direction.
  Color skyTopColor{0.30f, 0.50f, 0.85f, 1.0f};
  Color skyHorizonColor{0.78f, 0.86f, 0.95f, 1.0f};
  Color skyBottomColor{0.55f, 0.55f, 0.58f, 1.0f};
};

}  // namespace engine
