// Transforms, lights and the picking ray on a recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lib3d/render/camera.h"
#include "tests/render/recording_renderer.h"

namespace {

using namespace d3d8;
using Lines = std::vector<std::string>;

// Reads the device's own copy, which can differ from the renderer's fields such as r.view. The
// cast relies on CMatrix having the layout of D3DMATRIX: sixteen floats, row after row.
CMatrix DeviceTransform(CRenderer& r, D3DTRANSFORMSTATETYPE which) {
  CMatrix m;
  r.device->GetTransform(which, reinterpret_cast<D3DMATRIX*>(&m));
  return m;
}

CMatrix Identity() {
  CMatrix m;
  m.SetIdentity();
  return m;
}

TEST(Transforms, ViewIsHandedOverWithItsSecondColumnNegated) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.SetView(Identity());
  const CMatrix device = DeviceTransform(r, D3DTS_VIEW);
  // Index 5 is row 1, column 1, the one nonzero element of the identity's second column.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(device.m[i], i == 5 ? -1.0f : (i % 5 == 0 ? 1.0f : 0.0f)) << i;
  // The sign change is made on the way to the device; the renderer's own view stays as it was
  // given.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r.view.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;

  CMatrix any;
  for (int i = 0; i < 16; ++i) any.m[i] = static_cast<float>(i + 1);
  r.SetView(any);
  const CMatrix negated = DeviceTransform(r, D3DTS_VIEW);
  // Indices 1, 5, 9 and 13 form the second column, so element 5, given as 6, arrives as -6. The
  // world matrix below passes unchanged.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(negated.m[i], (i % 4 == 1 ? -1.0f : 1.0f) * (i + 1)) << i;
  r.SetWorld(any);
  const CMatrix world = DeviceTransform(r, D3DTS_WORLD);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(world.m[i], i + 1.0f);
}

TEST(Transforms, ProjectionFromTheFocalLengthAndTheAspectRule) {
  struct Case {
    const char* what;
    int32_t target;
    int32_t optionM;
    float aspectFactor;
    float aspect;
  } cases[] = {
      {"back buffer", kTargetScreen, 0, 1.0f, 1024.0f / 768.0f},
      {"back buffer with a factor", kTargetScreen, 1, 0.5f, 512.0f / 768.0f},
      {"a render-target set with M on", 38, 1, 1.0f, 1024.0f / 768.0f},
      {"a render-target set with M off", 38, 0, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new renderer for each case keeps the target, option and aspect factor of one from reaching
    // the next.
    RecordingRenderer recording(1024, 768);
    CRenderer& r = *recording.renderer;
    r.focal = 1024.0f;
    r.nearPlane = 100.0f;
    r.farPlane = 10000.0f;
    r.aspectFactor = c.aspectFactor;
    r.currentTarget = c.target;
    *r.OptionRef("M") = c.optionM;
    r.SetWorld(r.view);
    r.SetProjection();
    const CMatrix p = DeviceTransform(r, D3DTS_PROJECTION);
    // The vertical scale is 1 / 0.375 = 2.667 in all four cases; the aspect changes the horizontal
    // one alone. That gives 2 for 1024 / 768, 4 with the factor 0.5, and 2.667 for the square
    // aspect.
    const float ys = 1.0f / std::tan(std::atan(0.375f));  // fov = 2 atan(768 / 2048)
    EXPECT_NEAR(p.m[5], ys, 1e-5f);
    EXPECT_NEAR(p.m[0], ys / c.aspect, 1e-5f);
    // Together with m[14] this maps depth 100 to 0 and depth 10000 to 1: (100 * 1.0101 - 101.01) /
    // 100 = 0. The 1 in m[11] makes w the view depth to divide by.
    EXPECT_NEAR(p.m[10], 10000.0f / 9900.0f, 1e-6f);
    EXPECT_EQ(p.m[11], 1.0f);
    EXPECT_NEAR(p.m[14], -100.0f * 10000.0f / 9900.0f, 1e-3f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.projection.m[i], p.m[i]);
    // World and view on the device become the identity.
    const CMatrix world = DeviceTransform(r, D3DTS_WORLD), view = DeviceTransform(r, D3DTS_VIEW);
    // SetProjection overwrites the device's world and view, so a caller has to set them after it.
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(world.m[i], i % 5 == 0 ? 1.0f : 0.0f);
      EXPECT_EQ(view.m[i], i % 5 == 0 ? 1.0f : 0.0f);
    }
  }
}

