// The logo intro's frames at 1024x768 on the headless GL context (llvmpipe, its default
// threads): whole frames mid-spin with 15 bolts alive, as the intro draws them (its soft light:
// echoes, bolts' ends, shafts and glow at a reduced resolution) and with the soft light straight
// onto the screen (the reference), each layer alone beside an empty frame (clear and present), and the time LogoInit
// takes. Wall-clock times, the processor time of the calling thread (the vertex stage, triangle
// set-up and binning that llvmpipe does there; its own threads rasterize), and the fragments of
// one frame of each. With "--png prefix" it writes both kinds of frame at several moments of the
// spin as prefix<spin>_reduced.png and prefix<spin>_full.png, the light shafts alone as
// prefix<spin>_shafts_reduced.png and prefix<spin>_shafts_full.png, and the bolts alone mid-spin
// as prefix360_bolts.png, to be compared by eye.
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
#include "bench/frame_png.h"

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
  double covered;  // samples written (no layer tests depth), as a multiple of the screen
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
  const FragmentCount count = fragments.End();
  const double screen = static_cast<double>(kWidth) * kHeight;
  const double median = Median(samples);
  return {median, samples[samples.size() * 95 / 100], Median(cpu), count.invocations / screen, count.passed / screen};
}

// The scene at that many degrees of spin left, as the timeline puts it.
void Pose(LogoScene& scene, float spin) {
  scene.spin = spin;
  scene.intensity = spin / 720.0f;
  scene.cameraZ = 3.0f * scene.intensity - 3.1f;
}

void WriteMoments(CRender& r, LogoScene& scene, const char* prefix) {
  for (float spin : {700.0f, 670.0f, 650.0f, 630.0f, 540.0f, 360.0f, 180.0f, 60.0f}) {
    for (unsigned layers : {unsigned{kAllLayers}, unsigned{kLayerShafts}})
      for (int divisor : {kLogoSoftLightDivisor, 1}) {
        Pose(scene, spin);
        scene.softLightDivisor = divisor;
        std::srand(7);  // the same echo jumps in both
        LogoStep(kFrozenStep, layers);
        glFinish();
        const std::string path = std::string(prefix) + std::to_string(static_cast<int>(spin)) +
                                 (layers == kAllLayers ? "" : "_shafts") + (divisor > 1 ? "_reduced.png" : "_full.png");
        if (!WriteBackBufferPng(r.device, path.c_str())) std::fprintf(stderr, "bench_logo: %s not written\n", path.c_str());
      }
  }
  scene.softLightDivisor = kLogoSoftLightDivisor;
  Pose(scene, 360.0f);
  LogoStep(kFrozenStep, kLayerBolts);
  glFinish();
  const std::string bolts = std::string(prefix) + "360_bolts.png";
  if (!WriteBackBufferPng(r.device, bolts.c_str())) std::fprintf(stderr, "bench_logo: %s not written\n", bolts.c_str());
}

}  // namespace

int main(int argc, char** argv) {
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
  r.SetState(RS_DEPTH, 1);
  // The light the client's video start leaves: the intro draws lit, its glows take this colour.
  r.EnableLight(0);
  r.SetAmbient(0.8f, 0.8f, 0.8f);
  r.SetPointLight(0, 500.0f, -100.0f, 500.0f, 1.0f, 1.0f, 1.0f, 0.001f, 10000.0f);

  std::srand(1);
  const auto initStart = Clock::now();
  LogoInit(&r);
  const double initMs = Milliseconds(Clock::now() - initStart);
  LogoScene& scene = *CurrentLogoScene();
  Pose(scene, 360.0f);  // mid-spin
  while (scene.bolts.size() < kLogoMaxBolts) LogoStep(kFrozenStep, 0);

  std::printf("bench_logo: %u processors, %dx%d, %d frames each, %zu bolts, mesh %d vertices / %d faces\n",
              std::thread::hardware_concurrency(), kWidth, kHeight, kMeasured, scene.bolts.size(),
              scene.mesh ? scene.mesh->vertexCount : 0, scene.mesh ? scene.mesh->faceCount : 0);
  std::printf("  LogoInit:             %.1f ms\n", initMs);
  const Figures full = Frames(kAllLayers);
  scene.softLightDivisor = 1;
  const Figures reference = Frames(kAllLayers);
  const Figures shaftsAtFull = Frames(kLayerShafts);
  const Figures glowAtFull = Frames(kLayerGlow);
  scene.softLightDivisor = kLogoSoftLightDivisor;
  const Figures empty = Frames(0);
  std::printf("  full intro frame:     median %.3f ms, p95 %.3f ms (calling thread: median %.3f ms), %.2fx the screen in fragments\n",
              full.median, full.p95, full.cpuMedian, full.screens);
  std::printf("  reference frame:      median %.3f ms, p95 %.3f ms (calling thread: median %.3f ms), %.2fx the screen in fragments"
              " (the soft light at full resolution)\n",
              reference.median, reference.p95, reference.cpuMedian, reference.screens);
  std::printf("  intro / reference:    %.2fx the time, %.2fx the fragments\n", full.median / reference.median,
              full.screens / reference.screens);
  std::printf("  empty frame:          median %.3f ms, p95 %.3f ms (calling thread: median %.3f ms)\n", empty.median,
              empty.p95, empty.cpuMedian);
  const struct {
    const char* name;
    unsigned layer;
  } layers[] = {{"stars", kLayerStars},   {"solid logo", kLayerSolid}, {"echoes", kLayerEchoes}, {"bolts", kLayerBolts},
                {"light shafts", kLayerShafts}, {"glow", kLayerGlow},  {"fade", kLayerFade}};
  double sum = 0;
  std::vector<double> above, aboveCpu, screens, covered;
  for (const auto& l : layers) {
    const Figures f = Frames(l.layer);
    above.push_back(std::max(0.0, f.median - empty.median));
    aboveCpu.push_back(std::max(0.0, f.cpuMedian - empty.cpuMedian));
    screens.push_back(f.screens);
    covered.push_back(f.covered);
    sum += above.back();
  }
  for (size_t i = 0; i < above.size(); ++i)
    std::printf("  %-20s +%.3f ms over empty (%.0f%% of the layers; calling thread +%.3f ms), %.2fx the screen, %.2fx written\n",
                layers[i].name, above[i], sum > 0 ? 100.0 * above[i] / sum : 0.0, aboveCpu[i], screens[i], covered[i]);
  std::printf("  (echoes, bolts, shafts and glow alone each hold the stretch of the reduced layer: one screen of fragments)\n");
  for (const auto& [name, f] : {std::pair<const char*, const Figures&>{"shafts, full res.", shaftsAtFull},
                                std::pair<const char*, const Figures&>{"glow, full res.", glowAtFull}})
    std::printf("  %-20s +%.3f ms over empty (calling thread +%.3f ms), %.2fx the screen, %.2fx written\n", name,
                std::max(0.0, f.median - empty.median), std::max(0.0, f.cpuMedian - empty.cpuMedian), f.screens,
                f.covered);
  if (const char* prefix = PngArgument(argc, argv)) WriteMoments(r, scene, prefix);
  LogoRelease();
  r.FreeVideo();
  return 0;
}
