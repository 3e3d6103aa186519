// A backend without pixels for the recording device.
#include "platform/gfx/null_backend.h"

#include <vector>

#include "platform/gfx/resources.h"

namespace d3d8 {
namespace {

// Stands in for a real renderer by keeping one D3DCOLOR per back-buffer pixel: Clear writes them,
// ReadBackBuffer returns them and draws leave no trace. Open must come first, since it sizes the
// pixel store.
class NullBackend final : public RenderBackend {
 public:
  bool Open(UINT width, UINT height, bool stencil, std::string* error) override {
    width_ = width;
    height_ = height;
    // Reopening discards the old contents and starts from zero. The cast makes the product size_t,
    // so large sizes do not wrap in 32 bits.
    pixels_.assign(size_t(width) * height, 0);
    drawingToBackBuffer_ = true;
    return true;
  }
  bool SupportsRenderTargets() const override { return true; }
  void SetRenderTarget(SurfaceObject* colour, SurfaceObject*, bool) override {
    drawingToBackBuffer_ = colour->kind() == SurfaceObject::Kind::BackBuffer;
  }
  // Only the back buffer keeps pixels: a clear of a render-target texture leaves it alone.
  void Clear(const DeviceState& state, DWORD flags, D3DCOLOR colour, float z, DWORD stencil, const D3DRECT* rects,
             DWORD rectCount) override {
    // Depth and stencil are not stored, so a clear without D3DCLEAR_TARGET has nothing to do.
    if (!(flags & D3DCLEAR_TARGET) || !drawingToBackBuffer_) return;
    const D3DVIEWPORT8& v = state.viewport;
    // The cleared area is the viewport cut off at the buffer's edges.
    for (UINT y = v.Y; y < v.Y + v.Height && y < height_; ++y)
      for (UINT x = v.X; x < v.X + v.Width && x < width_; ++x) {
        // With no rectangles the whole viewport is cleared; otherwise a pixel must lie in at least
        // one. Right and bottom edges are exclusive: x1 = 0, x2 = 4 covers columns 0 to 3.
        bool inside = rectCount == 0;
        for (DWORD i = 0; i < rectCount && !inside; ++i)
          inside = LONG(x) >= rects[i].x1 && LONG(x) < rects[i].x2 && LONG(y) >= rects[i].y1 && LONG(y) < rects[i].y2;
        if (inside) pixels_[size_t(y) * width_ + x] = colour;
      }
  }
  void Draw(const DeviceState&, const DrawCall&) override {}
  void Present() override {}
  void ReadBackBuffer(uint8_t* bgra, UINT pitch) override {
    for (UINT y = 0; y < height_; ++y)
      for (UINT x = 0; x < width_; ++x) {
        DWORD c = pixels_[size_t(y) * width_ + x];
        // Rows are pitch bytes apart, which must be at least width * 4. The low byte goes first,
        // so 0xFF102030 is stored as 30, 20, 10, FF.
        uint8_t* p = bgra + size_t(y) * pitch + x * 4;
        p[0] = uint8_t(c);
        p[1] = uint8_t(c >> 8);
        p[2] = uint8_t(c >> 16);
        p[3] = uint8_t(c >> 24);
      }
  }
  void ForgetTexture(TextureObject*) override {}
  void ForgetSurface(SurfaceObject*) override {}
  void ForgetBuffer(BufferStore*) override {}
  void ForgetVertexShader(VertexShaderRecord*) override {}
  void ForgetPixelShader(PixelShaderRecord*) override {}

 private:
  UINT width_ = 0, height_ = 0;
  std::vector<DWORD> pixels_;
  bool drawingToBackBuffer_ = true;
};

}  // namespace

std::unique_ptr<RenderBackend> MakeNullBackend() { return std::make_unique<NullBackend>(); }

}  // namespace d3d8
