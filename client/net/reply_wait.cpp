/*
 * Holds the one pending wait in a function-local static and drives it by polling. AwaitReply
 * stamps the start; ServeReplyWait then feeds frames to Take until the reply is whole, the
 * connection fails or time runs out.
 */
#include "client/net/reply_wait.h"

#include <SDL.h>

#include "client/net/network.h"
#include "common/message.h"

namespace {
struct Waiting {
  std::unique_ptr<CReplyWait> wait;
  uint32_t startedAt = 0;
  bool told = false;
};

Waiting& Current() {
  static Waiting current;
  return current;
}

// Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x100 gives 512 ms.
uint32_t Elapsed() { return SDL_GetTicks() - Current().startedAt; }

// Ends the wait before its End runs, which may start the next one.
void Finish(bool whole) {
  std::unique_ptr<CReplyWait> ended = std::move(Current().wait);
  ended->End(whole);
}
}  // namespace

void AwaitReply(std::unique_ptr<CReplyWait> wait) {
  CancelReplyWait();
  Waiting& w = Current();
  w.wait = std::move(wait);
  w.startedAt = SDL_GetTicks();
  w.told = false;
}

bool ReplyAwaited() { return Current().wait != nullptr; }

bool ServeReplyWait() {
  Waiting& w = Current();
  if (!w.wait) return false;
  for (;;) {
    Message* message = nullptr;
    const FrameReader::Step step = CNetwork::ReceiveReady(&message);
    if (step == FrameReader::Step::kFailed) {
      Finish(false);
      return true;
    }
    if (step == FrameReader::Step::kWaiting) break;
    if (w.wait->Take(std::unique_ptr<Message>(message))) {
      // Leaves the loop at once, as End may have started another wait in the same slot.
      Finish(true);
      return true;
    }
  }
  // Tested after reading, so a reply already here at the deadline still counts.
  if (Elapsed() >= static_cast<uint32_t>(ExchangeTimeoutMs)) {
    Finish(false);
    return true;
  }
  if (!w.told && Elapsed() >= kReplyToldAfterMs) {
    w.told = true;
    return true;
  }
  return false;
}

bool ReplyWaitLasts() { return Current().wait && Current().told; }

bool ReplyWaitDue() {
  const Waiting& w = Current();
  if (!w.wait) return false;
  return CNetwork::HasBytesWaiting() || Elapsed() >= static_cast<uint32_t>(ExchangeTimeoutMs) ||
         (!w.told && Elapsed() >= kReplyToldAfterMs);
}

bool CancelReplyWait() {
  // Emptied before Cancel runs, so ReplyAwaited is already false inside it.
  std::unique_ptr<CReplyWait> cancelled = std::move(Current().wait);
  if (!cancelled) return false;
  cancelled->Cancel();
  return true;
}

void DropReplyWait() { Current().wait.reset(); }
