// The toolkit's shared state and measures.
#include "client/ui/toolkit.h"

#include <string>

#include "client/sound_manager.h"
#include "client/text/notice.h"
#include "client/text_table.h"
#include "lib3d/engine.h"

namespace {
constexpr int kPictureLostText = 72;
CDialogHost* dialogClient = nullptr;
CEngine* widgetRenderer = nullptr;
TextureId dialogTextures[kDialogTextureCount] = {-1, -1, -1, -1};
TextureId widgetTextures[kWidgetTextureCount] = {-1, -1, -1, -1, -1, -1, -1};

void Load(TextureId* ids, const char* const* files, int count) {
  for (int i = 0; i < count; ++i) {
    ids[i] = widgetRenderer ? widgetRenderer->LoadTexture(files[i]) : -1;
    if (widgetRenderer && ids[i] == -1) {
      Notice(GetTextWith(kPictureLostText, files[i]).c_str());
    }
  }
}

void Release(TextureId* ids, int count) {
  for (int i = 0; i < count; ++i) {
    if (ids[i] != -1 && widgetRenderer) widgetRenderer->ReleaseTexture(ids[i]);
    ids[i] = -1;
  }
}
}  // namespace

const char* const kDialogTextureFiles[kDialogTextureCount] = {"dialog_bar.png", "dialog_back.png", "dialog.png",
                                                              "score2.png"};
const char* const kWidgetTextureFiles[kWidgetTextureCount] = {
    "dialog_button.png",         "dialog_button_pressed.png", "dialog_listbox_up.png",    "dialog_listbox_down.png",
    "dialog_listbox_back.png",   "dialog_listbox_scroll.png", "dialog_listbox_select.png"};
const char* const kWidgetFontFile = "data/fonts/vagron.ttf";

int ComponentCount = 0;

void SetDialogClient(CDialogHost* client, CEngine* renderer) {
  dialogClient = client;
  SetWidgetRenderer(renderer);
}

CDialogHost* GetDialogClient() { return dialogClient; }
void SetWidgetRenderer(CEngine* renderer) { widgetRenderer = renderer; }
CEngine* GetWidgetRenderer() { return widgetRenderer; }

void LoadDialogTextures() {
  Load(dialogTextures, kDialogTextureFiles, kDialogTextureCount);
  LoadWidgetTextures();
}
void LoadWidgetTextures() { Load(widgetTextures, kWidgetTextureFiles, kWidgetTextureCount); }

void ReleaseDialogTextures() {
  Release(dialogTextures, kDialogTextureCount);
  ReleaseWidgetTextures();
}
void ReleaseWidgetTextures() { Release(widgetTextures, kWidgetTextureCount); }

TextureId DialogTextureId(DialogTexture which) { return dialogTextures[which]; }
TextureId WidgetTextureId(WidgetTexture which) { return widgetTextures[which]; }

float ScreenScale() { return widgetRenderer ? static_cast<float>(widgetRenderer->ScreenWidth()) / 800.0f : 0.0f; }

bool HitTest(int x, int y, int w, int h, int mouseX, int mouseY) {
  const float s = ScreenScale();
  const float mx = static_cast<float>(mouseX), my = static_cast<float>(mouseY);
  return x * s < mx && mx < (x + w) * s && y * s < my && my < (y + h) * s;
}

void DrawTexturedQuad(TextureId texture, int x, int y, int w, int h) {
  if (!widgetRenderer) return;
  const float s = ScreenScale();
  widgetRenderer->BindTexture(texture);
  widgetRenderer->DrawQuad2D(x * s, y * s, w * s, h * s, 0, 0, 1, 1, 1, 1, 1);
}

void DrawShadeQuad(int x, int y, int w, int h, float r, float g, float b, float alpha) {
  if (!widgetRenderer) return;
  const float s = ScreenScale();
  widgetRenderer->SetDrawMode(DrawMode::kShade2D);
  widgetRenderer->DrawQuad2DAlpha(x * s, y * s, w * s, h * s, 0, 0, 1, 1, r, g, b, alpha);
  widgetRenderer->SetDrawMode(DrawMode::kOverlay2D);
}

void PlayClickSound() { SoundManager::Get()->PlaySound(kClickSound); }
