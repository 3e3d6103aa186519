// The drop zones as a real frame shows them (llvmpipe), from the south seat's camera over an
// empty black ground: a column, a pot and a reserve in view show their outline empty as well as
// under cards; a row shows none while it is empty, before its first card comes and after its
// last one has gone, and a hidden container none at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/client_table/face_set_folder.h"
#include "tests/client_table/gl_table_fixture.h"

namespace {

// The pixels of the frame that show anything but the black ground.
int LitPixels(const gfxtest::Frame& f) {
  int lit = 0;
  for (uint32_t p : f.pixels) lit += ((p >> 16 & 255) >= 24 || (p >> 8 & 255) >= 24 || (p & 255) >= 24) ? 1 : 0;
  return lit;
}

class DropZones : public TableOnGl {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    SetUpIn(data.Path().c_str());
  }
  // The container alone on the table, where belote lays its trick, seen from South's seat.
  void LayAlone(int type, int visible) {
    game->Reset();
    game->CreateContainer(type, -1, 200, 0, -175, 0, 180, 0, visible);
    game->CreateContainer(CONTAINER_RESERVE, -1, 200, 0, -5000, 0, 180, 0, 0);  // hidden, behind the eye
    CCamera& camera = *renderer->GetCamera();
    camera.SetPosition(200, 318, -548);
    camera.SetTarget(200, 0, -230);
    camera.AddDistance(400);
  }
  FaceSetFolder data{"plain", {{"c0.png", PlainPicture(64, 64, 0xFF00FF00)}}};
};

TEST_F(DropZones, AnEmptyRowShowsNoOutlineTheOtherKindsDo) {
  struct Case {
    const char* kind;
    int type, visible;
    bool outlinedEmpty;
  } cases[] = {{"row", CONTAINER_ROW, 1, false},        {"column", CONTAINER_COLUMN, 1, true},
               {"pot", CONTAINER_POT, 1, true},         {"reserve", CONTAINER_RESERVE, 1, true},
               {"hidden row", CONTAINER_ROW, 0, false}, {"hidden reserve", CONTAINER_RESERVE, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    LayAlone(c.type, c.visible);
    const std::string name = std::string("drop_zone_") + (c.visible ? "" : "hidden_") + std::to_string(c.type);
    const int empty = LitPixels(Screenshot(name + "_empty"));
    if (c.outlinedEmpty)
      EXPECT_GT(empty, 200) << "no outline drawn empty";
    else
      EXPECT_EQ(empty, 0) << "an empty container drawn";
    ASSERT_EQ(game->CreateCard(0, 7, 0, 1, "c0.png", "plain", 1), 0);
    SettleMoves();
    EXPECT_GT(LitPixels(Screenshot(name + "_card")), 1000) << "its card is not seen";
    ASSERT_EQ(game->MoveCard(7, 1, -1, 0, 1, 0), 0);  // to the hidden pile behind the eye
    SettleMoves();
    EXPECT_EQ(LitPixels(Screenshot(name + "_left")), empty) << "the frame after its card left is not the empty one";
  }
}

}  // namespace
