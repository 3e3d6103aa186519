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
#include "client/net/reply_wait.h"
#include "client/settings.h"
#include "client/sound_manager.h"
#include "client/table/card.h"
#include "client/table/container.h"
#include "client/table/game.h"
#include "client/table/move_manager.h"
#include "client/table/scene_object.h"
#include "client/table/trick_hold.h"
#include "client/test_driver.h"
#include "client/text/notice.h"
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
#include "common/game_port.h"
#include "common/text_words.h"
#include "common/server_exit.h"
#include "common/user_folder.h"
#include "platform/sys/message_box.h"
#include "lib3d/engine.h"

namespace {
const char* kCornerFont = "data/fonts/vagron.ttf";
// The texts of the corner buttons, top to bottom.
constexpr int kCornerTexts[CornerButtons::kRows] = {5, 6, 7, 56};
// The box of a lost server: its title and its two lines.
constexpr int kServerLostTitle = 60, kServerLostLine1 = 61, kServerLostLine2 = 62;
// The box of a game server that could not start: its title, the first two of its three lines for
// a taken port and for another failure, its last line.
constexpr int kServerStartTitle = 75, kServerPortTakenLine = 76, kServerFailedLine = 78, kNoGameLine = 80;
// The notices of a table model or a text table that cannot be read.
constexpr int kTableLostText = 73, kTextTableLostText = 74;
// Why the client cannot start: the sentence round the reason, and the reasons that the text table
// can tell (the fonts, the window and its full-screen form).
constexpr int kCannotStartText = 81, kNoFontText = 82, kNoWindowText = 83, kFullScreenText = 84;
const char* kTableModel = "data/mesh/table/scenebar.3d";
// The line that says a finished trick waits for the player's click.
constexpr int kClickCueText = 68;
// The console's status line while a reply of the server has been awaited for a while.
constexpr int kReplyWaitText = 85;

// Whether the loop has something to serve: input, a message queued (from the server or the
// client itself), an awaited reply that came (or whose time is up), a lost connection, or a
// command of the test driver.
bool EventWaiting() {
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0 || CEventManager::GetQueueLength() > 0 ||
         ReplyWaitDue() || CNetwork::MustQuit() || TestDriverCommandWaiting();
}
}  // namespace

CClient::CClient() = default;

