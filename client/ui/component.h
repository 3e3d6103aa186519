// CComponent: the base of every widget. A rectangle in virtual units relative to the dialog that
// owns it, an id the dialog looks it up by, and a font of its own in which its texts are
// rendered once. Drawn and given events only once added to a dialog.
#pragma once

#include <cstdint>

#include "client/text/font.h"

union SDL_Event;
class CDialog;

class CComponent {
 public:
  CComponent(int id, int x, int y, int width, int height);
  virtual ~CComponent();
  CComponent(const CComponent&) = delete;
  CComponent& operator=(const CComponent&) = delete;

  virtual void Draw() {}
  // 1 when the widget used the event, else 0.
  virtual int HandleEvent(SDL_Event* event);

  void SetOwner(CDialog* owner) { owner_ = owner; }
  CDialog* GetOwner() const { return owner_; }
  int GetId() const { return id; }
  int GetAbsX() const;
  int GetAbsY() const;
  // The font scale from the current screen width.
  void Rescale();
  void SetColor(float r, float g, float b);
  // Another font file and size (the texts must be set again); the scale stays.
  void SetFont(const char* fontFile, int pointSize);
  CFont& Font() { return font; }
  // Whether the pointer of a mouse event lies strictly inside the widget.
  bool Contains(int mouseX, int mouseY) const;

  int32_t id;
  int32_t x, y, width, height;

 protected:
  CDialog* owner_ = nullptr;
  CFont font;
};

// Opens a widget or dialog font on the toolkit's file: white, black shadow (1, 1), the current
// scale, bound to the toolkit's renderer.
void OpenWidgetFont(CFont& font, const char* fontFile, int pointSize);
