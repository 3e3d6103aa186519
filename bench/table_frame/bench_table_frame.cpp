// A full card table's frame at 1024×768 on the headless GL context (llvmpipe): the tarot
// script's own deal of 78 cards brought in from the project's server through the client's
// connection, event queue, move manager and table, then the table model, the seat plates with
// the ring, the markers and the cards drawn frame after frame. Beside it, in the same run, a
// frame that only clears and presents, and one picking pass (PickCard and PickContainer). Wall-clock
// times, the processor time of the calling thread (the vertex stage, triangle set-up and binning
// that llvmpipe does there; its own threads rasterize), and the fragments of one table frame.
// The deal is the same in every run (a seeded generator, the computer seats by their rules
// alone), so that runs of two builds draw the same table; with --png FILE the benchmark writes
// that frame's picture.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/client.h"
#include "client/net/event_manager.h"
#include "client/net/network.h"
#include "client/table/move_manager.h"
#include "client/table/scene_object.h"
#include "client/table/table_outlets.h"
#include "common/message.h"
#include "common/user_folder.h"
#include "lib3d/render/data_folder.h"
#include "platform/gfx/backend.h"
#include "platform/gfx/gl_api.h"
#include "platform/gfx/headless_gl.h"
#include "platform/sys/sockets.h"
#include "common/protocol.h"
#include "server/random.h"
#include "server/server.h"
#include "tests/client_table/table_target.h"
#include "tests/render/recording_renderer.h"
#include "bench/bench_timing.h"
#include "bench/fragment_count.h"
#include "bench/frame_png.h"

namespace {

// The table the benchmark deals and its screen, 1024x768 tarot unless --game NAME and
// --size WIDTHxHEIGHT say otherwise (belote, coinche, tarot3, tarot5; 800x600...).
struct Table {
  std::string game = "tarot";
  int width = 1024, height = 768;
};
Table TableArguments(int argc, char** argv) {
  Table t;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--game") == 0) t.game = argv[i + 1];
    int w = 0, h = 0;
    char end = 0;
    if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d%c", &w, &h, &end) == 2 && w >= 64 &&
        h >= 64 && w <= 4096 && h <= 4096)
      t.width = w, t.height = h;
  }
  return t;
}
Table deal;
constexpr int kWarmUp = 50, kMeasured = 500, kPicks = 200;
constexpr uint32_t kDealSeed = 1;

uint32_t now = 0;

using Clock = std::chrono::steady_clock;
double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  double median, p95;
};
Figures Summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 95 / 100]};
}

Message* Make(int type, std::initializer_list<const char*> params = {}) {
  Message* m = new Message();
  m->SetType(type);
  for (const char* p : params) m->AddString(p);
  return m;
}

// Asks the server to quit as the client does: QUIT, its reply, then a wake-up connection.
void StopServer(int port) {
  SOCKET s = ConnectLoopback(port);
  if (s == INVALID_SOCKET) return;
  Message quit(QUIT, 0);
  Message::Write(s, &quit);
  delete Message::Read(s);
  closesocket(s);
  SOCKET wake = ConnectLoopback(port);
  if (wake != INVALID_SOCKET) closesocket(wake);
}

}  // namespace

