// The client object: start-up, the frame loop, the dialog stack and the teardown.
#include "client/client.h"

#include <SDL.h>

#include <cstdio>

#include "client/client_sound.h"
#include "client/command_line.h"
#include "client/local_server.h"
#include "client/logo/logo_intro.h"
#include "client/net/event_manager.h"
#include "client/net/network.h"
#include "client/settings.h"
#include "client/sound_manager.h"
#include "client/table/card.h"
#include "client/table/container.h"
#include "client/table/game.h"
#include "client/table/move_manager.h"
#include "client/table/scene_object.h"
#include "client/table/trick_hold.h"
#include "client/test_driver.h"
#include "client/text_table.h"
#include "client/trace.h"
#include "client/input/input.h"
#include "client/input/keyboard.h"
#include "client/input/mouse.h"
#include "client/ui/console.h"
#include "client/ui/dialog.h"
#include "client/ui/main_menu.h"
#include "client/ui/menu_actions.h"
#include "client/ui/toolkit.h"
#include "common/user_folder.h"
#include "platform/sys/message_box.h"
#include "lib3d/engine.h"

namespace {
const char* kCornerFont = "data/fonts/vagron.ttf";
// The texts of the corner buttons, top to bottom.
constexpr int kCornerTexts[CornerButtons::kRows] = {5, 6, 7, 56};
// The box of a lost server: its title and its two lines.
constexpr int kServerLostTitle = 60, kServerLostLine1 = 61, kServerLostLine2 = 62;

bool EventWaiting() {
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}
}  // namespace

CClient::CClient() = default;

bool CClient::Refuse(const char* why) {
  SysMessageBox((std::string("Pelmora cannot start: ") + why).c_str(), "Pelmora");
  return false;
}

bool CClient::StartUp() {
  ReadGamePath();
  MakeDirectories((std::string(GamePath) + "captures/").c_str());
  MakeDirectories((std::string(GamePath) + "cartes/").c_str());
  WriteConfigTemplateIfMissing();
  const ClientSettings settings = ReadClientSettings(WindowedMode != 0);
  Width = settings.width;
  Height = settings.height;
  language_ = ReadLanguage();
  if (!LoadTexts(language_.c_str())) {
    const std::string notice = "No text table for the language \"" + language_ + "\"; the French texts instead";
    CConsole::Notice(notice.c_str());
    if (!LoadTexts("fr")) return Refuse("no text table can be read (data/text_fr.txt)");
  }
  FullScreen = settings.fullScreen;
  Sound = settings.sound;
  Music = settings.music;
  Log("%sclient_log.html", GamePath);

  pacer_.wake = EventWaiting;
  InstallTrueTypeHooks();
  for (const char* font : {kWidgetFontFile, kConsoleFontFile})
    if (!FontOpens(font))
      return Refuse((std::string("no font can be opened: neither ") + font + " nor " + SystemFontFile).c_str());
  render_ = MakeEngine();
  if (render_->InitVideo(Width, Height, FullScreen) < 0) {
    char why[512];
    std::snprintf(why, sizeof why, "the window of %d x %d%s or its OpenGL device cannot be made: %s", Width, Height,
                  FullScreen ? " (full screen)" : "", SDL_GetError());
    return Refuse(why);
  }
  render_->SetWindowIcon("data/icon.png");
  render_->SetTextureClamp(true);
  mouse_ = new CMouse(this, render_);
  mouse_->LoadPointer();

  SetUpVector(0, 1, 0);
  render_->SetLens(static_cast<float>(render_->ScreenWidth()), render_->NearPlane(), render_->FarPlane());
  render_->InitViewport();
  ApplyClientRenderStates(render_);
  render_->EnableLight(0);

  LogoInit(render_);
  pacer_.NoteActivity();
  do {
    TestDriverFrame(this, DRIVER_LOGO);
    pacer_.AwaitNextFrame();
    pacer_.NoteActivity();
  } while (!LogoFrame());
  LogoRelease();
  // A quit asked during the intro goes straight to the teardown: nothing more is loaded, and no
  // server is started for the teardown to stop again.
  if (SDL_QuitRequested()) {
    Quit();
    return true;
  }

  SetClientSceneDefaults(render_);

  game_ = new CGame(render_);
  game_->SetBackCardName(UsableBackCard(settings.backCard));
  CCard::SetFaceFolders(CardLanguageFolder(language_), settings.cardTarot);
  game_->LoadCardTextures();
  game_->SetSpeedCard(settings.speedCard);
  game_->SetShowBestMove(settings.showBestMove);
  game_->SetLastTrickCaption(GetText(56));
  CTrickHold::SetUntilClick(settings.trickClick);
  CMoveManager::Init();
  CEventManager::Init(this);
  keyboard_ = new CKeyboard();
  SetDialogClient(this, render_);
  LoadDialogTextures();
  SDL_EnableUNICODE(1);
  OpenClientSound(Music, Sound);
  serverLaunched_ = LaunchLocalServer();
  PushDialog(new CMaindialog(GetText(0)));

  console_ = new CConsole(render_, 8);

  SetDataFolder("data\\mesh\\table\\");
  CObjectMesh* table = LoadMesh(render_, "data\\mesh\\table\\scenebar.3d");
  SetDataFolder("data\\textures\\");
  if (table) {
    table->Translate(-210, -250, -110);
    game_->AddSceneObject(table);
  }
  if (!table || table->NodeCount() == 0)
    CConsole::Notice(
        "The table model data/mesh/table/scenebar.3d cannot be read; the cards are shown without their table");
  CPlayer::SetPlateRenderer(render_);
  CPlayer::InitTextures(language_.c_str());
  CCard::InitTextures(render_);
  CContainer::SetRenderer(render_);
  CContainer::InitTextures();

  font_.Open(kCornerFont, 15);
  font_.textColor[0] = font_.textColor[1] = font_.textColor[2] = 0;
  font_.shadowColor[0] = font_.shadowColor[1] = font_.shadowColor[2] = 1;
  font_.SetRenderer(render_);
  for (int i = 0; i < CornerButtons::kRows; ++i) cornerSprites_[i] = font_.AddText(GetText(kCornerTexts[i]));
  font_.Upload(-1);

  SoundManager::Get()->PlayMusic(MUSIC_MENU);
  lastTime_ = SDL_GetTicks();
  pacer_.NoteActivity();
  return true;
}

