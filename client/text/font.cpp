// Text sprites packed into atlas pages, drawn as 2D quads; the process-wide SDL_ttf state.
#include "client/text/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "client/text/notice.h"
#include "client/text_table.h"

#include "lib3d/engine.h"

namespace {

bool trueTypeStarted = false;
int openFonts = 0;
int nextSpriteId = 0;

const int kMaxTextLength = 255;
// The notices of a font that cannot be opened: written with the system's font, or with none.
constexpr int kFontFallbackText = 70, kNoFontText = 71;

// Font files already reported as missing: each is told once, not at every label that opens it.
std::set<std::string>& ReportedFonts() {
  static std::set<std::string> reported;
  return reported;
}

TTF_Font* OpenFontOrFallback(const char* fileName, int size) {
  if (TTF_Font* font = TTF_OpenFont(fileName, size)) return font;
  TTF_Font* fallback = TTF_OpenFont(SystemFontFile, size);
  if (ReportedFonts().insert(fileName ? fileName : "").second) {
    const std::string name = fileName ? fileName : "(none)";
    Notice(GetTextWith(fallback ? kFontFallbackText : kNoFontText, name, SystemFontFile).c_str());
  }
  return fallback;
}

// Alpha of pixel (x, y) of a 32-bit image.
uint8_t CoverageAt(const SDL_Surface* image, int x, int y) {
  const uint8_t* row = static_cast<const uint8_t*>(image->pixels) + y * image->pitch;
  uint32_t pixel;
  memcpy(&pixel, row + x * 4, 4);
  const SDL_PixelFormat* f = image->format;
  return static_cast<uint8_t>((pixel & f->Amask) >> f->Ashift);
}

}  // namespace

int InitTrueType() {
  if (trueTypeStarted) return 1;
  if (TTF_Init() != 0) {
    fprintf(stderr, "Couldn't initialize TTF: %s\n", SDL_GetError());
    return 0;
  }
  openFonts = 0;
  trueTypeStarted = true;
  return 1;
}

void QuitTrueType() {
  if (!trueTypeStarted) return;
  if (openFonts != 0) fprintf(stderr, "ERROR : all fonts are not released...\n");
  TTF_Quit();
  trueTypeStarted = false;
}

int OpenFontCount() { return openFonts; }

void InstallTrueTypeHooks() {
  g_trueTypeHooks.start = InitTrueType;
  g_trueTypeHooks.stop = QuitTrueType;
}

CFontPage::CFontPage(CEngine* renderer) : renderer_(renderer) {}

CFontPage::~CFontPage() { Release(); }

int CFontPage::AddSprite(const SDL_Surface* image) {
  const int w = image->w, h = image->h;
  if (w <= 0 || h <= 0) return -1;
  if (cursorY_ + h >= kSize) return -1;
  if (cursorX_ + w > kSize - 1) {
    int bands = (cursorX_ + w - kSize + kSize - 1) / kSize + 1;
    if (cursorY_ + bands * h > kSize - 1) return -1;
  }
  // Every band must lie on the page: a band after a wrap starts at the lowest row written so far,
  // which a taller sprite earlier in the band may have pushed down.
  {
    int x = cursorX_, y = cursorY_, bottom = bottom_, left = w;
    for (;;) {
      if (y + h > kSize) return -1;
      bottom = std::max(bottom, y + h);
      int run = std::min(kSize - x, left);
      left -= run;
      if (left == 0) break;
      x = 0;
      y = bottom;
    }
  }

  FontSprite sprite{nextSpriteId++, cursorX_, cursorY_, w, h, {cursorY_}};
  if (pixels_.empty()) pixels_.assign(kSize * kSize * 4, 0);
  SDL_LockSurface(const_cast<SDL_Surface*>(image));
  for (int c = 0; c < w; ++c) {
    bottom_ = std::max(bottom_, cursorY_ + h);
    for (int r = 0; r < h; ++r) {
      uint8_t a = CoverageAt(image, c, r);
      uint8_t* p = &pixels_[((cursorY_ + r) * kSize + cursorX_) * 4];
      uint8_t v = a > 0 ? 255 : 0;
      p[0] = p[1] = p[2] = v;
      p[3] = a;
    }
    if (++cursorX_ > kSize - 1) {
      cursorX_ = 0;
      cursorY_ = bottom_;
      if (c + 1 < w) sprite.bandRows.push_back(cursorY_);
    }
  }
  SDL_UnlockSurface(const_cast<SDL_Surface*>(image));
  cursorX_ = std::min(cursorX_ + 8, kSize - 1);
  sprites_.push_back(sprite);
  return sprite.id;
}

const FontSprite* CFontPage::FindSprite(int id) const {
  for (const FontSprite& s : sprites_)
    if (s.id == id) return &s;
  return nullptr;
}

void CFontPage::Upload() {
  if (!renderer_ || pixels_.empty()) return;
  renderer_->SetTextureClamp(true);
  renderer_->SetTextureMipmaps(false);
  Release();
  texture = renderer_->CreateTexture(kSize, pixels_.data(), kSize, 1);
}

