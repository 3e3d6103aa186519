// A frame shaped like the client's table at 1024×768 through the whole device layer on the
// headless GL context (llvmpipe without a GPU): a lit, textured 5,000-triangle table, 78
// card-sized boxes of 76 triangles drawn one by one, and 100 blended 2D quads; beside it a frame
// that only clears and presents, frames with one of the three parts each, and one with the 100
// quads given as a single draw (what merging such runs of draws could gain at most). Median wall-clock
// frame times, the median processor time of the calling thread (what the layer and GL's vertex
// stage and binning cost; llvmpipe's own threads rasterize) and of the whole process (the work,
// whatever the machine's load), first with llvmpipe's default thread count, then (in a child
// process, since the count is read at start-up) with one thread.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/backend.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/d3dx8_math.h"
#include "platform/gfx/gl_api.h"
#include "platform/gfx/headless_gl.h"
#include "tests/gfx/windowed_parameters.h"
#include "bench/bench_timing.h"

using namespace d3d8;

namespace {

constexpr UINT kWidth = 1024, kHeight = 768;

struct LitVertex {
  float x, y, z, nx, ny, nz, u, v;
};
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

IDirect3DTexture8* MakeTexture(IDirect3DDevice8* dev, UINT size, uint32_t seed) {
  IDirect3DTexture8* t = nullptr;
  dev->CreateTexture(size, size, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t);
  for (DWORD level = 0; level < t->GetLevelCount(); ++level) {
    D3DSURFACE_DESC d;
    t->GetLevelDesc(level, &d);
    D3DLOCKED_RECT lr;
    t->LockRect(level, &lr, nullptr, 0);
    for (UINT y = 0; y < d.Height; ++y)
      for (UINT x = 0; x < d.Width; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
            0xC0000000u | (((((x / 8) ^ (y / 8)) & 1) ? 0xE0E0E0u : 0x406080u) ^ seed);
    t->UnlockRect(level);
  }
  return t;
}

// A w × h grid of quads in the plane y = 0 (2·w·h triangles), normals up.
void MakeGrid(IDirect3DDevice8* dev, int w, int h, float size, IDirect3DVertexBuffer8** vb, IDirect3DIndexBuffer8** ib,
              UINT* vertices, UINT* triangles) {
  *vertices = UINT((w + 1) * (h + 1));
  *triangles = UINT(2 * w * h);
  dev->CreateVertexBuffer(*vertices * sizeof(LitVertex), D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED, vb);
  dev->CreateIndexBuffer(*triangles * 3 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, ib);
  BYTE* p;
  (*vb)->Lock(0, 0, &p, 0);
  LitVertex* v = reinterpret_cast<LitVertex*>(p);
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i)
      *v++ = {(float(i) / w - 0.5f) * size, 0, (float(j) / h - 0.5f) * size, 0, 1, 0, float(i) / w, float(j) / h};
  (*vb)->Unlock();
  (*ib)->Lock(0, 0, &p, D3DLOCK_NOSYSLOCK);
  uint16_t* idx = reinterpret_cast<uint16_t*>(p);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      uint16_t a = uint16_t(j * (w + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + w + 1), d = uint16_t(c + 1);
      *idx++ = a, *idx++ = c, *idx++ = b, *idx++ = b, *idx++ = c, *idx++ = d;
    }
  (*ib)->Unlock();
}

struct Scene {
  IDirect3DTexture8* tableTexture;
  IDirect3DTexture8* cardTexture;
  IDirect3DTexture8* quadTexture;
  IDirect3DVertexBuffer8 *tableVb, *boxVb;
  IDirect3DIndexBuffer8 *tableIb, *boxIb;
  UINT tableVertices, tableTriangles, boxVertices, boxTriangles;
};

void SetCamera(IDirect3DDevice8* dev) {
  D3DMATRIX view = {}, proj;
  // Looking down at the table from above and in front.
  const float e[3] = {0, 6, -8};
  float f[3] = {-e[0], -e[1], -e[2]};
  float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  for (float& c : f) c /= fl;
  float r[3] = {f[2], 0, -f[0]};
  float rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
  for (float& c : r) c /= rl;
  float u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
  for (int i = 0; i < 3; ++i) {
    view.m[i][0] = r[i];
    view.m[i][1] = u[i];
    view.m[i][2] = f[i];
  }
  view._41 = -(e[0] * r[0] + e[1] * r[1] + e[2] * r[2]);
  view._42 = -(e[0] * u[0] + e[1] * u[1] + e[2] * u[2]);
  view._43 = -(e[0] * f[0] + e[1] * f[1] + e[2] * f[2]);
  view._44 = 1;
  D3DXMatrixPerspectiveFovLH(&proj, 0.9f, float(kWidth) / kHeight, 0.5f, 100.0f);
  dev->SetTransform(D3DTS_VIEW, &view);
  dev->SetTransform(D3DTS_PROJECTION, &proj);
}

enum Parts { kTable = 1, kBoxes = 2, kQuads = 4, kAll = 7, kQuadsAsOneDraw = 8 };

void TableFrame(IDirect3DDevice8* dev, const Scene& s, int parts = kAll) {
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->BeginScene();
  SetCamera(dev);
  dev->SetRenderState(D3DRS_LIGHTING, TRUE);
  dev->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFF);
  dev->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  D3DMATERIAL8 m = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 20};
  dev->SetMaterial(&m);
  D3DLIGHT8 l = {};
  l.Type = D3DLIGHT_POINT;
  l.Diffuse = {1, 1, 1, 0};
  l.Specular = {1, 1, 1, 0};
  l.Position = {0, 5, 0};
  l.Range = 10000;
  l.Attenuation0 = 1;
  l.Attenuation1 = 0.001f;
  dev->SetLight(0, &l);
  dev->LightEnable(0, TRUE);
  for (DWORD st = 0; st < 2; ++st) {
    dev->SetTextureStageState(st, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    dev->SetTextureStageState(st, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    dev->SetTextureStageState(st, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  }
  dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  dev->SetVertexShader(0x112);

  D3DMATRIX world;
  D3DXMatrixIdentity(&world);
  dev->SetTransform(D3DTS_WORLD, &world);
  dev->SetTexture(0, s.tableTexture);
  dev->SetStreamSource(0, s.tableVb, sizeof(LitVertex));
  dev->SetIndices(s.tableIb, 0);
  if (parts & kTable) dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, s.tableVertices, 0, s.tableTriangles);

  dev->SetTexture(0, s.cardTexture);
  dev->SetStreamSource(0, s.boxVb, sizeof(LitVertex));
  dev->SetIndices(s.boxIb, 0);
  for (int i = 0; i < 78 && (parts & kBoxes); ++i) {
    D3DXMatrixIdentity(&world);
    world._41 = float(i % 13) * 0.7f - 4.2f;
    world._42 = 0.05f + 0.01f * float(i / 13);
    world._43 = float(i / 13) * 0.9f - 2.5f;
    dev->SetTransform(D3DTS_WORLD, &world);
    dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, s.boxVertices, 0, s.boxTriangles);
  }

  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  dev->SetTexture(0, s.quadTexture);
  dev->SetVertexShader(0x144);
  std::vector<ScreenVertex> list;  // the quads as one triangle list
  for (int i = 0; i < 100 && (parts & (kQuads | kQuadsAsOneDraw)); ++i) {
    float x = float(i % 10) * 100 + 8, y = float(i / 10) * 75 + 8;
    ScreenVertex q[4] = {{x, y, 0.01f, 1, 0xC0FFFFFF, 0, 0},
                         {x + 90, y, 0.01f, 1, 0xC0FFFFFF, 1, 0},
                         {x + 90, y + 40, 0.01f, 1, 0xC0FFFFFF, 1, 1},
                         {x, y + 40, 0.01f, 1, 0xC0FFFFFF, 0, 1}};
    if (parts & kQuads) dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(ScreenVertex));
    for (int k : {0, 1, 2, 0, 2, 3})
      if (parts & kQuadsAsOneDraw) list.push_back(q[k]);
  }
  if (!list.empty()) dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(list.size() / 3), list.data(), sizeof(ScreenVertex));
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  dev->EndScene();
  dev->Present(nullptr, nullptr, nullptr, nullptr);
  glFinish();
}

