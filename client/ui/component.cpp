// The widget base: position, owner, font and the live-widget count.
#include "client/ui/component.h"

#include "client/ui/dialog.h"
#include "client/ui/toolkit.h"
#include "lib3d/engine.h"

void OpenWidgetFont(CFont& font, const char* fontFile, int pointSize) {
  font.Open(fontFile, pointSize);
  font.textColor[0] = font.textColor[1] = font.textColor[2] = 1;
  font.shadowColor[0] = font.shadowColor[1] = font.shadowColor[2] = 0;
  font.shadowX = font.shadowY = 1;
  font.SetRenderer(GetWidgetRenderer());
}

CComponent::CComponent(int id_, int x_, int y_, int width_, int height_)
    : id(id_), x(x_), y(y_), width(width_), height(height_) {
  OpenWidgetFont(font, kWidgetFontFile, kWidgetFontSize);
  font.scale = ScreenScale();
  ++ComponentCount;
}

CComponent::~CComponent() {
  --ComponentCount;
  font.Release(-1);
  font.Free();
}

int CComponent::HandleEvent(SDL_Event*) { return 0; }

int CComponent::GetAbsX() const { return (owner_ ? owner_->x : 0) + x; }
int CComponent::GetAbsY() const { return (owner_ ? owner_->y : 0) + y; }

void CComponent::Rescale() { font.scale = ScreenScale(); }

void CComponent::SetColor(float r, float g, float b) {
  font.textColor[0] = r;
  font.textColor[1] = g;
  font.textColor[2] = b;
}

void CComponent::SetFont(const char* fontFile, int pointSize) {
  const float scale = font.scale;
  font.Release(-1);
  font.Free();
  OpenWidgetFont(font, fontFile, pointSize);
  font.scale = scale;
}

bool CComponent::Contains(int mouseX, int mouseY) const {
  return HitTest(GetAbsX(), GetAbsY(), width, height, mouseX, mouseY);
}