void CClient::AdoptForTest(CEngine* render, CGame* game, CConsole* console) {
  render_ = render;
  game_ = game;
  console_ = console;
}

void ApplyClientRenderStates(CEngine* render) {
  render->SetDrawMode(DrawMode::kOpaqueLit);
  render->SetEnvironmentLit(true);
}

void SetClientSceneDefaults(CEngine* render) {
  SetUpVector(0, 1, 0);
  render->SetLens(static_cast<float>(render->ScreenWidth()), 100, 10000);
  render->InitViewport();
  ApplyClientRenderStates(render);
  render->EnableLight(0);
  render->SetAmbient(0.8f, 0.8f, 0.8f);
  render->SetPointLight(0, 500, -100, 500, 1, 1, 1, 0.001f, 10000);
}

void CClient::MainLoop() {
  while (running_ && Frame()) pacer_.AwaitNextFrame();
}

bool CClient::Frame() {
  TestDriverFrame(this, DRIVER_MAIN);
  if (SDL_QuitRequested()) Quit();
  if (!running_) return false;
  const uint32_t now = SDL_GetTicks();
  const uint32_t elapsed = now - lastTime_;
  lastTime_ = now;

  // At rest the slow animations hold still, so that the frames drawn twice a second show no jumps.
  const bool resting = pacer_.Resting();
  if (!resting) SeatPulseAngle() += elapsed * 0.01f * 20;

  if (CInput::PollAll()) pacer_.NoteActivity();
  DeletePendingDialogs();
  if (!CEventManager::Process()) ServeLostServer();
  if (!running_) return false;
  CMoveManager::Update();
  if (!running_) return false;
  if (CMoveManager::IsBusy() || CEventManager::GetQueueLength() > 0) pacer_.NoteActivity();

  if (!render_->BeginFrame()) return true;
  game_->Draw();
  console_->Draw();
  if (currentDialog_) {
    render_->SetDrawMode(DrawMode::kOverlay2D);
    currentDialog_->Draw();
    // The table turns slowly behind the menus.
    if (!IsGameRunning() && !resting) render_->GetCamera()->AddYaw(elapsed * 0.01f * 0.05f);
  }
  if (topView_) render_->GetCamera()->AddYaw(0.01f);
  if (IsGameRunning() && !currentDialog_ && !gameDialog_) DrawCornerButtons();
  if (gameDialog_) {
    render_->SetDrawMode(DrawMode::kOverlay2D);
    gameDialog_->Draw();
  }
  mouse_->DrawPointer();
  render_->EndFrame();
  return true;
}

