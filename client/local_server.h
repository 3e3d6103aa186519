// The local game server as the client sees it: stopped when one is left from an earlier run,
// started beside the client at start-up, asked to quit (or ended) at teardown.
#pragma once

#include <string>

#include "client/net/network.h"

// How long the teardown awaits the answer to its QUIT: a frozen server holds the window's close
// no longer than that (the one this client started is then ended).
constexpr int kTeardownAnswerMs = 400;

// Asks a server on the game port to quit on a connection of its own (the client's connection is
// left alone): QUIT, its one reply (awaited at most answerMs), then one more connection that
// wakes its accept loop. True when a server answered; false when none took the connection
// (nothing is sent then) or none answered in time.
bool QuitLocalServer(int answerMs = ExchangeTimeoutMs);

// Starts the program at serverPath with the launch token as its only argument, in the current
// working folder, without waiting for it (it is detached, and never lingers as a zombie). A
// server left on the game port from an earlier run is first sent QUIT on a connection of its
// own, and the program is started only once ServeLocalServerStart, called once a frame, has seen
// its answer and then 400 ms pass for its port to close, or the exchange's time-out passes with
// no answer (the start then meets the port taken, as another program's): a slow or frozen old
// server never holds the window. False only when the program could not be started at once.
bool LaunchLocalServer(const std::string& serverPath);
// Once a frame: goes on with a start that waits for an old server to go; true while it still
// waits.
bool ServeLocalServerStart();
// Whether a start still waits for an old server to go: the game port is still that server's.
bool LocalServerStartWaits();

// Whether the server this client started last has ended, without waiting: true once, with its
// exit code (128 + a signal's number) in *exitCode.
bool LocalServerEnded(int* exitCode);

// Ends at once the server this client started last, if it still runs; its end is not told.
void EndLocalServer(const std::string& serverPath);

// The teardown's stop: a start that still waits is given up, QUIT goes to the server on the
// game port, its answer awaited kTeardownAnswerMs, and the server this client started ended
// when none answered (it may still be starting, or be frozen).
void StopLocalServer(const std::string& serverPath);

// After the server was lost: the one this client started last is ended if it still runs (a
// frozen process holds the game port), then a fresh one is launched as LaunchLocalServer does.
bool RestartLocalServer(const std::string& serverPath);

// The server program lying beside the client program; empty when its folder is unknown.
std::string ServerProgramPath();