void CFontPage::Release() {
  if (texture == -1) return;
  if (renderer_) renderer_->ReleaseTexture(texture);
  texture = -1;
}

CFont::CFont() = default;

CFont::~CFont() { Free(); }

const char* SystemFontFile = CARDTABLE_SYSTEM_FONT;

bool FontOpens(const char* fileName) {
  if (!InitTrueType()) return false;
  TTF_Font* font = OpenFontOrFallback(fileName, 15);
  if (font) TTF_CloseFont(font);
  return font != nullptr;
}

int CFont::Open(const char* fileName, int size) {
  Close();
  if (!InitTrueType()) return 0;
  font_ = OpenFontOrFallback(fileName, size);
  if (!font_) return 0;
  ++openFonts;
  pointSize = size;
  TTF_SetFontStyle(font_, TTF_STYLE_NORMAL);
  return 1;
}

void CFont::Close() {
  if (!font_) return;
  --openFonts;
  TTF_CloseFont(font_);
  font_ = nullptr;
}

void CFont::SetRenderer(CEngine* renderer) {
  renderer_ = renderer;
  InitTrueType();
}

namespace {
// Latin-1 bytes widened to 16-bit units; at most 255 characters.
void WidenLatin1(const char* text, Uint16 (&units)[kMaxTextLength + 1]) {
  int n = 0;
  if (text)
    for (; n < kMaxTextLength && text[n]; ++n) units[n] = static_cast<uint8_t>(text[n]);
  units[n] = 0;
}
}  // namespace

int CFont::TextWidth(const char* text) const {
  if (!font_ || !text || !*text) return 0;
  Uint16 units[kMaxTextLength + 1];
  WidenLatin1(text, units);
  int w = 0, h = 0;
  return TTF_SizeUNICODE(font_, units, &w, &h) == 0 ? w : 0;
}

int CFont::AddText(const char* text) {
  if (!font_) return -1;
  Uint16 units[kMaxTextLength + 1];
  WidenLatin1(text, units);
  SDL_Color white = {255, 255, 255, 0};
  SDL_Surface* image = TTF_RenderUNICODE_Blended(font_, units, white);
  if (!image) return -1;
  int id = PlaceSprite(image);
  SDL_FreeSurface(image);
  return id;
}

int CFont::PlaceSprite(const SDL_Surface* image) {
  if (!pages_.empty()) {
    int id = pages_.back()->AddSprite(image);
    if (id >= 0) return id;
  }
  CFontPage* page = new CFontPage(renderer_);
  int id = page->AddSprite(image);
  if (id < 0) {  // too large even for an empty page
    delete page;
    return -1;
  }
  pages_.push_back(page);
  return id;
}

const FontSprite* CFont::FindSprite(int id, CFontPage** page) const {
  for (CFontPage* p : pages_) {
    if (const FontSprite* s = p->FindSprite(id)) {
      if (page) *page = p;
      return s;
    }
  }
  return nullptr;
}

void CFont::Draw(int id, int x, int y, int w, int h, bool centreX, bool centreY) {
  CFontPage* page = nullptr;
  const FontSprite* sprite = FindSprite(id, &page);
  if (!sprite || !renderer_) return;
  int x0 = centreX ? x + (w - sprite->width) / 2 : x;
  int y0 = centreY ? y + (h - sprite->height) / 2 : y;
  renderer_->SetDrawMode(DrawMode::kOverlay2D);
  renderer_->BindTexture(page->texture);
  if (shadowX != 0 && shadowY != 0) DrawPieces(*sprite, x0 + shadowX, y0 + shadowY, w, shadowColor);
  DrawPieces(*sprite, x0, y0, w, textColor);
}

// One quad per band the sprite runs over, cut at the box width.
void CFont::DrawPieces(const FontSprite& sprite, int px, int py, int boxWidth, const float color[3]) {
  const float page = CFontPage::kSize;
  int drawn = 0, used = 0, column = sprite.column;
  for (size_t band = 0; band < sprite.bandRows.size() && used < sprite.width; ++band) {
    int row = sprite.bandRows[band];
    int pw = std::min(CFontPage::kSize - column, sprite.width - used);
    if (drawn < boxWidth) {
      int dw = std::min(pw, boxWidth - drawn);
      renderer_->DrawQuad2D((px + drawn) * scale, py * scale, dw * scale, sprite.height * scale,
                            column / page, row / page, (column + dw) / page,
                            (row + sprite.height) / page, color[0], color[1], color[2]);
    }
    drawn += pw;
    used += pw;
    column = 0;
  }
}

void CFont::Upload(int id) {
  for (CFontPage* p : pages_) {
    if (id == -1) {
      p->Upload();
    } else if (p->FindSprite(id)) {
      p->Upload();
      return;
    }
  }
}

void CFont::Release(int id) {
  for (CFontPage* p : pages_) {
    if (id == -1) {
      p->Release();
    } else if (p->FindSprite(id)) {
      p->Release();
      return;
    }
  }
}

void CFont::ClearSprites() {
  for (CFontPage* p : pages_) delete p;
  pages_.clear();
}

void CFont::Free() {
  ClearSprites();
  Close();
}
