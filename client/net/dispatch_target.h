// What the event manager asks of the rest of the client when it applies a message: the client
// object's dialogs and views, its card table, camera, console and sound. The client object
// implements it (reaching the card table through its CGame and the camera through its
// renderer); tests implement it to record the calls.
//
// Every call comes on the main thread, from CEventManager::Process, with the queue lock held:
// an implementation may send (CNetwork::Send) but must not post to the queue, and must not
// disconnect. Texts are never null (a missing parameter reads as ""), and they live only for
// the call: copy what is kept. The event manager has checked, before calling:
//   - counts: DIALOG_BOX texts and options and SCORE_BOX tables are what the message carries;
//   - container indexes: 0 <= index < GetContainerCount(), except MOVE_CARD's destination
//     (the table acknowledges a move it cannot apply) and INIT_CONTAINER's type (an unknown
//     one still takes its index);
//   - CARD_SIZE: width and height > 0;
//   - that a server message carried every parameter its type has.
// Card ids are not checked here: the card table finds the card or does nothing.
#pragma once

#include <vector>

struct DialogBoxContent;
struct ScoreTable;

class CDispatchTarget {
 public:
  virtual ~CDispatchTarget() = default;

  // --- the card table (CGame) ----------------------------------------------------------
  // Whether a game runs (the card table's running flag) and whether a card table exists.
  virtual bool IsGameRunning() = 0;
  virtual bool HasCardTable() = 0;
  // The card table's game id, sent back in JOIN_REQUEST_STATUS.
  virtual int GetGameId() = 0;
  // Containers created so far; the container indexes of the server's messages count from 0.
  virtual int GetContainerCount() = 0;
  virtual void CreateContainer(int type, int player, int x, int y, int z, int angleX, int angleY, int angleZ,
                               int visible) = 0;
  virtual void CreateCard(int container, int id, int group, int value, const char* faceFile,
                          const char* textureSet, int visible) = 0;
  virtual void SetCardSize(int width, int height) = 0;
  // A server move, applied to the table at once in the order the server sent it: the card goes
  // to that container and position, and its move runs over the card table's own move time (a
  // share of it for a duration under the server's usual 800 ms) after the earlier moves of its
  // card and of its chain. When the move
  // ends, the move manager sends MOVE_END (503, no parameters) to the server, for every chain,
  // 0 included. -1 when no move starts (no such card or container): the table has then sent
  // MOVE_END at once.
  virtual int MoveCard(int card, int container, int position, int duration, int visible, int chain) = 0;
  virtual void PointCard(int card) = 0;
  // LEGAL_CARDS: the cards of the seat's own hand that it may play now.
  virtual void SetPlayableCards(const std::vector<int>& cards) = 0;
  virtual void FlipSelectedCard(int container, int card) = 0;
  virtual void SetContainerPosition(int container, float x, float y, float z) = 0;
  virtual void SetContainerRotation(int container, float angleX, float angleY, float angleZ) = 0;
  virtual void RelayoutContainers() = 0;
  virtual void AddTableText(int id, int x, int y, const char* text) = 0;
  virtual void SetTableText(int id, const char* text) = 0;
  virtual void ClearTableTexts() = 0;
  // CGame::Reset: the table emptied, the moves dropped, the menu music. The event manager
  // clears its queue itself afterwards.
  virtual void ResetTable() = 0;

  // --- camera and view -----------------------------------------------------------------
  virtual void AddCameraYaw(float radians) = 0;
  virtual void AddCameraPitch(float radians) = 0;
  virtual void AddCameraDistance(float distance) = 0;
  virtual void SetCameraPosition(float x, float y, float z) = 0;
  virtual void SetCameraTarget(float x, float y, float z) = 0;
  // On: the camera's place is kept and it looks at the table's middle from (0, 500, 2000); off:
  // the kept place comes back.
  virtual void SetTopView(int on) = 0;
  // The last trick shown again over the table, or the view of it closed.
  virtual void ToggleLastTrick() = 0;
  // The renderer's screenshot: the prefix is a path to which the engine adds the first free
  // four-digit number and ".png".
  virtual void Screenshot(const char* prefix) = 0;

  // --- dialogs -------------------------------------------------------------------------
  // The id of the current dialog (102: the waiting room); -1 when none is current.
  virtual int GetCurrentDialogId() = 0;
  // The serial of the question box or score table in the client's slot; 0 when the slot is
  // empty. A box answers with a local DIALOG_RESULT {answer, serial}, posted once.
  virtual int GetGameDialogSerial() = 0;
  // Builds a question box (GameDialogBox, id 0) or a score table (ScoreDialogBox, with arrows
  // when it has more than 5 turns) and puts it in the slot in place of any open one.
  virtual void OpenQuestionBox(const DialogBoxContent& box, int serial) = 0;
  virtual void OpenScoreBox(const ScoreTable& table, int serial) = 0;
  // Closes the box in the slot, when there is one, and empties the slot.
  virtual void KillGameDialog() = 0;
  // Closes the current dialog and every dialog stacked below it.
  virtual void KillAllDialogs() = 0;
  // Pushes a new dialog: the main menu (title text 0), the in-game menu (text 24), the in-game
  // settings (text 6), the rules viewer of the running game (text 17).
  virtual void PushMainMenu() = 0;
  virtual void PushGameMenu() = 0;
  virtual void PushGameOptions() = 0;
  virtual void PushRules() = 0;
  // The box that asks whether to leave the game (title text 5, question text 26).
  virtual void PushLeaveGame() = 0;
  // Escape while a dialog is current: the dialog closes when Escape closes it (the in-game menu,
  // the message boxes). True when a dialog is current, closed or not.
  virtual bool EscapeCurrentDialog() = 0;
  // The waiting room (the current dialog when its id is 102).
  virtual void ClearWaitingRoom() = 0;
  virtual void AddWaitingRoomLine(const char* line) = 0;
  // The client's lobby refresh flag.
  virtual bool IsLobbyRefreshOn() = 0;

  // --- console and sound ---------------------------------------------------------------
  virtual void AddConsoleMessage(const char* line) = 0;
  virtual void PlaySound(int id) = 0;
};
