#include "client/text/notice.h"

#include <cstdio>

namespace {
struct NoticeState {
  void (*take)(void* taker, const char* text) = nullptr;
  void* taker = nullptr;
  std::vector<std::string> kept;  // told while no taker was set
};

NoticeState& State() {
  static NoticeState state;
  return state;
}
}  // namespace

void Notice(const char* text) {
  const char* line = text ? text : "";
  std::fprintf(stderr, "Pelmora: %s\n", line);
  NoticeState& s = State();
  if (s.take)
    s.take(s.taker, line);
  else
    s.kept.push_back(line);
}

void SetNoticeTaker(void (*take)(void* taker, const char* text), void* taker) {
  NoticeState& s = State();
  s.take = take;
  s.taker = taker;
  if (!take) return;
  std::vector<std::string> kept;
  kept.swap(s.kept);
  for (const std::string& line : kept) take(taker, line.c_str());
}

void DropNoticeTaker(const void* taker) {
  NoticeState& s = State();
  if (s.taker != taker) return;
  s.take = nullptr;
  s.taker = nullptr;
}
