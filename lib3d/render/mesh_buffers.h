// What the device code asks of the GPU mesh buffers: every buffer made on a device gives up its
// effect's device state and its device buffers around a reset and at release, and the renderer's
// four internal buffers are made and released with the device.
#pragma once

#include <cstdint>

#include "platform/gfx/d3d8.h"

class CRenderer;

void LoseMeshBufferEffects(d3d8::IDirect3DDevice8* device);
void ResetMeshBufferEffects(d3d8::IDirect3DDevice8* device);
void ReleaseMeshBufferDeviceObjects(d3d8::IDirect3DDevice8* device);
void RestoreMeshBufferDeviceObjects(d3d8::IDirect3DDevice8* device);
// Release at the end: every buffer of the device, its effect included, lets go of the device.
void ReleaseAllMeshBufferDeviceObjects(d3d8::IDirect3DDevice8* device);

// The internal buffers get the flag words and are created with room for the given vertices and
// indices each, in the given order of their indexes.
void CreateInternalMeshBuffers(CRenderer& renderer, const uint32_t flags[4], const int order[4], int room);
void ReleaseInternalMeshBuffers(CRenderer& renderer);
