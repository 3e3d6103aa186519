// Buttons: drawing with the toolkit's button textures and the release that clicks.
#include "client/ui/button.h"

#include <SDL.h>

#include "client/ui/toolkit.h"

namespace {
// The pointer of a mouse event; false for other events.
bool PointerOf(const SDL_Event* e, int* mx, int* my) {
  switch (e->type) {
    case SDL_MOUSEMOTION: *mx = e->motion.x; *my = e->motion.y; return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: *mx = e->button.x; *my = e->button.y; return true;
    default: return false;
  }
}

// What every button does with an event: motion sets the hover flag, a press is taken, a release
// inside clicks (the left button only, or any button). 1 for every mouse event, 0 for others.
template <typename Click>
int ButtonEvent(SDL_Event* e, const CComponent& widget, uint8_t& hover, bool leftOnly, Click click) {
  int mx, my;
  if (!PointerOf(e, &mx, &my)) return 0;
  if (e->type == SDL_MOUSEMOTION) hover = widget.Contains(mx, my);
  if (e->type == SDL_MOUSEBUTTONUP && (!leftOnly || e->button.button == SDL_BUTTON_LEFT) && widget.Contains(mx, my))
    click();
  return 1;
}
}  // namespace

CButton::CButton(int id_, const char* caption, int x_, int y_, int width_, int height_, int active_)
    : CComponent(id_, x_, y_, width_, height_), text(caption ? caption : ""), active(active_) {
  textSprite = font.AddText(text.c_str());
  font.Upload(-1);
}

void CButton::Draw() {
  const int ax = GetAbsX(), ay = GetAbsY();
  if (active) DrawTexturedQuad(WidgetTextureId(hover ? TEX_BUTTON_PRESSED : TEX_BUTTON), ax, ay, width, height);
  font.Draw(textSprite, ax, ay, width, height, true, true);
}

int CButton::HandleEvent(SDL_Event* e) {
  if (!active) return 0;
  return ButtonEvent(e, *this, hover, true, [this] { OnClick(); });
}

CButtonBitmap::CButtonBitmap(int id_, TextureId normal, TextureId hoverTex, int x_, int y_, int width_, int height_,
                             int active_)
    : CComponent(id_, x_, y_, width_, height_), normalTexture(normal), hoverTexture(hoverTex), active(active_) {}

void CButtonBitmap::Draw() {
  DrawTexturedQuad(active && hover ? hoverTexture : normalTexture, GetAbsX(), GetAbsY(), width, height);
}

int CButtonBitmap::HandleEvent(SDL_Event* e) {
  if (!active) return 0;
  return ButtonEvent(e, *this, hover, false, [this] { OnClick(); });
}

CButtonOption::CButtonOption(int id_, int x_, int y_, int width_, int height_)
    : CComponent(id_, x_, y_, width_, height_) {}

void CButtonOption::Draw() {
  const int ax = GetAbsX(), ay = GetAbsY();
  DrawTexturedQuad(WidgetTextureId(hover ? TEX_BUTTON_PRESSED : TEX_BUTTON), ax, ay, width, height);
  if (current >= 0 && current < static_cast<int>(values.size()))
    font.Draw(values[current].sprite, ax, ay, width, height, true, true);
}

int CButtonOption::HandleEvent(SDL_Event* e) {
  return ButtonEvent(e, *this, hover, false, [this] { NextValue(); });
}

void CButtonOption::NextValue() {
  if (values.empty()) return;
  current = (current + 1) % static_cast<int>(values.size());
}

void CButtonOption::AddValue(int code, const char* text) {
  font.Release(-1);
  const int sprite = font.AddText(text ? text : "");
  values.push_back({code, text ? text : "", sprite});
  font.Upload(-1);
}

void CButtonOption::SelectValue(int code) {
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i].code == code) current = static_cast<int>(i);
}

int CButtonOption::CurrentCode() const {
  return current >= 0 && current < static_cast<int>(values.size()) ? values[current].code : -1;
}
