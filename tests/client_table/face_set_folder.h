// A data tree for a card table under test: the game folder's textures, meshes, fonts and card
// rim, and a card set of the test's own face pictures, written as PNGs where the table looks
// for the faces of that set in French; optionally a card back of the test's own too.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/gfx/gl_test_context.h"
#include "tests/sys/temp_folder.h"

// A picture of one colour.
inline gfxtest::Frame PlainPicture(unsigned width, unsigned height, uint32_t colour) {
  gfxtest::Frame f;
  f.width = width, f.height = height;
  f.pixels.assign(size_t(width) * height, colour);
  return f;
}

constexpr int kShowsDarkness = -1, kShowsUnclear = -2;

// Which of the colours a lit pixel shows, by hue (each channel over the brightest one): its
// index, kShowsDarkness over the black ground, kShowsUnclear when no colour is near.
inline int ColourShown(uint32_t pixel, const std::vector<uint32_t>& colours) {
  const float r = pixel >> 16 & 255, g = pixel >> 8 & 255, b = pixel & 255;
  const float top = std::max({r, g, b});
  if (top < 24) return kShowsDarkness;
  int best = kShowsUnclear;
  float bestDistance = 0.06f;
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint32_t c = colours[i];
    const float dr = r / top - (c >> 16 & 255) / 255.0f, dg = g / top - (c >> 8 & 255) / 255.0f,
                db = b / top - (c & 255) / 255.0f;
    const float distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) bestDistance = distance, best = static_cast<int>(i);
  }
  return best;
}

// What the 3 x 3 pixels around (x, y) all show, else kShowsUnclear (on an edge a pixel could go
// either way).
inline int ColourShownAround(const gfxtest::Frame& f, int x, int y, const std::vector<uint32_t>& colours) {
  if (x < 1 || y < 1 || x + 1 >= static_cast<int>(f.width) || y + 1 >= static_cast<int>(f.height)) return kShowsUnclear;
  const int shown = ColourShown(f.At(x, y), colours);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (ColourShown(f.At(x + dx, y + dy), colours) != shown) return kShowsUnclear;
  return shown;
}

class FaceSetFolder {
 public:
  // Faces: each file name with its picture. Without a back of its own the game folder's is used.
  FaceSetFolder(const std::string& set, const std::vector<std::pair<std::string, gfxtest::Frame>>& faces,
                const gfxtest::Frame* back = nullptr) {
    const std::string cards = "data/cards/" + set;
    for (const std::string& f : {std::string("data"), std::string("data/cards"), cards, cards + "/francais"})
      mkdir((folder / f).c_str(), 0755);
    for (const char* f : {"data/textures", "data/mesh", "data/fonts", "data/cards/SideCard.png"})
      EXPECT_EQ(symlink((std::string(GAME_FOLDER "/") + f).c_str(), (folder / f).c_str()), 0) << f;
    if (back) {
      mkdir((folder / "data/cards/back").c_str(), 0755);
      EXPECT_TRUE(gfxtest::WritePng(*back, folder / "data/cards/back/BackCard.png"));
    } else {
      EXPECT_EQ(symlink(GAME_FOLDER "/data/cards/back", (folder / "data/cards/back").c_str()), 0);
    }
    for (const auto& face : faces) EXPECT_TRUE(gfxtest::WritePng(face.second, folder / (cards + "/francais/" + face.first)));
  }
  const std::string& Path() const { return folder.Path(); }

 private:
  TempFolder folder;
};
