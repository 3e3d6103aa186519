// SDL_ttf rendering into masks.
#include "tools/assets/raster/text_masks.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <mutex>
#include <utility>

namespace assets {

namespace {

// Turns lines of text into coverage masks and fits them into a picture. InitText must succeed
// before RenderText gives anything but an empty mask; RenderText then opens fonts on demand and
// keeps both fonts and finished lines until QuitText. The three share the globals here, guarded by
// gTextLock, while PlaceText works only on its arguments and takes no lock.
std::mutex gTextLock;
std::string gFontFolder;
bool gStarted = false;
std::map<std::pair<int, int>, TTF_Font*> gFonts;  // (face, point size) → open font
// Rendered lines by (face, point size, text): faces repeat their indices across suits and
// folders, and rendering happens under the lock, so each line is rendered once.
std::map<std::tuple<int, int, std::string>, TextMask> gRendered;

const char* FaceFile(Face face) {
  switch (face) {
    case Face::kSansBold: return "DejaVuSans-Bold.ttf";
    case Face::kSerifBold: return "DejaVuSerif-Bold.ttf";
  }
  return "DejaVuSans-Bold.ttf";
}

// Expects the caller to hold gTextLock, as it reads and writes gFonts.
TTF_Font* OpenFont(Face face, int pointSize) {
  const auto key = std::make_pair(static_cast<int>(face), pointSize);
  auto it = gFonts.find(key);
  if (it != gFonts.end()) return it->second;
  TTF_Font* font = TTF_OpenFont((gFontFolder + "/" + FaceFile(face)).c_str(), pointSize);
  // A failed open is stored as null too, so the same face and size is not tried again until
  // QuitText clears the map.
  gFonts[key] = font;
  return font;
}

}  // namespace

bool InitText(const std::string& fontFolder) {
  std::lock_guard<std::mutex> lock(gTextLock);
  gFontFolder = fontFolder;
  // Started at most once however often this is called, so the single TTF_Quit in QuitText balances
  // it.
  if (!gStarted) gStarted = TTF_Init() == 0;
  if (!gStarted) return false;
  // Every face must open: a picture drawn without its letters is no picture.
  for (Face face : {Face::kSansBold, Face::kSerifBold}) {
    if (!OpenFont(face, 12)) return false;
  }
  return true;
}

void QuitText() {
  std::lock_guard<std::mutex> lock(gTextLock);
  // Fonts must be closed before TTF_Quit; entries for fonts that failed to open are null and
  // skipped.
  for (auto& entry : gFonts) {
    if (entry.second) TTF_CloseFont(entry.second);
  }
  gFonts.clear();
  gRendered.clear();
  if (gStarted) TTF_Quit();
  gStarted = false;
}

TextMask RenderText(Face face, int pointSize, const std::string& utf8) {
  std::lock_guard<std::mutex> lock(gTextLock);
  if (!gStarted || utf8.empty()) return {};
  const auto key = std::make_tuple(static_cast<int>(face), pointSize, utf8);
  const auto done = gRendered.find(key);
  if (done != gRendered.end()) return done->second;
  // Inserts an empty entry before rendering, so a failure below is remembered and later calls get
  // the same empty mask.
  TextMask& out = gRendered[key];
  TTF_Font* font = OpenFont(face, pointSize);
  if (!font) return out;
  const SDL_Color white = {255, 255, 255, 0};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, utf8.c_str(), white);
  if (!surface) return out;
  SDL_LockSurface(surface);
  const SDL_PixelFormat* f = surface->format;
  Mask& m = out.mask;
  m.width = surface->w;
  m.height = surface->h;
  m.coverage.assign(static_cast<size_t>(m.width) * m.height, 0.0f);
  // The bounds start inverted (start at the far edge, end at 0), so a line without ink, such as a
  // single space, leaves Empty() true.
  out.inkX0 = m.width;
  out.inkY0 = m.height;
  for (int y = 0; y < m.height; ++y) {
    // The pitch is in bytes and may exceed the width's four bytes per pixel, so rows are found by
    // byte offset.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < m.width; ++x) {
      const uint32_t a = (row[x] & f->Amask) >> f->Ashift;
      if (a == 0) continue;
      m.coverage[static_cast<size_t>(y) * m.width + x] = a / 255.0f;
      out.inkX0 = std::min(out.inkX0, x);
      out.inkY0 = std::min(out.inkY0, y);
      // Ends are exclusive: ink in columns 3 to 7 gives inkX0 = 3 and inkX1 = 8, a width of 5.
      out.inkX1 = std::max(out.inkX1, x + 1);
      out.inkY1 = std::max(out.inkY1, y + 1);
    }
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  return out;
}

Mask PlaceText(const TextMask& text, const TextPlacement& at, const Affine& toPixels, int pictureWidth,
               int pictureHeight) {
  // Also keeps the divisions by inkW and inkH below away from zero.
  if (text.Empty()) return {};
  const double inkW = text.inkX1 - text.inkX0, inkH = text.inkY1 - text.inkY0;
  const double sy = at.height / inkH;
  double sx = sy * at.widthScale;
  // Only the width gives way: ink 100 by 40 at height 10 has sy = 0.25 and would be 25 wide, so a
  // maxWidth of 20 lowers sx to 0.2.
  if (at.maxWidth > 0 && inkW * sx > at.maxWidth) sx = at.maxWidth / inkW;
  // Mask pixels → drawing space: the ink's centre lands on (cx, cy).
  Affine m = Affine::Translate(-(text.inkX0 + inkW / 2), -(text.inkY0 + inkH / 2))
                 .Then(Affine::Scale(sx, sy))
                 .Then(Affine::Translate(at.cx, at.cy));
  if (at.halfTurn) m = m.Then(Affine::HalfTurnAbout(at.cx, at.cy));
  return ResampleMask(text.mask, m.Then(toPixels), pictureWidth, pictureHeight);
}

}  // namespace assets
