// A reply of the server awaited without holding the main thread: the request is sent, then each
// turn of the frame loop takes what has come of the reply, so that the window keeps drawing and
// answering (its close button, Escape) while a slow or frozen server keeps it waiting. Used by
// the exchanges that run before the receive thread (the script list, the creation of a game).
// At most one wait at a time. Main thread only.
#pragma once

#include <memory>

class Message;

class CReplyWait {
 public:
  virtual ~CReplyWait() = default;
  // One message of the reply, in order; true once the reply is whole.
  virtual bool Take(std::unique_ptr<Message> message) = 0;
  // The wait is over: the reply is whole, or (whole false) the exchange's time ran out or the
  // connection failed first.
  virtual void End(bool whole) = 0;
  // The player gave up the wait (Escape); End is not called.
  virtual void Cancel() = 0;
};

// How long a wait lasts before the player is told of it (and that Escape gives it up).
constexpr unsigned kReplyToldAfterMs = 500;

// Starts awaiting the reply of the request just sent on the open connection, for at most the
// exchange's time-out (ExchangeTimeoutMs). A wait still running is cancelled first.
void AwaitReply(std::unique_ptr<CReplyWait> wait);
// Whether a reply is awaited: the dialogs take no click meanwhile.
bool ReplyAwaited();
// Once a frame: hands every message that has come to the wait and ends it when the reply is
// whole, the time is up or the connection failed. True when something the player sees may have
// changed (the wait ended, or it has just lasted kReplyToldAfterMs).
bool ServeReplyWait();
// Whether a wait has lasted kReplyToldAfterMs: the player is told of it while it goes on.
bool ReplyWaitLasts();
// Whether ServeReplyWait has something to do now (bytes arrived, the wait just lasted long
// enough to be told, or the time-out due): the frame loop's wake.
bool ReplyWaitDue();
// Escape: the wait is cancelled; false when there was none.
bool CancelReplyWait();
// The teardown: a wait still running is dropped, neither ended nor cancelled.
void DropReplyWait();
