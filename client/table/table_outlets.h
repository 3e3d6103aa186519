// Where the card table reaches the rest of the client: the sound manager, the event queue, the
// connection, the pointer position and the clock. Each is a plain function pointer with the
// client's own function as its default, so that tests can watch the table's effects and drive
// its time and pointer. Main thread only.
#pragma once

#include <cstdint>

class Message;

struct TableOutlets {
  void (*playSound)(int id);
  void (*playMusic)(int id);
  void (*stopMusic)();
  // Queues a local event (the queue takes the message over).
  void (*post)(Message* message);
  // Sends a message to the server (the send takes the message over).
  void (*send)(Message* message);
  // The pointer's position in window pixels.
  void (*mouseState)(int* x, int* y);
  // Milliseconds, as SDL_GetTicks counts them.
  uint32_t (*ticks)();
};

TableOutlets& Outlets();
// Puts every outlet back to the client's own function.
void ResetOutlets();
