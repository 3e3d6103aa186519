// A renderer over a device of the recording backend, for the GPU buffer, upload and drawing
// tests: every device call is logged, buffers keep their bytes, nothing is drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib3d/render/renderer.h"
#include "lib3d/render/vertex_buffer.h"
#include "platform/gfx/backend.h"
#include "platform/gfx/d3d8.h"
#include "tests/gfx/windowed_parameters.h"

class RecordingDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d8::UseRecordingBackend(&log);
    d3d = d3d8::Direct3DCreate8(d3d8::D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    params = gfxtest::WindowedParameters(64, 64);
    ASSERT_EQ(d3d->CreateDevice(0, d3d8::D3DDEVTYPE_HAL, nullptr, d3d8::D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                &dev),
              d3d8::D3D_OK);
    renderer.device = dev;
    renderer.currentTarget = kTargetScreen;
    log.Clear();
  }

  void TearDown() override {
    g_hardwareVertexProcessing = false;
    renderer.device = nullptr;
    if (dev) { EXPECT_EQ(dev->Release(), 0u); }
    if (d3d) { EXPECT_EQ(d3d->Release(), 0u); }
    EXPECT_EQ(d3d8::LiveObjectCount(), 0);
    d3d8::UseOpenGLBackend();
  }

  // The bytes of a buffer's vertex i, read back through a lock.
  static std::vector<uint8_t> VertexBytes(CVertexBuffer& b, int i) {
    d3d8::BYTE* p = nullptr;
    EXPECT_EQ(b.vertexBuffer->Lock(0, 0, &p, 0), d3d8::D3D_OK);
    std::vector<uint8_t> bytes(p + i * b.stride, p + (i + 1) * b.stride);
    b.vertexBuffer->Unlock();
    return bytes;
  }

  static std::vector<uint16_t> Indices(CVertexBuffer& b) {
    d3d8::BYTE* p = nullptr;
    EXPECT_EQ(b.indexBuffer->Lock(0, 0, &p, 0), d3d8::D3D_OK);
    std::vector<uint16_t> out(b.indexCount);
    std::memcpy(out.data(), p, 2 * out.size());
    b.indexBuffer->Unlock();
    return out;
  }

  static float FloatAt(const std::vector<uint8_t>& bytes, int offset) {
    float f;
    std::memcpy(&f, &bytes[offset], 4);
    return f;
  }

  static uint32_t WordAt(const std::vector<uint8_t>& bytes, int offset) {
    uint32_t w;
    std::memcpy(&w, &bytes[offset], 4);
    return w;
  }

  static void Free(CVertexBuffer*& b) {
    if (!b) return;
    b->Release();
    delete b;
    b = nullptr;
  }

  d3d8::RecordingLog log;
  d3d8::IDirect3D8* d3d = nullptr;
  d3d8::IDirect3DDevice8* dev = nullptr;
  d3d8::D3DPRESENT_PARAMETERS params{};
  CRenderer renderer;
};
