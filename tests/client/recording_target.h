// A stand-in for the client object under the event manager: it records every call as one line
// ("CreateCard 0 12 1 7 c07.png classic 1") and plays the few pieces of state the dispatcher
// asks about (game running, containers, the current dialog, the question-box slot).
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "client/net/dispatch_target.h"
#include "common/box_messages.h"

// Turns each call the event manager makes into one text line, so a test can compare what was asked
// of the client with a plain string. Overrides that ask something answer from public fields, which
// a test sets beforehand and some of the recorded calls change as well. The other overrides go
// through Record, or build their line themselves when the argument is a list, and append to calls
// in the order they arrive. A test then reads the lines with Take or straight from calls, and
// finds the full content of the last box or score table in its own field.
class RecordingTarget : public CDispatchTarget {
 public:
  std::vector<std::string> calls;
  // ResetTable clears this and no override sets it again, so a test that goes on after a reset
  // must do so itself.
  bool gameRunning = true;
  bool cardTable = true;
  int gameId = 77;
  int containers = 0;
  // A negative value means that no dialog is open.
  int currentDialogId = -1;
  // Zero means the slot is empty; opening a question or score box stores its serial here.
  int boxSerial = 0;  // the box in the slot
  bool lobbyRefresh = false;
  DialogBoxContent lastBox;
  ScoreTable lastScores;
  // The moves started and not yet ended by the test's stand-in move manager: their chains.
  std::vector<int> runningMoves;
  // Zero accepts a move; any other value is handed back to the caller and the move is not added to
  // runningMoves.
  int moveResult = 0;

  std::string Last() const { return calls.empty() ? "" : calls.back(); }
  // Joins the lines with "; " and empties the list, so the next Take returns only later calls;
  // with nothing recorded it returns "".
  std::string Take() {
    std::string all;
    for (const std::string& c : calls) all += (all.empty() ? "" : "; ") + c;
    calls.clear();
    return all;
  }

  bool IsGameRunning() override { return gameRunning; }
  bool HasCardTable() override { return cardTable; }
  int GetGameId() override { return gameId; }
  int GetContainerCount() override { return containers; }
  // Counts every container whatever its type, so the next GetContainerCount already includes it.
  void CreateContainer(int type, int player, int x, int y, int z, int ax, int ay, int az, int visible) override {
    ++containers;
    Record("CreateContainer", type, player, x, y, z, ax, ay, az, visible);
  }
  void CreateCard(int container, int id, int group, int value, const char* face, const char* set,
                  int visible) override {
    Record("CreateCard", container, id, group, value, face, set, visible);
  }
  void SetCardSize(int w, int h) override { Record("SetCardSize", w, h); }
  int MoveCard(int card, int container, int position, int duration, int visible, int chain) override {
    Record("MoveCard", card, container, position, duration, visible, chain);
    if (moveResult == 0) runningMoves.push_back(chain);
    return moveResult;
  }
  void PointCard(int card) override { Record("PointCard", card); }
  // The list has no fixed length, so the line is built here: ids 12 and 7 give "SetPlayableCards
  // 12 7", and an empty list gives the bare name.
  void SetPlayableCards(const std::vector<int>& cards) override {
    std::string line = "SetPlayableCards";
    for (int id : cards) line += " " + std::to_string(id);
    calls.push_back(line);
  }
  void FlipSelectedCard(int container, int card) override { Record("FlipSelectedCard", container, card); }
  void SetContainerPosition(int c, float x, float y, float z) override { Record("SetContainerPosition", c, x, y, z); }
  void SetContainerRotation(int c, float x, float y, float z) override { Record("SetContainerRotation", c, x, y, z); }
  void RelayoutContainers() override { Record("RelayoutContainers"); }
  void AddTableText(int id, int x, int y, const char* text) override { Record("AddTableText", id, x, y, text); }
  void SetTableText(int id, const char* text) override { Record("SetTableText", id, text); }
  void ClearTableTexts() override { Record("ClearTableTexts"); }
  // Leaves the dialog id and the box serial as they are.
  void ResetTable() override {
    gameRunning = false;
    containers = 0;
    runningMoves.clear();
    Record("ResetTable");
  }
  void AddCameraYaw(float r) override { Record("AddCameraYaw", r); }
  void AddCameraPitch(float r) override { Record("AddCameraPitch", r); }
  void AddCameraDistance(float d) override { Record("AddCameraDistance", d); }
  void SetCameraPosition(float x, float y, float z) override { Record("SetCameraPosition", x, y, z); }
  void SetCameraTarget(float x, float y, float z) override { Record("SetCameraTarget", x, y, z); }
  void SetTopView(int on) override { Record("SetTopView", on); }
  void ToggleLastTrick() override { Record("ToggleLastTrick"); }
  void Screenshot(const char* prefix) override { Record("Screenshot", prefix); }
  int GetCurrentDialogId() override { return currentDialogId; }
  // With no dialog open it returns false and records nothing.
  bool EscapeCurrentDialog() override {
    if (currentDialogId < 0) return false;
    Record("EscapeCurrentDialog");
    return true;
  }
  int GetGameDialogSerial() override { return boxSerial; }
  // The line holds only the title and the two counts, as in "OpenQuestionBox 2 Titre 1 2"; the
  // texts and options themselves are kept in lastBox.
  void OpenQuestionBox(const DialogBoxContent& box, int serial) override {
    lastBox = box;
    boxSerial = serial;
    Record("OpenQuestionBox", serial, box.title, static_cast<int>(box.texts.size()),
           static_cast<int>(box.options.size()));
  }
  void OpenScoreBox(const ScoreTable& table, int serial) override {
    lastScores = table;
    boxSerial = serial;
    Record("OpenScoreBox", serial, table.turns, table.teams, table.seats);
  }
  void KillGameDialog() override {
    boxSerial = 0;
    Record("KillGameDialog");
  }
  void KillAllDialogs() override {
    currentDialogId = -1;
    Record("KillAllDialogs");
  }
  void PushMainMenu() override { Record("PushMainMenu"); }
  void PushGameMenu() override { Record("PushGameMenu"); }
  void PushGameOptions() override { Record("PushGameOptions"); }
  void PushRules() override { Record("PushRules"); }
  void PushLeaveGame() override { Record("PushLeaveGame"); }
  void ClearWaitingRoom() override { Record("ClearWaitingRoom"); }
  void AddWaitingRoomLine(const char* line) override { Record("AddWaitingRoomLine", line); }
  bool IsLobbyRefreshOn() override { return lobbyRefresh; }
  void AddConsoleMessage(const char* line) override { Record("AddConsoleMessage", line); }
  void PlaySound(int id) override { Record("PlaySound", id); }

 private:
  // Uses the stream's default format, so a float of 1 is written "1" and -0.25 stays "-0.25".
  template <typename T>
  static void Put(std::ostringstream& line, const T& value) {
    line << ' ' << value;
  }
  // Chosen over the template for C strings, because streaming a null pointer is undefined; a null
  // fails the test but the line is still recorded.
  static void Put(std::ostringstream& line, const char* text) {
    if (!text) ADD_FAILURE() << "a null text reached the client";
    line << ' ' << (text ? text : "(null)");
  }
  // The fold over the comma operator writes the arguments from left to right, and with none the
  // line is just the name.
  template <typename... Args>
  void Record(const char* name, const Args&... args) {
    std::ostringstream line;
    line << name;
    (Put(line, args), ...);
    calls.push_back(line.str());
  }
};