void ClearFrame(IDirect3DDevice8* dev) {
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->BeginScene();
  dev->EndScene();
  dev->Present(nullptr, nullptr, nullptr, nullptr);
  glFinish();
}

struct Times {
  double wallMs, cpuMs, processMs;  // medians
};

double ProcessCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + now.tv_nsec * 1e-9;
}

template <class Frame>
Times Measure(int frames, Frame frame) {
  std::vector<double> wall, cpu, process;
  for (int i = 0; i < frames; ++i) {
    auto a = std::chrono::steady_clock::now();
    double c = CpuSeconds(), p = ProcessCpuSeconds();
    frame();
    cpu.push_back((CpuSeconds() - c) * 1e3);
    process.push_back((ProcessCpuSeconds() - p) * 1e3);
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  return {median(wall), median(cpu), median(process)};
}

int Run(const char* label) {
  std::string why;
  if (!gfx::MakeHeadlessGlContextCurrent(&why)) {
    std::fprintf(stderr, "bench_frame: no GL context: %s\n", why.c_str());
    return 1;
  }
  UseOpenGLBackend();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(kWidth, kHeight);
  IDirect3DDevice8* dev = nullptr;
  if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev) != D3D_OK) {
    std::fprintf(stderr, "bench_frame: no device: %s\n", LastRefusal());
    return 1;
  }
  Scene s;
  s.tableTexture = MakeTexture(dev, 512, 0);
  s.cardTexture = MakeTexture(dev, 128, 0x00101010);
  s.quadTexture = MakeTexture(dev, 64, 0x00200000);
  MakeGrid(dev, 50, 50, 12.0f, &s.tableVb, &s.tableIb, &s.tableVertices, &s.tableTriangles);  // 5,000 triangles
  MakeGrid(dev, 19, 2, 0.6f, &s.boxVb, &s.boxIb, &s.boxVertices, &s.boxTriangles);            // 76 triangles
  for (int i = 0; i < 5; ++i) TableFrame(dev, s);  // uploads and program variants settle
  Times table = Measure(60, [&] { TableFrame(dev, s); });
  Times clear = Measure(60, [&] { ClearFrame(dev); });
  std::printf("%-22s table frame %7.2f ms (calling thread %5.2f, all threads %6.2f)   clear-and-present frame "
              "%6.2f ms (%5.2f, %5.2f)   (%u + %d x %u triangles, 100 quads, %ux%u)\n",
              label, table.wallMs, table.cpuMs, table.processMs, clear.wallMs, clear.cpuMs, clear.processMs,
              s.tableTriangles, 78, s.boxTriangles, kWidth, kHeight);
  const struct {
    const char* name;
    int parts;
  } alone[] = {{"table mesh", kTable}, {"78 boxes", kBoxes}, {"100 quads", kQuads}, {"the quads as one draw", kQuadsAsOneDraw}};
  std::printf("%-22s", "  one part alone:");
  for (const auto& a : alone) {
    Times t = Measure(40, [&] { TableFrame(dev, s, a.parts); });
    std::printf("   %s %6.2f ms (%5.2f, %6.2f)", a.name, t.wallMs, t.cpuMs, t.processMs);
  }
  std::printf("\n");
  dev->SetTexture(0, nullptr);
  dev->SetStreamSource(0, nullptr, 0);
  dev->SetIndices(nullptr, 0);
  for (IUnknownObject* o : std::initializer_list<IUnknownObject*>{s.tableTexture, s.cardTexture, s.quadTexture, s.tableVb,
                                                                   s.boxVb, s.tableIb, s.boxIb})
    o->Release();
  dev->Release();
  d3d->Release();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--one-thread") == 0) return Run("LP_NUM_THREADS=1:");
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::string label = std::string("default threads") + (threads ? std::string(" (") + threads + ")" : "") + ":";
  int rc = Run(label.c_str());
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    setenv("LP_NUM_THREADS", "1", 1);
    execl("/proc/self/exe", argv[0], "--one-thread", (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return rc != 0 ? rc : (WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}
