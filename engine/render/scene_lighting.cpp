// Scene lighting from data.
#include "engine/render/scene_lighting.h"

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {
// Makes the lighting fields loadable from data under their own names and, when applied, writes the
// whole set over the world's render settings, which each camera pass reads as it is built.
const Registration<SceneLighting> kSceneLighting("SceneLighting", [](auto& t) {
  t.Field("ambientSkyColor", &SceneLighting::ambientSkyColor);
  t.Field("ambientEquatorColor", &SceneLighting::ambientEquatorColor);
  t.Field("ambientGroundColor", &SceneLighting::ambientGroundColor);
  t.Field("ambientIntensity", &SceneLighting::ambientIntensity);
  t.Field("fog", &SceneLighting::fog);
  t.Field("fogMode", &SceneLighting::fogMode);
  t.Field("fogColor", &SceneLighting::fogColor);
  t.Field("fogStartDistance", &SceneLighting::fogStartDistance);
  t.Field("fogEndDistance", &SceneLighting::fogEndDistance);
  t.Field("fogDensity", &SceneLighting::fogDensity);
  t.Field("skyTopColor", &SceneLighting::skyTopColor);
  t.Field("skyHorizonColor", &SceneLighting::skyHorizonColor);
  t.Field("skyBottomColor", &SceneLighting::skyBottomColor);
});
}  // namespace

// The cast picks out the RenderSettings base, so one assignment replaces every setting, including
// changes effects made since the last call.
void SceneLighting::Apply() { RenderSettingsOf(world()) = static_cast<const RenderSettings&>(*this); }

}  // namespace engine