// Projects a world point through the device's view and projection to a screen position.
bool Project(CRenderer& r, const CVector3& point, float* x, float* y) {
  const CMatrix v = DeviceTransform(r, D3DTS_VIEW), p = DeviceTransform(r, D3DTS_PROJECTION);
  CMatrix vp;
  // Points are row vectors with the translation in elements 12 to 14, so view comes first in the
  // product and projection second.
  MatrixMultiply(&vp, &v, &p);
  const float* m = vp.m;
  const float cx = point.x * m[0] + point.y * m[4] + point.z * m[8] + m[12];
  const float cy = point.x * m[1] + point.y * m[5] + point.z * m[9] + m[13];
  const float cw = point.x * m[3] + point.y * m[7] + point.z * m[11] + m[15];
  // At w = 0 the division fails and behind the eye it would mirror the point, so x and y are left
  // unset and callers must check the result. Otherwise -1 to 1 becomes 0 to Width, and y is
  // flipped because screen rows count downwards.
  if (cw <= 0) return false;
  *x = (cx / cw + 1.0f) * 0.5f * static_cast<float>(r.Width);
  *y = (1.0f - cy / cw) * 0.5f * static_cast<float>(r.Height);
  return true;
}

TEST(PickRay, TheRayFromTheEyeRunsThroughThePickedPoint) {
  RecordingRenderer recording(1024, 768);
  CRenderer& r = *recording.renderer;
  r.focal = 1024.0f;
  r.nearPlane = 100.0f;
  r.farPlane = 10000.0f;
  SetUpVector(0.0f, 1.0f, 0.0f);
  CCamera camera(0, 500, 2000, 0, 0, 0);
  // Has to come before SetView, as it resets the device's view to the identity and Project reads
  // the view from there.
  r.SetProjection();
  CMatrix view;
  r.SetView(camera.GetViewMatrix(view));
  const CVector3 eye = camera.GetPosition();

  // At the centre: one unit ahead of the eye towards the target.
  const CVector3 centre = r.PickRay(512.0f, 384.0f);
  // The camera looks at the origin, so the negated eye position is the viewing direction. PickRay
  // returns a point in the world and not a direction, hence the eye is subtracted from it below.
  CVector3 ahead{-eye.x, -eye.y, -eye.z};
  ahead.Normalize();
  EXPECT_NEAR(centre.x - eye.x, ahead.x, 1e-4f);
  EXPECT_NEAR(centre.y - eye.y, ahead.y, 1e-4f);
  EXPECT_NEAR(centre.z - eye.z, ahead.z, 1e-4f);

  // Points across the screen, projected and picked again: the ray passes the point.
  const CVector3 points[] = {{300, 0, 200}, {-400, 100, -300}, {120, -50, 600}, {-250, 30, 900}};
  for (const CVector3& point : points) {
    float x, y;
    ASSERT_TRUE(Project(r, point, &x, &y));
    // A point outside the window would not test picking, so the sample points must fall inside it.
    ASSERT_TRUE(x > 0 && x < 1024 && y > 0 && y < 768);
    const CVector3 picked = r.PickRay(x, y);
    CVector3 direction{picked.x - eye.x, picked.y - eye.y, picked.z - eye.z};
    direction.Normalize();
    const CVector3 toPoint{point.x - eye.x, point.y - eye.y, point.z - eye.z};
    // With a direction of length 1, the length of the cross product is the distance from the point
    // to the ray. The limit grows with the distance from the eye: at 2000 units the ray may miss
    // by less than 2.
    const CVector3 off = CrossProduct(toPoint, direction);
    EXPECT_LT(off.Length(), 1e-3f * toPoint.Length()) << point.x << " " << point.y << " " << point.z;
  }
  // World +x lies on the right of the screen.
  float leftX, rightX, y;
  ASSERT_TRUE(Project(r, CVector3{-100, 0, 0}, &leftX, &y));
  ASSERT_TRUE(Project(r, CVector3{100, 0, 0}, &rightX, &y));
  EXPECT_LT(leftX, rightX);
}

TEST(Lights, AmbientIsPackedByTruncation) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.SetAmbient(1.0f, 0.5f, 0.0f);
  // 0.5 * 255 = 127.5 is cut to 127, 0x7F; rounding up would give 0x80. The renderer's own copy
  // keeps the unpacked 0.5.
  EXPECT_EQ(recording.Calls(), (Lines{"SetRenderState(AMBIENT, 0x00FF7F00)"}));
  EXPECT_EQ(r.ambient[1], 0.5f);
}

