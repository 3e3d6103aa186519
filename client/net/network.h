// The client's one connection to the game server: connect, send, the look for a reply that does
// not wait, and the receive thread that hands every message of the server to the event queue.
// Process-wide, as the client has one connection at a time.
#pragma once

#include "common/message.h"

// How long the main thread awaits the server's reply in an exchange before the receive thread
// runs (the script list, the creation; QUIT at the start) before it counts as none: 5 s (tests
// shorten it).
extern int ExchangeTimeoutMs;
// While the receive thread runs, a server silent for SilenceBeforeProbeMs (5 s) is asked for its
// script list on a connection of its own: any running server answers that at once, from the list
// it read at its start and without waiting for a game (a computer seat's turn holds the games,
// not the list). No answer within ProbeAnswerMs (10 s: room for a machine that is loaded, and for
// the sanitizer build) ends the game connection as lost, as a closed one does. Tests shorten both.
extern int SilenceBeforeProbeMs;
extern int ProbeAnswerMs;

class CNetwork {
 public:
  // Connects to the local server (127.0.0.1, the game port; the host name is not used: the
  // client only ever plays on its own machine). An open connection is closed first. Sets
  // TCP_NODELAY. False on any failure.
  static bool Connect(const char* host);
  // Stops the receive thread if it runs (its blocked read is woken by a shutdown), then closes
  // the socket. Nothing happens when there is no connection.
  static void Disconnect();
  // Writes the message as one frame and deletes it. A failed write sets the must-quit flag.
  static void Send(Message* message);
  // Send of the connection's last message (EXIT), on which the server ends the connection: the
  // receive thread's read that then fails is the client leaving, not a lost connection. The
  // caller disconnects next.
  static void SendLast(Message* message);
  // Called on the sending thread with each message about to be written (the test driver keeps
  // the last ones); null for none.
  static void SetSendWatcher(void (*watcher)(const Message& message));
  // Called on the receive thread with each message of the server before it is queued (the test
  // driver follows where the server puts each card); null for none. Set before StartThread.
  static void SetReceiveWatcher(void (*watcher)(const Message& message));
  // The next frame as its bytes come, without waiting (a reply looked for once a frame): kDone
  // with the message (the caller owns it), kWaiting while it is not whole, kFailed on a lost
  // connection, a frame that is none or no connection. Only while the receive thread does not run.
  static FrameReader::Step ReceiveReady(Message** message);
  // Whether bytes of the server wait to be read (or its end of the connection closed).
  static bool HasBytesWaiting();
  // Starts the receive thread, which posts each message to the event queue as coming from the
  // server, until the connection ends.
  static void StartThread();
  // This machine's address as the client connects to it: "127.0.0.1" (out holds 256 bytes).
  static void GetLocalAddress(char* out);

  // Set when a send failed or the server closed the connection or stopped answering; cleared by
  // the next Connect, or once the lost connection has been served (ClearMustQuit).
  static bool MustQuit();
  static bool IsConnected();
  static bool IsThreadRunning();
  static void ClearMustQuit();
};
