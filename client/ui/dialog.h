// CDialog: a window of widgets, centred in the 800 x 600 virtual screen when built, with a title
// bar it can be dragged by and a body texture chosen by its style. It owns its widgets, draws
// them in order and routes every event to them in order.
//
// A widget's action may close the dialog that is routing the event (a button that pops it). The
// client then takes it off the stack at once but must not delete it before the routing has
// returned: CloseDuringRouting tells it so, and the routing stops at that widget.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/text/font.h"

union SDL_Event;
class CComponent;

// The body a dialog is drawn with.
enum DialogStyle { DIALOG_MENU = 0, DIALOG_QUESTION = 1, DIALOG_SCORE = 2 };

class CDialog {
 public:
  static constexpr int kTitleBarHeight = 20;

  CDialog(int id, const char* title, int style, int x, int y, int width, int height);
  virtual ~CDialog();
  // Escape on this dialog: the in-game menu and the message boxes close as their button closes
  // them; true when it did. The other dialogs ignore it.
  virtual bool CloseOnEscape() { return false; }
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // The dialog takes the widget over.
  void AddComponent(CComponent* component);
  // The first widget with that id, else null.
  CComponent* FindComponent(int id) const;
  void Draw();
  // 1 when some widget used the event.
  int HandleEvent(SDL_Event* event);
  // The widgets take the pointer as standing at window pixel (x, y), as a motion there would
  // leave them (the buttons lit under it, the others not); the dialog itself does not move.
  void FollowPointer(int x, int y);
  void Rescale();
  int GetX() const { return x; }
  int GetY() const { return y; }
  int GetId() const { return id; }
  // Back to the middle of the virtual screen.
  void Centre();

  // Marks the dialog closed. True while an event is routed through it: the caller must then
  // delete it only after the routing has returned (from the client's list of dialogs to delete
  // later); false when it may be deleted now.
  bool CloseDuringRouting();
  bool IsClosed() const { return closed_; }
  bool IsRouting() const { return routing_ > 0; }
  const std::vector<CComponent*>& Components() const { return components_; }

  int32_t id;
  int32_t x, y, width, height;
  int32_t style;
  CFont font;
  std::string title;
  int32_t titleSprite = -1;
  uint8_t dragging = 0;
  int32_t grabX = 0, grabY = 0;

 private:
  // The event to each widget in order, until one closes the dialog; 1 when some widget used it.
  int RouteToWidgets(SDL_Event* event);

  std::vector<CComponent*> components_;
  int routing_ = 0;
  bool closed_ = false;
};