TEST(Lights, PointAndDirectionalLightsReachTheDevice) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.SetPointLight(0, 500, -100, 500, 1, 0.5f, 0.25f, 0.001f, 10000);
  EXPECT_EQ(recording.Calls(),
            (Lines{"SetLight(0, POINT, diffuse (1 0.5 0.25 0), specular (1 1 1 0), ambient (0 0 0 0), position (500 "
                   "-100 500), direction (0 0 0), range 10000, attenuation 1 0.001 0)"}));
  EXPECT_EQ(r.lightSet[0], 1);
  EXPECT_EQ(r.lights[0].enabled, 0);  // setting a light does not enable it
  r.EnableLight(0);
  // Reading the calls also empties the recording, so the SetLight checked above is not listed
  // again.
  EXPECT_EQ(recording.Calls(), (Lines{"LightEnable(0, 1)"}));
  EXPECT_EQ(r.lights[0].enabled, 1);

  // The direction (0, 0, -2) reaches the device scaled to length 1.
  r.SetDirectionalLight(3, 0, 0, -2, 0.5f, 0.5f, 0.5f);
  EXPECT_EQ(recording.Calls(),
            (Lines{"SetLight(3, DIRECTIONAL, diffuse (0.5 0.5 0.5 0), specular (1 1 1 0), ambient (0 0 0 0), position "
                   "(0 0 0), direction (0 0 -1), range 0, attenuation 0 0 0)"}));
  EXPECT_EQ(r.lights[3].kind, kDirectionalLight);
  r.SetDirectionalLight(4, 0, 0, 0, 1, 1, 1);
  // A directional light keeps its direction in the position field. Dividing a zero vector by its
  // length would give NaN, which does not compare equal to 0.
  EXPECT_EQ(r.lights[4].position.z, 0.0f);  // a zero direction stays zero
  recording.Forget();

  // Stands for a colour changed while the light was on. Disabling puts the base colour back, from
  // 0.2 to 1, and sends the light again before switching it off.
  r.lights[0].currentColour[0] = 0.2f;
  r.DisableLight(0);
  EXPECT_EQ(recording.Calls(),
            (Lines{"SetLight(0, POINT, diffuse (1 0.5 0.25 1), specular (1 1 1 1), ambient (0 0 0 0), position (500 "
                   "-100 500), direction (0 0 0), range 10000, attenuation 1 0.001 0)",
                   "LightEnable(0, 0)"}));
  EXPECT_EQ(r.lights[0].currentColour[0], 1.0f);
  EXPECT_EQ(r.lights[0].enabled, 0);
}

TEST(Lights, SlotsOutsideTheTableChangeNothing) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  // Just below the table, just past its end and far beyond: none may reach the device.
  for (int slot : {-1, kLightSlotCount, 1 << 20}) {
    r.SetPointLight(slot, 1, 2, 3, 1, 1, 1, 0, 10);
    r.SetDirectionalLight(slot, 0, 1, 0, 1, 1, 1);
    r.EnableLight(slot);
    r.DisableLight(slot);
  }
  EXPECT_TRUE(recording.Calls().empty());
}

TEST(Lights, NearestEnabledLightAmongTheFirstSixtyFour) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  EXPECT_EQ(r.FindNearestLight(0, 0, 0), -1);
  // At distance 1 this enabled light would win if the search went past slot 63.
  r.SetPointLight(100, 1, 0, 0, 1, 1, 1, 0, 10);
  r.EnableLight(100);
  EXPECT_EQ(r.FindNearestLight(0, 0, 0), -1);  // slot 100 is never searched
  r.SetPointLight(5, 0, 10, 0, 1, 1, 1, 0, 10);
  r.SetPointLight(3, 10, 0, 0, 1, 1, 1, 0, 10);
  // Closest of the three but not yet enabled, so the searches below must pass over it until
  // EnableLight(7).
  r.SetPointLight(7, 0, 0, 1, 1, 1, 1, 0, 10);
  r.EnableLight(5);
  r.EnableLight(3);
  EXPECT_EQ(r.FindNearestLight(0, 0, 0), 3);  // equal distances keep the lower slot
  // Leaving out slot 3 gives the other light at distance 10.
  EXPECT_EQ(r.FindNearestLightExcept(3, 0, 0, 0), 5);
  EXPECT_EQ(r.FindNearestLightExcept(3, 0, 9, 0), 5);
  r.EnableLight(7);
  EXPECT_EQ(r.FindNearestLight(0, 0, 0), 7);
  r.DisableLight(7);
  EXPECT_EQ(r.FindNearestLight(0, 0, 0), 3);
}

}  // namespace
