// The three kinds of button: a captioned button (active, or an inactive caption), a bitmap
// button with a normal and a hover texture, and an option button that steps through values.
// A click is a release with the pointer inside; the action is the fourth virtual operation.
#pragma once

#include <string>
#include <vector>

#include "client/ui/component.h"

class CButton : public CComponent {
 public:
  CButton(int id, const char* text, int x, int y, int width, int height, int active);
  void Draw() override;
  int HandleEvent(SDL_Event* event) override;
  virtual void OnClick() {}

  std::string text;  // the caption, as given
  int32_t textSprite = -1;
  int32_t active;
  uint8_t hover = 0;
};

class CButtonBitmap : public CComponent {
 public:
  CButtonBitmap(int id, TextureId normal, TextureId hoverTexture, int x, int y, int width, int height, int active);
  void Draw() override;
  int HandleEvent(SDL_Event* event) override;
  virtual void OnClick() {}

  int32_t normalTexture;
  int32_t hoverTexture;
  int32_t active;
  uint8_t hover = 0;
};

struct OptionValue {
  int32_t code;
  std::string text;
  int32_t sprite;
};

class CButtonOption : public CComponent {
 public:
  CButtonOption(int id, int x, int y, int width, int height);
  void Draw() override;
  int HandleEvent(SDL_Event* event) override;
  // The next value, wrapping to the first; subclasses step with it, then apply the new code.
  virtual void NextValue();

  void AddValue(int code, const char* text);
  // Every value whose code matches becomes current in turn (the last one wins); no match keeps
  // the current value.
  void SelectValue(int code);
  // The current value's code; -1 with no value.
  int CurrentCode() const;

  std::vector<OptionValue> values;
  int32_t current = 0;
  uint8_t hover = 0;
};
