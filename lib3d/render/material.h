// CMaterial: the lighting colours the renderer keeps for one texture slot, made on first request
// (CRenderer::GetMaterial).
#pragma once

#include <cstdint>

struct CMaterial {
  float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  int32_t power = 20;

  void SetDiffuse(float r, float g, float b, float a) { Store(diffuse, r, g, b, a); }
  void SetAmbient(float r, float g, float b, float a) { Store(ambient, r, g, b, a); }
  void SetSpecular(float r, float g, float b, float a) { Store(specular, r, g, b, a); }

 private:
  static void Store(float* colour, float r, float g, float b, float a) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = a;
  }
};
