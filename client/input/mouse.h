// CMouse: where a mouse event goes — the current dialog, else the server's question box, else
// the console and then the table — and what it does on the table: picking under the pointer,
// the camera's zoom and pitch by drags and the wheel, the corner buttons, the click that lets a
// kept trick go, and clicks on cards and containers sent to the server at once. It also draws the pointer.
#pragma once

#include "client/input/input.h"
#include "lib3d/engine.h"

class CInputHost;
class CEngine;

// The corner buttons (leave, settings, rules, last trick): four rows of window pixels in the
// top-right corner, clear of the table's texts that stand in the top-left one; shown while the
// pointer is near the corner.
struct CornerButtons {
  static constexpr int kWidth = 100, kRowHeight = 32, kRows = 4;
  static constexpr int kShowWidth = 132, kShowHeight = kRowHeight * (kRows + 1);
  static int Left(int windowWidth) { return windowWidth - kWidth; }
};

class CMouse : public CInput {
 public:
  // Camera limits of the drags and the wheel. The seats' cameras stand 850 from the table's
  // centre; nearer than 750 South's plate and ring would leave the picture.
  static constexpr float kMinPitch = 0.1745329f;  // 10 degrees
  static constexpr float kMaxPitch = 1.3962634f;  // 80 degrees
  static constexpr float kWheelStep = 50, kNearest = 750, kFarthest = 2000;

  CMouse(CInputHost* client, CEngine* renderer);
  void HandleEvent(SDL_Event* event) override;
  void LoadPointer();
  // The pointer image, its top-left corner on the hot spot; the last drawing of a frame.
  void DrawPointer();
  // Takes the pointer's position from SDL; whether it lies in the pixel rectangle.
  bool IsInRect(int x, int y, int width, int height);
  // Called once a frame after the moves ran: the pointer's moves are not looked at while a card
  // moves, so once the last move has ended the table is picked again where the pointer is now
  // (the hand's marks follow), as a move of the pointer there would.
  void PickAfterMoves();

  int pointerX = 0, pointerY = 0;
  TextureId pointerTexture = -1;

 private:
  void Motion(SDL_Event* event);
  void Release(SDL_Event* event);
  void TableClick(int kind, int x, int y);

  CInputHost* client_;
  CEngine* renderer_;
  bool movesRan_ = false;  // a card moved at the last call
};
