// The orbit camera: angles from points, points from angles, and its view.
#include <gtest/gtest.h>

#include <cmath>

#include "lib3d/render/camera.h"

namespace {

constexpr float kPi = 3.14159265f;

// The tolerance applies to each axis by itself; 0 demands exact values.
void ExpectNear(CVector3 v, float x, float y, float z, float tolerance) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// The distance is the square root of 500² + 2000², about 2061.55. Pitch is measured from straight
// up, so it is acos(500 / 2061.55), about 1.3258, and yaw 0 points along +z.
TEST(OrbitCamera, AnglesOfTheClientsStartingCamera) {
  CCamera camera(0, 500, 2000, 0, 0, 0);
  EXPECT_NEAR(camera.GetDistance(), 2061.55f, 0.01f);
  EXPECT_NEAR(camera.GetPitch(), 1.3258f, 1e-4f);
  EXPECT_NEAR(camera.GetYaw(), 0.0f, 1e-6f);
  CVector3 position, target;
  ExpectNear(camera.GetPosition(position), 0, 500, 2000, 1e-3f);
  ExpectNear(camera.GetTarget(target), 0, 0, 0, 0);
}

TEST(OrbitCamera, SettersKeepThePositionOnTheSphere) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(CCamera&);
    float x, y, z;
  } cases[] = {
      {"a quarter turn of yaw moves the eye to +x", [](CCamera& c) { c.AddYaw(kPi / 2); }, 2000, 500, 0},
      {"pitch 0 puts the eye straight above", [](CCamera& c) { c.SetPitch(0); }, 0, 2061.55f, 0},
      {"pitch added turns towards the level", [](CCamera& c) { c.AddPitch(kPi / 2 - 1.3258f); }, 0, 0, 2061.55f},
      {"a negative distance mirrors the eye through the target", [](CCamera& c) { c.AddDistance(-4123.1f); },
       0, -500, -2000},
  };
  for (const Case& c : cases) {
    CCamera camera(0, 500, 2000, 0, 0, 0);
    c.change(camera);
    SCOPED_TRACE(c.what);
    // The wide tolerance covers the rounded inputs: an error of 0.00005 in 1.3258 already moves
    // the eye by about 0.1.
    ExpectNear(camera.GetPosition(), c.x, c.y, c.z, 0.5f);
  }
}

TEST(OrbitCamera, TargetMovesCarryTheAnglesAlong) {
  CCamera camera(0, 500, 2000, 0, 0, 0);
  // The eye stays at (0, 500, 2000), now level with the target and 2000 away.
  camera.SetTarget(0, 500, 0);
  EXPECT_NEAR(camera.GetDistance(), 2000.0f, 1e-3f);
  EXPECT_NEAR(camera.GetPitch(), kPi / 2, 1e-5f);
  camera.SetPosition(-100, 500, 0);
  EXPECT_NEAR(camera.GetYaw(), -kPi / 2, 1e-5f);
}

TEST(OrbitCamera, ViewLooksAtTheTarget) {
  CCamera camera(300, 700, -900, 10, -20, 30);
  CMatrix view;
  camera.GetViewMatrix(view);
  CVector3 target = camera.GetTarget(), inView;
  TransformPoint(&inView, &target, &view);
  // The target lies on the view's positive z axis, at the camera's distance, here about 1211.4.
  ExpectNear(inView, 0, 0, camera.GetDistance(), 0.05f);

  // Straight above the target the look-at falls back to another up axis and stays finite.
  camera.SetPitch(0);
  camera.GetViewMatrix(view);
  for (float element : view.m) EXPECT_TRUE(std::isfinite(element));
  target = camera.GetTarget();
  TransformPoint(&inView, &target, &view);
  ExpectNear(inView, 0, 0, camera.GetDistance(), 0.05f);
}

}  // namespace