int main(int argc, char** argv) {
  deal = TableArguments(argc, argv);
  const int kWidth = deal.width, kHeight = deal.height;
  std::string why;
  if (!gfx::MakeHeadlessGlContextCurrent(&why)) {
    std::fprintf(stderr, "bench_table_frame: no GL context: %s\n", why.c_str());
    return 1;
  }
  // A server folder with the game folder's scripts; the client runs in the game folder.
  char serverFolder[] = "/tmp/table_frame_XXXXXX";
  if (!mkdtemp(serverFolder) || chdir(GAME_FOLDER) != 0) return 1;
  const std::string folder = serverFolder;
  FILE* ini = std::fopen((folder + "/game.ini").c_str(), "wb");
  if (!ini) return 1;
  std::fputs("[Game]\r\nLang=fr\r\n", ini);
  std::fclose(ini);
  if (symlink(GAME_FOLDER "/games", (folder + "/games").c_str()) != 0 ||
      symlink(GAME_FOLDER "/server_listscripts_fr.txt", (folder + "/server_listscripts_fr.txt").c_str()) != 0)
    return 1;
  std::snprintf(GamePath, sizeof GamePath, "%s/", serverFolder);

  RandomSeed(kDealSeed);
  setenv("CARDTABLE_SEARCH_SAMPLES", "0", 1);
  Server server(0, folder);
  std::thread serverThread([&] { server.Run(); });
  for (int i = 0; i < 1000 && server.GetListeningPort() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  setenv("CARDTABLE_PORT", std::to_string(server.GetListeningPort()).c_str(), 1);

  d3d8::UseOpenGLBackend();
  auto renderer = std::make_unique<CRender>();
  if (!AttachNewDevice(*renderer, kWidth, kHeight)) return 1;
  CRender& r = *renderer;
  r.SetState(RS_TEXTURE_CREATION, RV_CLAMP_ON);
  SetClientSceneDefaults(&r);
  TableOutlets& o = Outlets();
  o.playSound = [](int) {};
  o.playMusic = [](int) {};
  o.stopMusic = [] {};
  o.ticks = [] { return now; };
  o.mouseState = [](int* x, int* y) { *x = deal.width / 2, *y = deal.height / 2; };

  auto game = std::make_unique<CGame>(&r);
  CCard::SetFaceFolders("francais", "default");
  game->SetBackCardName("BackCard.png");
  game->LoadCardTextures();
  CMoveManager::Init();
  CMoveManager::RestartTiming();
  TableTarget target(*game);
  CEventManager::Init(&target);
  CEventManager::SetClock([] { return now; });
  SetDataFolder("data\\mesh\\table\\");
  CObjectMesh* table = LoadMesh(&r, "data\\mesh\\table\\scenebar.3d");
  SetDataFolder("data\\textures\\");
  table->Translate(-210, -250, -110);
  game->AddSceneObject(table);
  CPlayer::SetPlateRenderer(&r);
  CPlayer::InitTextures("fr");
  CCard::InitTextures(&r);
  CContainer::SetRenderer(&r);
  CContainer::InitTextures();
  game->SetShowBestMove(1);

  // The new-game exchange, then the deal until seat 0 is asked its bid.
  if (!CNetwork::Connect("")) return 1;
  CNetwork::Send(Make(CREATE_REQUEST, {deal.game.c_str(), "Joueur"}));
  Message* read = nullptr;  // the reply as the frame loop looks for it, for at most 5 s
  for (int i = 0; i < 5000 && CNetwork::ReceiveReady(&read) == FrameReader::Step::kWaiting; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::unique_ptr<Message> reply(read);
  if (!reply || reply->GetType() != CREATE_REPLY || reply->GetInt(0) != 1) return 1;
  CNetwork::Send(Make(START_REQUEST));
  CNetwork::Send(Make(START_PARAM, {"1000"}));
  CNetwork::StartThread();
  game->SetRunning(1);
  const auto end = Clock::now() + std::chrono::seconds(30);
  while ((target.boxSerial == 0 || CMoveManager::IsBusy() || CEventManager::GetQueueLength()) &&
         Clock::now() < end && !CNetwork::MustQuit()) {
    now += 20;
    CEventManager::Process();
    CMoveManager::Update();
    if (!CMoveManager::IsBusy() && !CEventManager::GetQueueLength())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const size_t cards = CCard::GetList().size();
  if (!cards) CCard::SetBestMove(nullptr);
  else CCard::SetBestMove(CCard::GetList().front());

  std::vector<double> fullCpu, plainCpu;
  auto frame = [&](bool table, std::vector<double>* cpu) {
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    if (r.BeginFrame()) {
      if (table) game->Draw();
      r.EndFrame();
    }
    glFinish();
    if (cpu) cpu->push_back((CpuSeconds() - cpuStart) * 1e3);
    SeatPulseAngle() += 3.0f;
    return Milliseconds(Clock::now() - start);
  };
  std::vector<double> full, plain;
  for (int i = 0; i < kWarmUp; ++i) frame(true, nullptr), frame(false, nullptr);
  for (int i = 0; i < kMeasured; ++i) {
    full.push_back(frame(true, &fullCpu));
    plain.push_back(frame(false, &plainCpu));
  }
  FragmentCounter fragments;
  fragments.Begin();
  frame(true, nullptr);
  const FragmentCount fullFragments = fragments.End();
  // Each part of the table frame drawn alone in a frame of its own, in the order the table draws
  // them: the fragments it costs without the depth test of what the others leave.
  std::vector<CContainer*> containers;
  for (int i = 0; i < game->GetContainerCount(); ++i) containers.push_back(game->GetContainer(i));
  const std::pair<const char*, std::function<void()>> parts[] = {
      {"table model", [&] { table->Draw(); }},
      {"markers", [&] { for (CContainer* c : containers) c->DrawMarker(); }},
      {"cards", [&] { for (CContainer* c : containers) c->DrawCards(); }},
      {"seat plates", [&] { CPlayer::DrawSeatPlates(containers); }},
  };
  std::vector<FragmentCount> partFragments;
  for (const auto& part : parts) {
    fragments.Begin();
    if (r.BeginFrame()) {
      part.second();
      r.EndFrame();
    }
    partFragments.push_back(fragments.End());
  }
  if (const char* png = PngArgument(argc, argv)) {
    if (r.BeginFrame()) {
      game->Draw();
      if (!WriteBackBufferPng(r.device, png)) std::fprintf(stderr, "bench_table_frame: %s not written\n", png);
      r.EndFrame();
    }
  }
  std::vector<double> picks;
  for (int i = 0; i < kPicks; ++i) {
    const auto start = Clock::now();
    game->PickCard(kWidth / 2, kHeight * 3 / 4);
    game->PickContainer(kWidth / 2, kHeight * 3 / 4);
    picks.push_back(Milliseconds(Clock::now() - start));
  }

  const Figures f = Summarise(full), p = Summarise(plain), k = Summarise(picks);
  const Figures fc = Summarise(fullCpu), pc = Summarise(plainCpu);
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("%s table frame at %dx%d: %zu cards in %d containers, the table model, plates, ring and markers\n",
              deal.game.c_str(), kWidth, kHeight, cards, game->GetContainerCount());
  std::printf("  full table frame:   median %.3f ms, p95 %.3f ms (calling thread's processor time: median %.3f ms)\n",
              f.median, f.p95, fc.median);
  std::printf("  clear and present:  median %.3f ms, p95 %.3f ms (calling thread's processor time: median %.3f ms)\n",
              p.median, p.p95, pc.median);
  std::printf("  ratio (medians):    %.2f\n", f.median / p.median);
  std::printf("  llvmpipe threads:   %s, CPUs: %u\n", threads ? threads : "default",
              std::thread::hardware_concurrency());
  if (fragments.Available()) {
    const double screen = static_cast<double>(kWidth) * kHeight;
    std::printf("  fragments a frame:  %.2f M, %.3fx the screen (fragment shader invocations); %.3fx past the depth test\n",
                fullFragments.invocations * 1e-6, fullFragments.invocations / screen, fullFragments.passed / screen);
    for (size_t i = 0; i < partFragments.size(); ++i)
      std::printf("    %-12s %.3fx the screen, %.3fx past the depth test\n", parts[i].first,
                  partFragments[i].invocations / screen, partFragments[i].passed / screen);
  } else {
    std::printf("  fragments a frame:  not counted, the context has no GL_ARB_pipeline_statistics_query\n");
  }
  std::printf("  PickCard + PickContainer: median %.3f ms, p95 %.3f ms\n", k.median, k.p95);

  CNetwork::Disconnect();
  CEventManager::Release();
  game->Reset();
  game.reset();
  CMoveManager::Release();
  CContainer::FreeTextures();
  CCard::FreeTextures();
  CPlayer::FreeTextures();
  ResetOutlets();
  r.FreeVideo();
  renderer.reset();
  StopServer(server.GetListeningPort());
  serverThread.join();
  unlink((folder + "/games").c_str());
  unlink((folder + "/server_listscripts_fr.txt").c_str());
  unlink((folder + "/game.ini").c_str());
  unlink((folder + "/config.ini").c_str());
  rmdir(serverFolder);
  return cards > 0 ? 0 : 1;
}
