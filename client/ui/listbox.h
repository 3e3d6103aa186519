// CListbox: rows of 20 units under a sunken back, with up and down arrows and a scroll trough
// on the right. Presses select rows (a press on the selected row activates it), the wheel and
// the arrows move the first visible row.
#pragma once

#include <string>
#include <vector>

#include "client/ui/component.h"

class CListbox : public CComponent {
 public:
  static constexpr int kRowHeight = 20;
  static constexpr int kArrowSize = 15;

  CListbox(int id, const char* text, int centred, int x, int y, int width, int rows);
  void Draw() override;
  int HandleEvent(SDL_Event* event) override;
  // A second press on the selected row.
  virtual void OnActivate() {}

  void AddItem(const char* text);
  // Every row gone, the first visible row back to 0; the selection index stays.
  void Clear();
  int GetCount() const { return static_cast<int>(items.size()); }
  int GetSelected() const { return selected; }
  // The press at (mx, my) pixels over the rows: 1 when it selected a row, 0 when it activated
  // the selected row or fell below the last row.
  int ClickRow(int mx, int my);
  void ScrollUp();
  void ScrollDown();

  std::string text;
  std::vector<int32_t> rowSprites;
  std::vector<std::string> items;
  int32_t centred;
  int32_t visibleRows;
  int32_t selected = -1;
  int32_t top = 0;
};
