#include "client/net/dispatch.h"

#include <cstdio>
#include <string>
#include <vector>

#include "client/net/dispatch_target.h"
#include "client/net/local_events.h"
#include "client/net/network.h"
#include "common/box_messages.h"
#include "common/message.h"
#include "common/server_messages.h"
#include "common/user_folder.h"
#include "common/protocol.h"

namespace {
// The waiting room's dialog id.
constexpr int kWaitingRoomId = 102;
// The lobby prefix holds at most this many characters.
constexpr size_t kLobbyPrefixLimit = 255;
// A score table shows at most this many breakdown lines, each cut to this many characters.
constexpr size_t kScoreLineLimit = 16, kScoreLineTextLimit = 120;

// Parameter i as a text; a missing one reads as "".
const char* Text(const Message& m, int i) {
  const char* text = m.GetString(i);
  return text ? text : "";
}

std::string Cut(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// A message dropped for what it carries: said on standard error, and counted.
void Refuse(const Message& m, const std::string& why) {
  ++Dispatcher().refused;
  std::fprintf(stderr, "Pelmora: message %d refused: %s\n", m.GetType(), why.c_str());
}

bool IsContainer(CDispatchTarget& t, int index) { return index >= 0 && index < t.GetContainerCount(); }

void ConsoleLine(CDispatchTarget& t, const Message& m) {
  const std::string line = m.GetInt(0) == 0 ? std::string(Text(m, 1)) + "> " + Text(m, 2)
                                            : std::string("> ") + Text(m, 1);
  t.AddConsoleMessage(Cut(line, kDispatchLineLimit).c_str());
}

void WaitingRoomLine(DispatchState& d, CDispatchTarget& t, const Message& m) {
  const std::string line = d.lobbyPrefix + " : " + Text(m, 0) + (m.GetInt(1) == 1 ? " / Human" : " / AI");
  t.AddWaitingRoomLine(Cut(line, kDispatchLineLimit).c_str());
}

void QuestionBox(DispatchState& d, CDispatchTarget& t, const Message& m) {
  DialogBoxContent box;
  if (!ReadDialogBox(MessageParams(m), box)) return Refuse(m, "no answer flag, title, n and m");
  t.OpenQuestionBox(box, ++d.lastBoxSerial);
  d.seatAsked = box.answerExpected != 0;
}

void ScoreLine(DispatchState& d, const Message& m) {
  ScoreTableLine line;
  const std::string wrong = ReadScoreLine(MessageParams(m), line);
  if (!wrong.empty()) return Refuse(m, wrong);
  line.text = Cut(line.text, kScoreLineTextLimit);
  if (d.scoreLines.size() < kScoreLineLimit) d.scoreLines.push_back(std::move(line));
}

void ScoreBox(DispatchState& d, CDispatchTarget& t, const Message& m) {
  ScoreTable table;
  const std::string wrong = ReadScoreBox(MessageParams(m), table);
  table.lines.swap(d.scoreLines);
  d.scoreLines.clear();
  if (!wrong.empty()) return Refuse(m, wrong);
  t.OpenScoreBox(table, ++d.lastBoxSerial);
  d.seatAsked = false;
}

// A box's answer goes to the server only while that box is still the one in the slot: an answer
// queued for a box that a newer one has replaced would answer the wrong question.
void Answer(CDispatchTarget& t, const Message& m) {
  const int serial = m.GetInt(1);
  if (serial == 0 || serial != t.GetGameDialogSerial()) return;
  Message* answer = new Message();
  answer->SetType(DIALOG_RESULT);
  answer->AddInt(m.GetInt(0));
  CNetwork::Send(answer);
  t.KillGameDialog();
  Dispatcher().seatAsked = false;
}

void ScreenCapture(DispatchState& d, CDispatchTarget& t) {
  char prefix[1100];
  std::snprintf(prefix, sizeof prefix, "%scaptures/capture_%02d_", GamePath, d.screenshotCounter++);
  t.Screenshot(prefix);
}

// LEGAL_CARDS: n, then exactly n card ids.
void PlayableCards(CDispatchTarget& t, const Message& m) {
  const int n = m.GetInt(0);
  if (n < 0 || n != m.GetCount() - 1) return Refuse(m, std::to_string(m.GetCount() - 1) + " card ids for n " + std::to_string(n));
  std::vector<int> ids;
  for (int i = 1; i <= n; ++i) ids.push_back(m.GetInt(i));
  if (t.IsGameRunning()) t.SetPlayableCards(ids);
}

bool CanOpenGameDialog(CDispatchTarget& t) { return t.GetGameDialogSerial() == 0 && t.IsGameRunning(); }
}  // namespace

DispatchState& Dispatcher() {
  static DispatchState state;
  return state;
}

bool IsLocalOnlyType(int type) {
  switch (type) {
    case CAMERA_YAW_MINUS: case CAMERA_YAW_PLUS: case CAMERA_PITCH_MINUS: case CAMERA_PITCH_PLUS:
    case CAMERA_ZOOM_MINUS: case CAMERA_ZOOM_PLUS: case RELAYOUT_CONTAINERS: case SCRIPT_REQUEST:
    case CREATE_REQUEST: case JOIN_REQUEST: case ACTION: case MOVE_END: case QUIT:
    case DIALOG_RESULT: case TOP_VIEW_ON: case TOP_VIEW_OFF: case OPEN_OPTIONS: case OPEN_RULES:
    case OPEN_LEAVE_GAME: case LAST_TRICK: case SCREEN_CAPTURE:
      return true;
    default:
      return false;
  }
}

void Dispatch(Message*& message, bool remote) {
  DispatchState& d = Dispatcher();
  const Message& m = *message;
  const int type = m.GetType();
  if (remote && IsLocalOnlyType(type)) return Refuse(m, "only the client itself queues this type");
  if (remote && m.GetCount() < ServerMessageMinimumCount(type))
    return Refuse(m, std::to_string(m.GetCount()) + " parameters, " +
                         std::to_string(ServerMessageMinimumCount(type)) + " expected");
  if (!d.target) return;
  CDispatchTarget& t = *d.target;

  switch (type) {
    case CAMERA_YAW_MINUS: t.AddCameraYaw(-m.GetFloat(0)); break;
    case CAMERA_YAW_PLUS: t.AddCameraYaw(m.GetFloat(0)); break;
    case CAMERA_PITCH_MINUS: t.AddCameraPitch(-m.GetFloat(0)); break;
    case CAMERA_PITCH_PLUS: t.AddCameraPitch(m.GetFloat(0)); break;
    case CAMERA_ZOOM_MINUS: t.AddCameraDistance(-m.GetFloat(0)); break;
    case CAMERA_ZOOM_PLUS: t.AddCameraDistance(m.GetFloat(0)); break;
    case RELAYOUT_CONTAINERS: t.RelayoutContainers(); break;
    case SCRIPT_REQUEST: case CREATE_REQUEST: case JOIN_REQUEST:
      CNetwork::Send(message);  // the send takes the message over
      message = nullptr;
      break;
    case START_REPLY: SetNbPlayer(m.GetInt(0)); break;
    case JOIN_REPLY_STATUS_BEGIN:
      if (t.GetCurrentDialogId() == kWaitingRoomId) t.ClearWaitingRoom();
      break;
    case JOIN_REPLY_STATUS_TEAM:
      if (t.GetCurrentDialogId() == kWaitingRoomId) d.lobbyPrefix = Cut(Text(m, 0), kLobbyPrefixLimit);
      break;
    case JOIN_REPLY_STATUS_PLAYER:
      if (t.GetCurrentDialogId() == kWaitingRoomId) WaitingRoomLine(d, t, m);
      break;
    case INIT_CONTAINER:
      // Every container takes its index, an unknown type too (the table makes it a hidden
      // reserve), so that the server's later indexes name the same containers.
      t.CreateContainer(m.GetInt(0), m.GetInt(1), m.GetInt(2), m.GetInt(3), m.GetInt(4), m.GetInt(5), m.GetInt(6),
                        m.GetInt(7), m.GetInt(8));
      break;
    case INIT_PLAYER:
      t.SetCameraPosition(static_cast<float>(m.GetInt(1)), static_cast<float>(m.GetInt(2)),
                          static_cast<float>(m.GetInt(3)));
      t.SetCameraTarget(static_cast<float>(m.GetInt(4)), static_cast<float>(m.GetInt(5)),
                        static_cast<float>(m.GetInt(6)));
      t.AddCameraDistance(400);
      break;
    case INIT_CARD:
      if (!IsContainer(t, m.GetInt(0))) return Refuse(m, "no container " + std::to_string(m.GetInt(0)));
      t.CreateCard(m.GetInt(0), m.GetInt(1), m.GetInt(2), m.GetInt(3), Text(m, 4), Text(m, 5), m.GetInt(6));
      break;
    case CARD_SIZE:
      if (m.GetInt(0) <= 0 || m.GetInt(1) <= 0) return Refuse(m, "a card size must be positive");
      t.SetCardSize(m.GetInt(0), m.GetInt(1));
      break;
    case MOVE_CARD:
      // A move the table cannot apply (no such card or container) still reaches it: the server
      // counts an acknowledgement for every MOVE_CARD, and the table sends that one at once.
      t.MoveCard(m.GetInt(0), m.GetInt(1), m.GetInt(2), m.GetInt(3), m.GetInt(4), m.GetInt(5));
      break;
    case MESSAGE: ConsoleLine(t, m); break;
    case MIX: t.PlaySound(8); break;
    case BEST_MOVE:
      if (t.IsGameRunning()) t.PointCard(m.GetInt(0));
      break;
    case CONTAINER_POSITION:
    case CONTAINER_ROTATION: {
      const int c = m.GetInt(0);
      if (!IsContainer(t, c)) return Refuse(m, "no container " + std::to_string(c));
      const float x = static_cast<float>(m.GetInt(1)), y = static_cast<float>(m.GetInt(2)),
                  z = static_cast<float>(m.GetInt(3));
      if (type == CONTAINER_POSITION) t.SetContainerPosition(c, x, y, z);
      else t.SetContainerRotation(c, x, y, z);
      break;
    }
    case LEGAL_CARDS: return PlayableCards(t, m);
    case FLIP_SELECTION:
      if (!t.IsGameRunning()) break;
      if (!IsContainer(t, m.GetInt(1))) return Refuse(m, "no container " + std::to_string(m.GetInt(1)));
      t.FlipSelectedCard(m.GetInt(1), m.GetInt(2));
      break;
    case PLAY_SOUND: t.PlaySound(10); break;
    case QUIT:
      // Escape closes the in-game menu or a message box; over the table it opens the menu.
      if (!t.EscapeCurrentDialog() && CanOpenGameDialog(t)) t.PushGameMenu();
      break;
    case DIALOG_BOX: return QuestionBox(d, t, m);
    case DIALOG_RESULT: Answer(t, m); break;
    case SCORE_LINE: return ScoreLine(d, m);
    case SCORE_BOX: return ScoreBox(d, t, m);
    case CREATE_TEXT: t.AddTableText(m.GetInt(0), m.GetInt(1), m.GetInt(2), Text(m, 3)); break;
    case SET_TEXT: t.SetTableText(m.GetInt(0), Text(m, 1)); break;
    case CLEAR_TEXT: t.ClearTableTexts(); break;
    case TOP_VIEW_ON: t.SetTopView(1); break;
    case TOP_VIEW_OFF: t.SetTopView(0); break;
    case PLAYER_JOINED:
      if (t.IsLobbyRefreshOn()) {
        Message* status = new Message();
        status->SetType(JOIN_REQUEST_STATUS);
        status->AddInt(t.GetGameId());
        CNetwork::Send(status);
      }
      break;
    case CURRENT_PLAYER: SetCurrentPlayer(m.GetInt(0)); break;
    case END_GAME: d.returnToMenu = true; break;
    case OPEN_OPTIONS:
      if (CanOpenGameDialog(t)) t.PushGameOptions();
      break;
    case OPEN_LEAVE_GAME:
      if (CanOpenGameDialog(t)) t.PushLeaveGame();
      break;
    case OPEN_RULES:
      if (t.GetGameDialogSerial() == 0 && t.HasCardTable() && t.IsGameRunning()) t.PushRules();
      break;
    case LAST_TRICK:
      if (t.GetGameDialogSerial() == 0 && t.HasCardTable() && t.IsGameRunning()) t.ToggleLastTrick();
      break;
    case SCREEN_CAPTURE: ScreenCapture(d, t); break;
    default: break;
  }
}