bool CClient::Refuse(const std::string& why) {
  // The server started beside the client goes with it at once, whether or not it listens yet.
  EndLocalServer(ServerProgramPath());
  // Without any text table the sentence is the English one.
  const char* sentence = *GetText(kCannotStartText) ? GetText(kCannotStartText) : "Pelmora cannot start: %1";
  SysMessageBox(TextWithWords(sentence, why).c_str(), "Pelmora");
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
    const std::string missing = language_;
    if (!LoadTexts("fr")) return Refuse("no text table can be read (data/text_fr.txt)");
    Notice(GetTextWith(kTextTableLostText, missing).c_str());
  }
  FullScreen = settings.fullScreen;
  Sound = settings.sound;
  Music = settings.music;
  Log("%sclient_log.html", GamePath);
  // The server starts while the client is still small (its fork is quick before the GL driver
  // is loaded), and gets ready during the intro; one left from an earlier run is sent away
  // during the intro's frames first.
  serverLaunched_ = LaunchLocalServer();

  pacer_.wake = EventWaiting;
  InstallTrueTypeHooks();
  for (const char* font : {kWidgetFontFile, kConsoleFontFile})
    if (!FontOpens(font))
      return Refuse(GetTextWith(kNoFontText, font, SystemFontFile));
  render_ = MakeEngine();
  if (render_->InitVideo(Width, Height, FullScreen) < 0) {
    const std::string size = std::to_string(Width) + " x " + std::to_string(Height);
    return Refuse(GetTextWith(kNoWindowText, FullScreen ? GetTextWith(kFullScreenText, size) : size, SDL_GetError()));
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
  pacer_.NoteChange();
  // The window's first frame is a cleared one, shown at once: the intro's first frame makes
  // llvmpipe compile its shaders for a while, and a key released meanwhile ends the intro before.
  for (bool first = true;; first = false) {
    pacer_.AwaitNextFrame();
    TestDriverFrame(this, DRIVER_LOGO);
    ServeLocalServerStart();
    pacer_.NoteChange();
    ++drawnFrames_;
    if (first) {
      if (render_->BeginFrame()) render_->EndFrame();
    } else if (LogoFrame()) {
      break;
    }
  }
  LogoRelease();
  // A quit asked during the intro goes straight to the teardown: nothing more is loaded.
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
  game_->SetPlayableMarksAlways(settings.playableMarks);
  game_->SetLastTrickCaption(GetText(56));
  game_->SetClickCue(GetText(kClickCueText));
  CTrickHold::SetUntilClick(settings.trickClick);
  CMoveManager::Init();
  CEventManager::Init(this);
  keyboard_ = new CKeyboard();
  SetDialogClient(this, render_);
  LoadDialogTextures();
  SDL_EnableUNICODE(1);
  OpenClientSound(Music, Sound);
  PushDialog(new CMaindialog(GetText(0)));

  console_ = new CConsole(render_, 8);

  SetDataFolder("data\\mesh\\table\\");
  CObjectMesh* table = LoadMesh(render_, kTableModel);
  SetDataFolder("data\\textures\\");
  if (table) {
    table->Translate(-210, -250, -110);
    game_->AddSceneObject(table);
  }
  if (!table || table->NodeCount() == 0) Notice(GetTextWith(kTableLostText, kTableModel).c_str());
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
  pacer_.NoteChange();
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

  // The slow animations run only while frames are drawn, and hold still with the last frame.
  const bool animating = pacer_.Drawing();
  if (animating) SeatPulseAngle() += elapsed * 0.01f * 20;

  if (CInput::PollAll()) pacer_.NoteChange();
  if (ServeReplyWait()) pacer_.NoteChange();
  if (console_->SetStatus(ReplyWaitLasts() ? GetText(kReplyWaitText) : "")) pacer_.NoteChange();
  DeletePendingDialogs();
  // A message applied in this frame changes what is shown, also the last one of the queue.
  if (CEventManager::GetQueueLength() > 0) pacer_.NoteChange();
  if (!CEventManager::Process()) ServeLostServer();
  if (!running_) return false;
  CMoveManager::Update();
  if (!running_) return false;
  if (mouse_) mouse_->PickAfterMoves();
  ServeLocalServerStart();
  int serverExit = 0;
  if (LocalServerEnded(&serverExit)) ServeServerEnd(serverExit);
  // The top view turns as long as it is on, as the player asked.
  if (CMoveManager::IsBusy() || console_->ShownChanged() || topView_) pacer_.NoteChange();
  if (!pacer_.Drawing()) return true;

  if (!render_->BeginFrame()) return true;
  game_->Draw();
  console_->Draw();
  if (currentDialog_) {
    render_->SetDrawMode(DrawMode::kOverlay2D);
    currentDialog_->Draw();
    // The table turns slowly behind the menus.
    if (!IsGameRunning() && animating) render_->GetCamera()->AddYaw(elapsed * 0.01f * 0.05f);
  }
  // 0.6 radian a second.
  if (topView_) render_->GetCamera()->AddYaw(elapsed * 0.0006f);
  if (IsGameRunning() && !currentDialog_ && !gameDialog_) DrawCornerButtons();
  if (gameDialog_) {
    render_->SetDrawMode(DrawMode::kOverlay2D);
    gameDialog_->Draw();
  }
  mouse_->DrawPointer();
  render_->EndFrame();
  ++drawnFrames_;
  return true;
}

void CClient::ServeLostServer() {
  CNetwork::ClearMustQuit();
  std::fprintf(stderr, "Pelmora: the connection to the server was lost\n");
  serverLaunched_ = RestartLocalServer(ServerProgramPath());
  PushMainMenu();
  PushMessageBox((std::string(GetText(kServerLostLine1)) + "\n" + GetText(kServerLostLine2)).c_str(),
                 GetText(kServerLostTitle));
  pacer_.NoteChange();
}

void CClient::ServeServerEnd(int exitCode) {
  int first;
  std::string named;
  if (exitCode == kServerExitPortTaken)
    first = kServerPortTakenLine, named = std::to_string(GamePort());
  else if (exitCode == kServerExitFailure)
    first = kServerFailedLine, named = std::to_string(exitCode);
  else
    return;  // a quit, or an end by a signal: a lost server, if a game needed it
  const std::string lines[] = {GetTextWith(first, named), GetTextWith(first + 1, named), GetText(kNoGameLine)};
  std::fprintf(stderr, "Pelmora: %s %s %s\n", lines[0].c_str(), lines[1].c_str(), lines[2].c_str());
  PushMessageBox((lines[0] + "\n" + lines[1] + "\n" + lines[2]).c_str(), GetText(kServerStartTitle));
  pacer_.NoteChange();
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
  // The receive thread ends before the queue it posts to goes; a reply still awaited is not.
  DropReplyWait();
  CNetwork::Disconnect();
  CEventManager::Release();
  CMoveManager::Release();
  StopLocalServer(ServerProgramPath());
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
