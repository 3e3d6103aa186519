// The device code's calls into the GPU mesh buffers. Until the buffers exist in this engine there
// is no buffer made on any device, so there is nothing to lose, restore or release.
#include "lib3d/render/mesh_buffers.h"

void LoseMeshBufferEffects(d3d8::IDirect3DDevice8*) {}
void ResetMeshBufferEffects(d3d8::IDirect3DDevice8*) {}
void ReleaseMeshBufferDeviceObjects(d3d8::IDirect3DDevice8*) {}
void RestoreMeshBufferDeviceObjects(d3d8::IDirect3DDevice8*) {}
void ReleaseAllMeshBufferDeviceObjects(d3d8::IDirect3DDevice8*) {}
void CreateInternalMeshBuffers(CRenderer&, const uint32_t*, const int*, int) {}
void ReleaseInternalMeshBuffers(CRenderer&) {}
