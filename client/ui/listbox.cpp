// The list box: drawing, scrolling and row presses.
#include "client/ui/listbox.h"

#include <SDL.h>

#include "client/ui/toolkit.h"

CListbox::CListbox(int id_, const char* text_, int centred_, int x_, int y_, int width_, int rows)
    : CComponent(id_, x_, y_, width_, rows * kRowHeight), text(text_ ? text_ : ""), centred(centred_),
      visibleRows(rows) {
  SetColor(1, 1, 1);
}

void CListbox::AddItem(const char* item) {
  font.Release(-1);
  items.push_back(item ? item : "");
  rowSprites.push_back(font.AddText(items.back().c_str()));
  font.Upload(-1);
}

void CListbox::Clear() {
  items.clear();
  rowSprites.clear();
  font.Release(-1);
  font.ClearSprites();
  top = 0;
}

void CListbox::Draw() {
  const int ax = GetAbsX(), ay = GetAbsY(), w = width, h = height;
  DrawTexturedQuad(WidgetTextureId(TEX_LISTBOX_BACK), ax, ay, w - kArrowSize, h);
  DrawTexturedQuad(WidgetTextureId(TEX_LISTBOX_UP), ax + w - kArrowSize, ay, kArrowSize, kArrowSize);
  DrawTexturedQuad(WidgetTextureId(TEX_LISTBOX_DOWN), ax + w - kArrowSize, ay + h - kArrowSize, kArrowSize,
                   kArrowSize);
  DrawTexturedQuad(WidgetTextureId(TEX_LISTBOX_SCROLL), ax + w - kArrowSize, ay + kArrowSize, kArrowSize,
                   h - 2 * kArrowSize);
  if (selected != -1 && selected - top >= 0 && selected - top < visibleRows)
    DrawTexturedQuad(WidgetTextureId(TEX_LISTBOX_SELECT), ax, ay + kRowHeight * (selected - top), w - kArrowSize,
                     kRowHeight);
  for (int i = top; i < GetCount() && i < top + visibleRows; ++i)
    font.Draw(rowSprites[i], ax + 10, ay + kRowHeight * (i - top), w - 25, h, centred != 0, false);
}

void CListbox::ScrollUp() {
  if (top > 0) --top;
}

void CListbox::ScrollDown() {
  // Unsigned first, as the list always did: with fewer rows than shown it passes, the second fails.
  if (static_cast<unsigned>(top) < static_cast<unsigned>(GetCount() - visibleRows) && visibleRows < GetCount())
    ++top;
}

int CListbox::HandleEvent(SDL_Event* e) {
  if (e->type != SDL_MOUSEBUTTONDOWN) return 0;
  const int mx = e->button.x, my = e->button.y;
  const int ax = GetAbsX(), ay = GetAbsY();
  if (e->button.button == SDL_BUTTON_WHEELUP) {
    ScrollUp();
    return 1;
  }
  if (e->button.button == SDL_BUTTON_WHEELDOWN) {
    ScrollDown();
    return 1;
  }
  if (HitTest(ax, ay, width - kArrowSize, height, mx, my)) return ClickRow(mx, my);
  if (HitTest(ax + width - kArrowSize, ay + height - kArrowSize, kArrowSize, kArrowSize, mx, my)) {
    ScrollDown();
    return 1;
  }
  if (HitTest(ax + width - kArrowSize, ay, kArrowSize, kArrowSize, mx, my)) {
    ScrollUp();
    return 1;
  }
  return 0;
}

// Only the height of the press matters: the caller has found it over the rows.
int CListbox::ClickRow(int, int my) {
  const float s = ScreenScale();
  if (s <= 0) return 0;  // no screen to measure rows on
  const int k = static_cast<int>(my - GetAbsY() * s);
  const int row = static_cast<int>(k / (kRowHeight * s));
  const int index = row + top;
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(GetCount())) return 0;
  if (index == selected) {
    OnActivate();
    return 0;
  }
  selected = index;
  return 1;
}
