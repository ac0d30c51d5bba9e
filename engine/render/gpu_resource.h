// Ids for what a backend keeps on the GPU (meshes, textures): one id space, handed out as things are
// made, and a queue of the ids whose things are gone so the backend can free their buffers. Ids are
// only queued while a backend listens, so a headless run collects nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

uint32_t NewGpuResourceId();
void ReleaseGpuResourceId(uint32_t id);

void SetGpuReleaseListening(bool listening);
// Appends the ids released since the last call and forgets them.
void TakeReleasedGpuResourceIds(std::vector<uint32_t>& out);

}  // namespace engine
