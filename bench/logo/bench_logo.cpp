// The logo intro's frames at 1024x768 on the headless GL context (llvmpipe, its default
// threads): whole frames mid-spin with 15 bolts alive, each layer alone beside an empty frame
// (clear and present) and the stars alone, and the time LogoInit takes. Wall-clock times, the
// processor time of the calling thread (the vertex stage, triangle set-up and binning that llvmpipe
// does there; its own threads rasterize), and the fragments of one frame of each.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "client/logo/logo_intro.h"
#include "client/logo/logo_scene.h"
#include "lib3d/render/render.h"
#include "platform/gfx/backend.h"
#include "platform/gfx/gl_api.h"
#include "platform/gfx/headless_gl.h"
#include "tests/render/recording_renderer.h"
#include "bench/bench_timing.h"
#include "bench/fragment_count.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kWarmUp = 20, kMeasured = 200;
// So small a step that the pose holds and the bolts live through the run.
constexpr float kFrozenStep = 0.0005f;

using Clock = std::chrono::steady_clock;
double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  double median, p95, cpuMedian;
  double screens;  // fragment shader invocations of one frame, as a multiple of the screen
};
double Median(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Figures Frames(unsigned layers) {
  std::vector<double> samples, cpu;
  for (int i = 0; i < kWarmUp + kMeasured; ++i) {
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    LogoStep(kFrozenStep, layers);
    glFinish();
    if (i < kWarmUp) continue;
    samples.push_back(Milliseconds(Clock::now() - start));
    cpu.push_back((CpuSeconds() - cpuStart) * 1e3);
  }
  FragmentCounter fragments;
  fragments.Begin();
  LogoStep(kFrozenStep, layers);
  const double screens = static_cast<double>(fragments.End().invocations) / (static_cast<double>(kWidth) * kHeight);
  const double median = Median(samples);
  return {median, samples[samples.size() * 95 / 100], Median(cpu), screens};
}

}  // namespace

int main() {
  std::string why;
  if (!gfx::MakeHeadlessGlContextCurrent(&why)) {
    std::fprintf(stderr, "bench_logo: no GL context: %s\n", why.c_str());
    return 1;
  }
  if (chdir(GAME_FOLDER) != 0) return 1;
  d3d8::UseOpenGLBackend();
  CRender r;
  if (!AttachNewDevice(r, kWidth, kHeight)) return 1;
  SetUpVector(0, 1, 0);
  r.focal = static_cast<float>(r.Width);
  r.InitViewport();
  const int states[][2] = {{RS_DEPTH, 1},    {RS_CULL, 1},     {RS_CULL, 5},     {RS_TEXTURE0, 1}, {RS_TEXTURE1, 1},
                           {RS_BLEND, 1},    {RS_LIGHTING, 1}, {RS_SPECULAR, 1}, {RS_OPTION_K, 51}};
  for (const auto& s : states) r.SetState(s[0], s[1]);
  r.EnableLight(0);
  r.SetState(RS_DEPTH, 1);

  std::srand(1);
  const auto initStart = Clock::now();
  LogoInit(&r);
  const double initMs = Milliseconds(Clock::now() - initStart);
  LogoScene& scene = *CurrentLogoScene();
  scene.spin = 360.0f;  // mid-spin
  scene.intensity = 0.5f;
  scene.cameraZ = 3.0f * scene.intensity - 3.1f;
  while (scene.bolts.size() < kLogoMaxBolts) LogoStep(kFrozenStep, 0);

  std::printf("bench_logo: %u processors, %dx%d, %d frames each, %zu bolts, mesh %d vertices / %d faces\n",
              std::thread::hardware_concurrency(), kWidth, kHeight, kMeasured, scene.bolts.size(),
              scene.mesh ? scene.mesh->vertexCount : 0, scene.mesh ? scene.mesh->faceCount : 0);
  std::printf("  LogoInit:             %.1f ms\n", initMs);
  const Figures full = Frames(kAllLayers);
  const Figures empty = Frames(0);
  std::printf("  full intro frame:     median %.3f ms, p95 %.3f ms (calling thread: median %.3f ms), %.2fx the screen in fragments\n",
              full.median, full.p95, full.cpuMedian, full.screens);
  std::printf("  empty frame:          median %.3f ms, p95 %.3f ms (calling thread: median %.3f ms)\n", empty.median,
              empty.p95, empty.cpuMedian);
  const struct {
    const char* name;
    unsigned layer;
  } layers[] = {{"stars", kLayerStars},   {"solid logo", kLayerSolid}, {"echoes", kLayerEchoes}, {"bolts", kLayerBolts},
                {"light shafts", kLayerShafts}, {"glow", kLayerGlow},  {"fade", kLayerFade}};
  double sum = 0;
  std::vector<double> above, aboveCpu, screens;
  for (const auto& l : layers) {
    const Figures f = Frames(l.layer);
    above.push_back(std::max(0.0, f.median - empty.median));
    aboveCpu.push_back(std::max(0.0, f.cpuMedian - empty.cpuMedian));
    screens.push_back(f.screens);
    sum += above.back();
  }
  for (size_t i = 0; i < above.size(); ++i)
    std::printf("  %-20s +%.3f ms over empty (%.0f%% of the layers; calling thread +%.3f ms), %.2fx the screen\n",
                layers[i].name, above[i], sum > 0 ? 100.0 * above[i] / sum : 0.0, aboveCpu[i], screens[i]);
  LogoRelease();
  r.FreeVideo();
  return 0;
}
