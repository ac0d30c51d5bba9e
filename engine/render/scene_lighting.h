// An arena's lighting set in data: when enabled (as its scene starts) it copies its values into the
// world's render settings, which effects may then change frame by frame.
//
//   { "type": "SceneLighting", "ambientSkyColor": "#a0b8e0", "fog": true, "fogColor": "#c8d4e8", ... }
#pragma once

#include "engine/core/component.h"
#include "engine/render/render_settings.h"

namespace engine {

// The fields are RenderSettings' own, under the same names.
class SceneLighting : public Component, public RenderSettings {
 public:
  // Copies the values into the render settings again.
  void Apply();

  void OnEnable() override { Apply(); }
};

}  // namespace engine
