// The client's event queue and dispatcher on arbitrary server traffic. Each line of the input is
// the text of one frame ("type|count|p1|..."); a line starting with '~' is a local event of the
// client instead. The frames go through a socket into the client's frame reader, every message
// it yields is read as a dialog box and as a score box, then posted to the event manager over a
// recording client, and the queue is stepped on a clock of the fuzzer's own: after each message,
// then until it is empty, ending the moves the client started as the move manager would.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client/net/event_manager.h"
#include "client/net/local_events.h"
#include "client/net/network.h"
#include "common/box_messages.h"
#include "common/message.h"
#include "tests/client/recording_target.h"

namespace {
uint32_t now = 1000;
uint32_t Clock() { return now; }

// A failure the recording client reports (a null text reaching it) is a finding.
class TrapOnFailure : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (result.failed()) __builtin_trap();
  }
};

struct Line {
  bool local;
  std::string text;
};

std::vector<Line> Lines(const uint8_t* data, size_t size) {
  std::vector<Line> lines;
  size_t begin = 0;
  while (begin < size) {
    size_t end = begin;
    while (end < size && data[end] != '\n') end++;
    Line line{false, std::string(reinterpret_cast<const char*>(data) + begin, end - begin)};
    if (!line.text.empty() && line.text[0] == '~') {
      line.local = true;
      line.text.erase(0, 1);
    }
    lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}

// The frames of the lines, written into one end of a socket pair that is then closed; returns
// the other end, or -1.
int FramesOf(const std::vector<Line>& lines) {
  std::string frames;
  for (const Line& line : lines) {
    const uint32_t length = static_cast<uint32_t>(line.text.size() + 1);
    for (int k = 0; k < 4; k++) frames += static_cast<char>(length >> (8 * k));
    frames += line.text;
    frames += '\0';
  }
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return -1;
  const int buffer = 1 << 20;
  setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  size_t sent = 0;
  while (sent < frames.size()) {
    const ssize_t n = send(fds[0], frames.data() + sent, frames.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  close(fds[0]);
  return fds[1];
}

void ReadBoxes(const Message& m) {
  const std::vector<std::string> params = MessageParams(m);
  if (static_cast<int>(params.size()) != m.GetCount()) __builtin_trap();
  DialogBoxContent box;
  if (ReadDialogBox(params, box)) {
    if (4 + box.texts.size() + box.options.size() > params.size()) __builtin_trap();
  } else if (params.size() >= 4 || !box.title.empty() || !box.texts.empty() || !box.options.empty()) {
    __builtin_trap();
  }
  ScoreTable table;
  if (ReadScoreBox(params, table).empty()) {
    if (table.teams < 0 || table.teams > kScoreBoxTeamLimit || table.seats < 0 || table.seats > kScoreBoxSeatLimit ||
        table.turns < 0)
      __builtin_trap();
    if (table.totals.size() != static_cast<size_t>(table.teams)) __builtin_trap();
    for (int team : table.seatTeams)
      if (team < 0 || team >= table.teams) __builtin_trap();
    for (const std::vector<int>& turn : table.turnScores)
      if (turn.size() != static_cast<size_t>(table.teams)) __builtin_trap();
  }
}

void Step(RecordingTarget& target) {
  now += kEventStepMs + 1;
  if (CEventManager::Process() == 0) CNetwork::ClearMustQuit();
  // The moves the client started end at once; nothing is connected to hear their ends.
  target.runningMoves.clear();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testing::UnitTest::GetInstance()->listeners().Append(new TrapOnFailure);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<Line> lines = Lines(data, size);
  const int s = FramesOf(lines);
  if (s < 0) return 0;
  RecordingTarget target;
  CEventManager::SetClock(Clock);
  CEventManager::Init(&target);
  for (const Line& line : lines) {
    Message* m = Message::Read(s);
    if (!m) break;
    ReadBoxes(*m);
    if (line.local) CEventManager::Post(m);
    else CEventManager::PostFromServer(m);
    Step(target);
  }
  close(s);
  // Every message is applied within a few steps of its own; what the steps leave is a fault.
  for (size_t i = 0; i < 2 * lines.size() + 4 && CEventManager::GetQueueLength() > 0; ++i) Step(target);
  if (CEventManager::GetQueueLength() != 0) __builtin_trap();
  CNetwork::Disconnect();
  CEventManager::Release();
  CNetwork::ClearMustQuit();
  return 0;
}
