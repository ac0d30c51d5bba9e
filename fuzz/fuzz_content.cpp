// libFuzzer target: the content builder, from bytes to staged objects. Any bytes go in as a scene file
// and as a template file, against the game's own component types and its content folder (templates
// named by the input are looked up there); each must be built or refused in one line, never crash.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/builder.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/core/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::World* world = [] {
    engine::Log::SetStderr(false);
    return new engine::World(engine::WorldOptions{BRIO_CONTENT_DIR, 1});
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc;
  std::string error;
  if (!engine::ParseJsonText(text, doc, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (const bool scene : {true, false}) {
    engine::BuildResult built =
        scene ? engine::BuildScene(*world, doc, "fuzz.json") : engine::BuildTemplate(*world, doc, "fuzz.json");
    if (built.ok == !built.error.empty()) __builtin_trap();
    if (!built.ok && !built.objects.empty()) __builtin_trap();
  }
  return 0;
}
