// The server program's exit codes, which the client that started it reads to tell the player why
// no game can be played.
#pragma once

// It was asked to quit.
constexpr int kServerExitQuit = 0;
// It could not run: not started by the client, no script list, no listener for another reason.
constexpr int kServerExitFailure = 1;
// Its game port is held by another program.
constexpr int kServerExitPortTaken = 2;