void CClient::ServeLostServer() {
  CNetwork::ClearMustQuit();
  std::fprintf(stderr, "Pelmora: the connection to the server was lost\n");
  serverLaunched_ = RestartLocalServer(ServerProgramPath());
  PushMainMenu();
  PushMessageBox((std::string(GetText(kServerLostLine1)) + "\n" + GetText(kServerLostLine2)).c_str(),
                 GetText(kServerLostTitle));
  pacer_.NoteActivity();
}

// The three corner buttons (leave, settings, rules), drawn in screen pixels while the pointer is
// near the top-right corner; the row under the pointer is drawn pressed.
void CClient::DrawCornerButtons() {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  const int width = render_->ScreenWidth(), left = CornerButtons::Left(width), rowHeight = CornerButtons::kRowHeight;
  if (x < width - CornerButtons::kShowWidth || x >= width || y < 0 || y >= CornerButtons::kShowHeight) return;
  render_->SetDrawMode(DrawMode::kOverlay2D);
  bool pressedFound = false;
  for (int row = 0; row < CornerButtons::kRows; ++row) {
    const bool under = !pressedFound && x >= left && y >= rowHeight * row && y < rowHeight * (row + 1);
    pressedFound = pressedFound || under;
    render_->BindTexture(WidgetTextureId(under ? TEX_BUTTON_PRESSED : TEX_BUTTON));
    render_->DrawQuad2D(static_cast<float>(left), static_cast<float>(rowHeight * row), CornerButtons::kWidth,
                        rowHeight, 0, 0, 1, 1, 1, 1, 1);
  }
  for (int row = 0; row < CornerButtons::kRows; ++row)
    font_.Draw(cornerSprites_[row], left, rowHeight * row, CornerButtons::kWidth, rowHeight, true, true);
}

CClient::~CClient() {
  // The receive thread ends before the queue it posts to goes.
  CNetwork::Disconnect();
  CEventManager::Release();
  CMoveManager::Release();
  QuitLocalServer();
  if (SoundManager* sound = SoundManager::Get()) {
    sound->FreeAll();
    SoundManager::Destroy();
  }
  font_.Free();
  CInput::FreeAll();
  mouse_ = nullptr;
  keyboard_ = nullptr;
  KillAllDialogs();
  KillGameDialog();
  DeletePendingDialogs();
  ReleaseDialogTextures();
  SetDialogClient(nullptr, nullptr);
  CPlayer::FreeTextures();
  CContainer::FreeTextures();
  CCard::FreeTextures();
  delete console_;
  console_ = nullptr;
  delete game_;
  game_ = nullptr;
  // The cards of a game still on the table belong to the process-wide card list, not to the
  // table: they go with it, while the renderer that holds their faces is still there.
  CCard::FreeList();
  if (render_) {
    render_->FreeVideo();
    delete render_;
    render_ = nullptr;
  }
  if (ComponentCount != 0) Log("*** error : nb component != 0 !!!\n");
  CloseLog();
  TestDriverStop();
}

bool CClient::LaunchLocalServer() { return ::LaunchLocalServer(ServerProgramPath()); }

void CClient::SetVideoSound(const VideoSound& settings) {
  Width = settings.width;
  Height = settings.height;
  FullScreen = settings.fullScreen;
  Sound = settings.sound;
  Music = settings.music;
  SaveVideoSound(Width, Height, Sound, Music);
}

void CClient::ReinitVideo(int width, int height, int fullScreen) {
  render_->ResizeVideo(width, height, fullScreen);
  Width = width;
  Height = height;
  render_->InitViewport();
  render_->SetLens(static_cast<float>(render_->ScreenWidth()), 100, 10000);
  ApplyClientRenderStates(render_);
  render_->SetTextureMipmaps(false);
  render_->EnableLight(0);
  render_->SetAmbient(0.8f, 0.8f, 0.8f);
  render_->SetPointLight(0, 500, -100, 500, 1, 1, 1, 0.001f, 10000);
  SetDataFolder("data\\textures\\");
  render_->GetCamera()->SetPosition(0, 500, 2000);
  render_->GetCamera()->SetTarget(0, 0, 0);
  if (game_) game_->RescaleFont();
}
