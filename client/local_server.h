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

// Stops a server left from an earlier run (waiting 400 ms for its port only when it answered),
// then starts the program at serverPath with the launch token as its only argument, in the
// current working folder, without waiting for it (it is detached, and never lingers as a
// zombie). False only when it could not be started.
bool LaunchLocalServer(const std::string& serverPath);

// Whether the server this client started last has ended, without waiting: true once, with its
// exit code (128 + a signal's number) in *exitCode.
bool LocalServerEnded(int* exitCode);

// Ends at once the server this client started last, if it still runs; its end is not told.
void EndLocalServer(const std::string& serverPath);

// The teardown's stop: QUIT to the server on the game port, its answer awaited kTeardownAnswerMs,
// and the server this client started ended when none answered (it may still be starting, or be
// frozen).
void StopLocalServer(const std::string& serverPath);

// After the server was lost: the one this client started last is ended if it still runs (a
// frozen process holds the game port), then a fresh one is launched as above.
bool RestartLocalServer(const std::string& serverPath);

// The server program lying beside the client program; empty when its folder is unknown.
std::string ServerProgramPath();
