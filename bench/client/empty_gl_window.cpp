// The client benchmark's reference: an empty SDL 1.2 OpenGL window of 1024x768. It writes
// "frame" on standard output once its first cleared frame is swapped; given a number of seconds
// it goes on clearing and swapping 60 frames a second for that long, sleeping between them.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  if (!SDL_SetVideoMode(1024, 768, 0, SDL_OPENGL)) return 1;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapBuffers();
  glFinish();
  std::printf("frame\n");
  std::fflush(stdout);
  const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(seconds) * 1000;
  for (Uint32 next = SDL_GetTicks(); SDL_GetTicks() < end; next += 1000 / 60) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    const Uint32 now = SDL_GetTicks();
    if (next > now) SDL_Delay(next - now);
  }
  SDL_Quit();
  return 0;
}
