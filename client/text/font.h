// Text sprites: every text the client shows is rendered once with SDL_ttf into an RGBA image and
// packed into 256 x 256 atlas pages owned by a CFont; each frame draws the sprites as textured 2D
// quads through the renderer. Also the start and stop of SDL_ttf for the whole process.
#pragma once

#include <cstdint>
#include <vector>

#include "lib3d/engine.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;
class CEngine;

// Starts SDL_ttf once per process: 1 when it runs (already or now), 0 when TTF_Init failed.
int InitTrueType();
// Stops SDL_ttf; complains on standard error when fonts are still open.
void QuitTrueType();
// Fonts opened through CFont::Open and not yet closed.
int OpenFontCount();
// Hands the two above to the engine, whose CEngine starts SDL_ttf when it is made and stops it
// when it goes; called before the client makes its CEngine.
void InstallTrueTypeHooks();

// The font a font file of the game folder falls back to when it cannot be opened: DejaVu Sans of
// the system (fonts-dejavu-core), the face the game's own font is made from. Each file that falls
// back is told once, as a console notice.
extern const char* SystemFontFile;
// Whether the font file, or the system font in its place, can be opened.
bool FontOpens(const char* fileName);

struct FontSprite {
  int32_t id;
  int32_t column, row;   // first pixel on the page
  int32_t width, height;  // of the rendered text, in pixels
  // Top row of each band the sprite runs over (a sprite wider than the rest of its band goes on
  // at column 0 of the next band); the first is `row`.
  std::vector<int32_t> bandRows;
};

class CFontPage {
 public:
  static const int kSize = 256;

  explicit CFontPage(CEngine* renderer);
  ~CFontPage();
  CFontPage(const CFontPage&) = delete;
  CFontPage& operator=(const CFontPage&) = delete;

  // Places an image whose alpha is the glyph coverage; the sprite id, or -1 when it does not fit.
  int AddSprite(const SDL_Surface* image);
  const FontSprite* FindSprite(int id) const;
  void Upload();
  void Release();

  TextureId texture = -1;
  const std::vector<FontSprite>& Sprites() const { return sprites_; }
  // The page's pixels: 256 x 256, 4 bytes a pixel, alpha last; null before the first sprite.
  const uint8_t* Pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }

 private:
  CEngine* renderer_;
  std::vector<uint8_t> pixels_;
  int cursorX_ = 0, cursorY_ = 0, bottom_ = 0;
  std::vector<FontSprite> sprites_;
};

class CFont {
 public:
  CFont();
  ~CFont();
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  int Open(const char* fileName, int pointSize);
  void Close();
  void SetRenderer(CEngine* renderer);
  // Renders an 8-bit (Latin-1) text of at most 255 characters; the sprite id or -1.
  int AddText(const char* text);
  // The width in pixels of the text as AddText renders it; 0 without a font or a text.
  int TextWidth(const char* text) const;
  // Draws the sprite in the box (x, y, w, h), cut at the box width, times the font's scale.
  void Draw(int id, int x, int y, int w, int h, bool centreX, bool centreY);
  void Upload(int id);
  void Release(int id);
  void ClearSprites();
  void Free();
  // Packs a rendered image (alpha = coverage) into the last page, or a new one; the id or -1.
  int PlaceSprite(const SDL_Surface* image);

  const std::vector<CFontPage*>& Pages() const { return pages_; }
  const FontSprite* FindSprite(int id, CFontPage** page = nullptr) const;
  bool IsOpen() const { return font_ != nullptr; }

  float textColor[3] = {1, 1, 1};
  float shadowColor[3] = {0, 0, 0};
  int shadowX = 0, shadowY = 0;  // the shadow is drawn only when both are non-zero
  float scale = 1.0f;
  int pointSize = 0;

 private:
  void DrawPieces(const FontSprite& sprite, int px, int py, int boxWidth, const float color[3]);

  CEngine* renderer_ = nullptr;
  TTF_Font* font_ = nullptr;
  std::vector<CFontPage*> pages_;
};
