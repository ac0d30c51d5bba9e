// The GPU resource id counter and the release queue.
#include "engine/render/gpu_resource.h"

namespace engine {
namespace {
// Hands out ids counting up from 1 and, while listening is on, queues the released ones until they
// are taken.
uint32_t gNextId = 1;
bool gListening = false;
std::vector<uint32_t>& Released() {
  static std::vector<uint32_t> ids;
  return ids;
}
}  // namespace

uint32_t NewGpuResourceId() { return gNextId++; }

void ReleaseGpuResourceId(uint32_t id) {
  if (gListening) Released().push_back(id);
}

void SetGpuReleaseListening(bool listening) {
  gListening = listening;
  // Dropping what is queued keeps old ids from reaching a later listener.
  if (!listening) Released().clear();
}

void TakeReleasedGpuResourceIds(std::vector<uint32_t>& out) {
  out.insert(out.end(), Released().begin(), Released().end());
  Released().clear();
}

}  // namespace engine
