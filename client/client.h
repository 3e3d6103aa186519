// The client object: the hub of Pelmora. It owns the renderer, the card table, the input
// handlers, the dialogs (a stack below one current dialog, and the slot of the server's question
// box or score table), the console and the corner buttons' font; it starts the game (settings,
// window, local server, data), runs the frame loop and tears everything down in a fixed order.
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/input/input_host.h"
#include "client/input/mouse.h"
#include "client/frame_pacer.h"
#include "client/net/dispatch_target.h"
#include "client/ui/dialog_host.h"
#include "client/text/font.h"

class CConsole;
class CDialog;
class CGame;
class CKeyboard;
class CMouse;
class CEngine;

// The draw mode every scene of the client starts from, with environment maps lit.
void ApplyClientRenderStates(CEngine* render);
// The scene the table is drawn in: up vector, near and far planes, focal, viewport, the render
// states, the point light at (500, -100, 500) and the ambient.
void SetClientSceneDefaults(CEngine* render);

class CClient : public CDispatchTarget, public CDialogHost, public CInputHost {
 public:
  // Builds the members only; StartUp does the whole start-up and MainLoop runs the game.
  CClient();
  // The teardown: server asked to quit, everything freed in order, the renderer last.
  ~CClient() override;
  CClient(const CClient&) = delete;
  CClient& operator=(const CClient&) = delete;

  // False when the client cannot run: no window or device, or no font to write with. The
  // reason has been told on standard error; the program then ends with a failure. A quit asked
  // during the intro ends the start-up there, with the running flag down.
  bool StartUp();
  // For tests of a client made without StartUp: it takes over a renderer, a card table and a
  // console (each may be null), as StartUp would have made them.
  void AdoptForTest(CEngine* render, CGame* game, CConsole* console);
  // Runs frames, paced, until the running flag drops.
  void MainLoop();
  // One frame of the loop; false when the loop must end. The window's close button, SIGTERM
  // and SIGINT (SDL_QUIT) end it as the exit dialog's Yes does.
  bool Frame();
  // The frames drawn so far, the intro's included (the loop's turns at rest draw none).
  long DrawnFrames() const { return drawnFrames_; }

  bool LaunchLocalServer();
  void ReinitVideo(int width, int height, int fullScreen) override;

  // The dialog stack: the pushed dialog becomes current over the previous one.
  void PushDialog(CDialog* dialog) override;
  void PopDialog() override;
  void KillAllDialogs() override;
  // The slot of the server's question box or score table: a new box replaces an open one; the
  // serial the event manager gave it tells its answer from a replaced box's.
  void SetGameDialog(CDialog* dialog, int serial = 0);
  void KillGameDialog() override;
  CDialog* GetGameDialog() const override { return gameDialog_; }
  // Dialogs closed while an event is routed through them wait here until the routing is over.
  void DeleteLater(CDialog* dialog);
  void DeletePendingDialogs();

  void Quit() override { running_ = false; }
  bool IsRunning() const { return running_; }
  std::string GetGameName() const override { return gameName_; }
  void SetGameName(const std::string& name) override { gameName_ = name; }
  const std::string& GetPlayerName() const override { return playerName_; }
  void SetPlayerName(const std::string& name) override { playerName_ = name; }
  const std::string& GetLanguage() const override { return language_; }
  CEngine* GetRender() const { return render_; }
  CGame* GetGame() const override { return game_; }
  CDialog* GetCurrentDialog() const override { return currentDialog_; }
  // The dialogs stacked below the current one.
  int GetDialogDepth() const { return static_cast<int>(dialogStack_.size()); }
  CConsole* GetConsole() const override { return console_; }
  int GetLobbyMode() const override { return lobbyMode_; }

  int FullScreen = 0, Width = 800, Height = 600, Sound = 1, Music = 1;
  VideoSound GetVideoSound() const override { return {Width, Height, FullScreen, Sound, Music}; }
  void SetVideoSound(const VideoSound& settings) override;

  // --- what the event manager asks of the client (see CDispatchTarget) -----------------
  bool IsGameRunning() override;
  bool HasCardTable() override;
  int GetGameId() override;
  int GetContainerCount() override;
  void CreateContainer(int type, int player, int x, int y, int z, int angleX, int angleY, int angleZ,
                       int visible) override;
  void CreateCard(int container, int id, int group, int value, const char* faceFile, const char* textureSet,
                  int visible) override;
  void SetCardSize(int width, int height) override;
  int MoveCard(int card, int container, int position, int duration, int visible, int chain) override;
  void PointCard(int card) override;
  void SetPlayableCards(const std::vector<int>& cards) override;
  void FlipSelectedCard(int container, int card) override;
  void SetContainerPosition(int container, float x, float y, float z) override;
  void SetContainerRotation(int container, float angleX, float angleY, float angleZ) override;
  void RelayoutContainers() override;
  void AddTableText(int id, int x, int y, const char* text) override;
  void SetTableText(int id, const char* text) override;
  void ClearTableTexts() override;
  void ResetTable() override;
  void AddCameraYaw(float radians) override;
  void AddCameraPitch(float radians) override;
  void AddCameraDistance(float distance) override;
  void SetCameraPosition(float x, float y, float z) override;
  void SetCameraTarget(float x, float y, float z) override;
  void SetTopView(int on) override;
  void ToggleLastTrick() override;
  void Screenshot(const char* prefix) override;
  int GetCurrentDialogId() override;
  bool EscapeCurrentDialog() override;
  int GetGameDialogSerial() override;
  void OpenQuestionBox(const DialogBoxContent& box, int serial) override;
  void OpenScoreBox(const ScoreTable& table, int serial) override;
  void PushMainMenu() override;
  void PushGameMenu() override;
  void PushGameOptions() override;
  void PushRules() override;
  void PushLeaveGame() override;
  void ClearWaitingRoom() override;
  void AddWaitingRoomLine(const char* line) override;
  bool IsLobbyRefreshOn() override;
  void AddConsoleMessage(const char* line) override;
  void PlaySound(int id) override;

 private:
  void DrawCornerButtons();
  // Tells why the client cannot start (a message box, on standard error); false.
  static bool Refuse(const std::string& why);
  // The connection to the server was lost (the server ended or stopped answering) and the
  // event manager has closed the game: the player is told in the main menu, and a fresh local
  // server is started for the next game.
  void ServeLostServer();
  // The local server ended by itself with that exit code: when it could not start (its port taken
  // by another program, or another failure), the player is told so in a box.
  void ServeServerEnd(int exitCode);

  CEngine* render_ = nullptr;
  CMouse* mouse_ = nullptr;
  CKeyboard* keyboard_ = nullptr;
  CGame* game_ = nullptr;
  std::string language_ = "fr";
  CFont font_;                       // the corner buttons' font
  int cornerSprites_[CornerButtons::kRows] = {-1, -1, -1, -1};
  int topView_ = 0;
  float savedCameraPosition_[3] = {0, 0, 0};
  float savedCameraTarget_[3] = {0, 0, 0};
  int lobbyMode_ = 0, lobbyRefresh_ = 0;
  std::string gameName_, playerName_;
  std::vector<CDialog*> dialogStack_;  // bottom first
  CDialog* currentDialog_ = nullptr;
  CDialog* gameDialog_ = nullptr;
  int gameDialogSerial_ = 0;
  std::vector<CDialog*> pendingDeletes_;
  CConsole* console_ = nullptr;
  bool running_ = true;
  bool serverLaunched_ = false;
  uint32_t lastTime_ = 0;
  long drawnFrames_ = 0;
  CFramePacer pacer_;
};
