// The device code's calls into the GPU mesh buffers: the device-loss list's walkers and the
// renderer's four internal buffers.
#include "lib3d/render/mesh_buffers.h"

#include "lib3d/render/renderer.h"
#include "lib3d/render/vertex_buffer.h"

void LoseMeshBufferEffects(d3d8::IDirect3DDevice8* device) { GpuBufferList::LoseEffects(device); }

void ResetMeshBufferEffects(d3d8::IDirect3DDevice8* device) { GpuBufferList::ResetEffects(device); }

void ReleaseMeshBufferDeviceObjects(d3d8::IDirect3DDevice8* device) { GpuBufferList::ReleaseDeviceBuffers(device); }

void RestoreMeshBufferDeviceObjects(d3d8::IDirect3DDevice8* device) { GpuBufferList::RestoreDeviceBuffers(device); }

// Every entry of the device leaves the list, not only the first, so that no listed buffer keeps a
// device that is about to go (a later device may even be made at the same address).
void ReleaseAllMeshBufferDeviceObjects(d3d8::IDirect3DDevice8* device) {
  if (!device) return;
  GpuBufferList::ReleaseDeviceBuffers(device);
  for (int32_t before = GpuBufferList::Count() + 1; GpuBufferList::Count() < before;) {
    before = GpuBufferList::Count();
    GpuBufferList::RemoveByDevice(device);
  }
}

void CreateInternalMeshBuffers(CRenderer& renderer, const uint32_t flags[4], const int order[4], int room) {
  for (int k = 0; k < 4; ++k) {
    CVertexBuffer& buffer = renderer.internalBuffers[order[k]];
    buffer.flags = flags[order[k]];
    buffer.SetRenderer(&renderer);
    buffer.Create(room, room);
  }
}

void ReleaseInternalMeshBuffers(CRenderer& renderer) {
  for (CVertexBuffer& buffer : renderer.internalBuffers) buffer.ReleaseDeviceObjects();
}
