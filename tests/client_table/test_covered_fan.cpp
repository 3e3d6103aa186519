// Fans drawn on llvmpipe with only the part of each card in sight: a face-up and a face-down
// hand of the game folder's cards, from the seat's camera and from others round and above the
// table, against the same cards drawn whole. The pictures agree but for a few pixels on the
// outline of a card (an edge drawn in two pieces may round the other way), and the fans cost
// far fewer fragments. Where the cut pieces of a card meet, nothing behind the card shows through.
// A pile shows what its whole cards show, its cards under the top one drawn as their rims, and
// a row of two lines what its whole cards show.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string>

#include "bench/fragment_count.h"
#include "tests/client_table/gl_table_fixture.h"

namespace {

constexpr int kCards = 10;
const char* const kFaces[kCards] = {"ac.png", "7d.png", "8h.png", "9s.png", "10c.png",
                                    "jd.png", "qh.png", "ks.png", "ah.png", "10s.png"};
// Sixteen faces of the classic pack, every one drawn in the game folder.
const char* const kSixteenFaces[16] = {"7c.png", "8c.png", "9c.png", "10c.png", "jc.png", "qc.png", "kc.png", "ac.png",
                                       "7h.png", "8h.png", "9h.png", "10h.png", "jh.png", "qh.png", "kh.png", "ah.png"};

// The fans drawn as the table draws them show what the whole cards show, but for a few pixels
// on the cards' outlines.
void ExpectTheSameFans(const gfxtest::Frame& reference, const gfxtest::Frame& covered) {
  size_t lit = 0, differing = 0;
  for (size_t i = 0; i < reference.pixels.size(); ++i) {
    lit += (reference.pixels[i] & 0xFFFFFFu) != 0;
    differing += !gfxtest::ColourNear(reference.pixels[i], covered.pixels[i], 2);
  }
  EXPECT_GT(lit, 5000u);
  EXPECT_LE(differing, lit / 2000) << differing << " of " << lit << " pixels of the fans";
}

class CoveredFan : public TableOnGl {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    SetUpIn(GAME_FOLDER);
    // The south seat's hand face up and the north seat's face down, as belote places them.
    game->CreateContainer(1, 0, 200, 0, -425, 0, 180, 0, 1);
    game->CreateContainer(1, 2, 200, 0, 75, 0, 0, 0, 1);
    for (int hand = 0; hand < 2; ++hand)
      for (int i = 0; i < kCards; ++i)
        ASSERT_EQ(game->CreateCard(hand, 100 * (hand + 1) + i, 0, i, kFaces[i], "classic", hand == 0), 0);
    SettleMoves();
  }

  struct Eye {
    const char* name;
    int x, y, z;
  };
  // The container seen from each eye looking at the trick's point, drawn as the table draws it,
  // shows what its whole cards show for less than 1 / `saving` of their fragments; each picture
  // kept under its eye's name.
  void ExpectTheSameFromEachEye(int container, const std::string& file, int saving, std::initializer_list<Eye> eyes) {
    for (const Eye& eye : eyes) {
      SCOPED_TRACE(eye.name);
      CCamera& camera = *renderer->GetCamera();
      camera.SetTarget(200, 0, -175);
      camera.SetPosition(eye.x, eye.y, eye.z);
      uint64_t wholeFragments = 0, coveredFragments = 0;
      const gfxtest::Frame reference = Draw(true, &wholeFragments, container);
      const gfxtest::Frame covered = Draw(false, &coveredFragments, container);
      std::string name = eye.name;
      for (char& c : name) c = c == ' ' ? '_' : c;
      gfxtest::WritePng(covered, std::string(previous) + "/CoveredFan." + file + name + ".png");
      ExpectTheSameFans(reference, covered);
      if (wholeFragments > 0) {
        EXPECT_LT(coveredFragments * saving, wholeFragments) << coveredFragments << " against " << wholeFragments;
      }
    }
  }

  // The containers (or only that one) drawn as the table draws them, or every card whole; the
  // frame and its fragments.
  gfxtest::Frame Draw(bool whole, uint64_t* fragments, int only = -1) {
    CRender& r = *renderer;
    EXPECT_EQ(r.BeginFrame(), 1);
    FragmentCounter counter;
    counter.Begin();
    for (int c = 0; c < game->GetContainerCount(); ++c) {
      if (only >= 0 && c != only) continue;
      CContainer* hand = game->GetContainer(c);
      if (!whole) {
        hand->DrawCards();
        continue;
      }
      const std::vector<CCard*>& cards = hand->Cards();
      for (int i = static_cast<int>(cards.size()) - 1; i >= 0; --i) cards[i]->Draw(hand->GetType(), 1.0f);
    }
    *fragments = counter.End().invocations;
    r.EndScene();
    gfxtest::Frame frame = gfxtest::ReadBackBuffer(r.device);
    r.Present();
    return frame;
  }
};

TEST_F(CoveredFan, ShowsWhatTheWholeCardsShowForLessFill) {
  struct View {
    const char* name;
    int x, y, z, tx, ty, tz;
    bool lessFill;  // false: so low that the covers' outlines stray too far, every card whole
  } views[] = {{"south seat", 200, 400, -725, 200, 0, -175, true},
               {"from the east", 800, 500, -175, 200, 0, -175, true},
               {"from above", 200, 900, -200, 200, 0, -175, true},
               {"low from the west", -500, 180, -100, 200, 0, -175, false},
               {"close over north", 200, 300, 300, 200, 0, 75, true}};
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    CCamera& camera = *renderer->GetCamera();
    camera.SetTarget(v.tx, v.ty, v.tz);
    camera.SetPosition(v.x, v.y, v.z);
    uint64_t wholeFragments = 0, coveredFragments = 0;
    const gfxtest::Frame reference = Draw(true, &wholeFragments);
    const gfxtest::Frame covered = Draw(false, &coveredFragments);
    std::string file = v.name;
    for (char& c : file) c = c == ' ' ? '_' : c;
    gfxtest::WritePng(covered, std::string(previous) + "/CoveredFan." + file + ".png");
    ExpectTheSameFans(reference, covered);
    EXPECT_LE(coveredFragments, wholeFragments);
    if (wholeFragments > 0 && v.lessFill) {
      EXPECT_LT(coveredFragments, wholeFragments);
    }
  }
}

// A pixel the whole cards light, with all its neighbours lit too, lies inside a card: the cut
// pieces leave no crack there for the cleared background to show through, from eyes all round
// the fans and at several heights.
TEST_F(CoveredFan, NoPixelInsideACardShowsTheBackground) {
  CCamera& camera = *renderer->GetCamera();
  size_t views = 0, holes = 0;
  for (const float height : {180.0f, 400.0f, 700.0f, 1100.0f})
    for (int step = 0; step < 16; ++step) {
      const float angle = static_cast<float>(step) * 3.14159265f / 8;
      camera.SetTarget(200, 0, -50);
      camera.SetPosition(200 + 650 * std::cos(angle), height, -50 + 650 * std::sin(angle));
      uint64_t fragments = 0;
      const gfxtest::Frame reference = Draw(true, &fragments);
      const gfxtest::Frame covered = Draw(false, &fragments);
      ++views;
      auto lit = [](uint32_t pixel) { return (pixel & 0xFFFFFFu) != 0; };
      size_t here = 0;
      for (unsigned y = 1; y + 1 < reference.height; ++y)
        for (unsigned x = 1; x + 1 < reference.width; ++x) {
          if (lit(covered.At(x, y))) continue;
          bool inside = true;
          for (int dy = -1; dy <= 1 && inside; ++dy)
            for (int dx = -1; dx <= 1 && inside; ++dx) inside = lit(reference.At(x + dx, y + dy));
          here += inside;
        }
      if (here) ADD_FAILURE() << here << " pixels inside the cards show the background, eye at height " << height
                              << ", step " << step;
      holes += here;
    }
  EXPECT_EQ(holes, 0u) << "over " << views << " views";
}

// From the seat's own camera most of each covered card is left out.
TEST_F(CoveredFan, FromTheSeatTheFansCostAThirdLessThanWhole) {
  CCamera& camera = *renderer->GetCamera();
  camera.SetPosition(200, 400, -725);
  camera.SetTarget(200, 0, -175);
  camera.AddDistance(400);
  uint64_t wholeFragments = 0, coveredFragments = 0;
  Draw(true, &wholeFragments);
  Draw(false, &coveredFragments);
  if (wholeFragments == 0) GTEST_SKIP() << "the context counts no fragment shader invocations";
  EXPECT_LT(coveredFragments * 3, wholeFragments * 2) << coveredFragments << " against " << wholeFragments;
}

// Past eighteen cards a fan closes up to keep its width; its cards are cut at the step they
// were laid out at, the count before the last card came in.
TEST_F(CoveredFan, AFanOfMoreThanEighteenCardsIsCutToo) {
  const char* const more[] = {"jc.png", "qc.png", "kc.png", "2d.png", "3d.png", "4d.png", "5d.png",
                              "6d.png", "2h.png", "3h.png", "4h.png", "5h.png", "6h.png", "7h.png"};
  for (int hand = 0; hand < 2; ++hand)
    for (int i = 0; i < static_cast<int>(std::size(more)); ++i)
      ASSERT_EQ(game->CreateCard(hand, 300 + 100 * hand + i, 0, kCards + i, more[i], "classic", hand == 0), 0);
  SettleMoves();
  ASSERT_EQ(game->GetContainer(0)->Cards().size(), 24u);
  CCamera& camera = *renderer->GetCamera();
  camera.SetPosition(200, 400, -725);
  camera.SetTarget(200, 0, -175);
  uint64_t wholeFragments = 0, coveredFragments = 0;
  const gfxtest::Frame reference = Draw(true, &wholeFragments);
  const gfxtest::Frame covered = Draw(false, &coveredFragments);
  gfxtest::WritePng(covered, std::string(previous) + "/CoveredFan.twenty_four.png");
  ExpectTheSameFans(reference, covered);
  if (wholeFragments == 0) GTEST_SKIP() << "the context counts no fragment shader invocations";
  EXPECT_LT(coveredFragments * 2, wholeFragments) << coveredFragments << " against " << wholeFragments;
}

// A pile's cards under the next one are drawn as their rims alone: from eyes round and above
// the table the pile shows what its whole cards show, for a fraction of their fragments.
TEST_F(CoveredFan, APileShowsWhatItsWholeCardsShowForAFractionOfTheFill) {
  game->CreateContainer(3, -1, 200, 0, -175, 0, 0, 0, 1);
  const int reserve = game->GetContainerCount() - 1;
  for (int i = 0; i < static_cast<int>(std::size(kSixteenFaces)); ++i)
    ASSERT_EQ(game->CreateCard(reserve, 500 + i, 0, i, kSixteenFaces[i], "classic", i == 15), 0);
  SettleMoves();
  ASSERT_EQ(game->GetContainer(reserve)->Cards().size(), std::size(kSixteenFaces));
  ExpectTheSameFromEachEye(reserve, "pile_", 3,
                           {{"south seat", 200, 400, -725},
                            {"from the east", 800, 300, -175},
                            {"from above", 200, 900, -180},
                            {"low from the west", -100, 70, -160}});
}

// A row of sixteen cards face up, seen from the seat and from above: its second line lies over
// the first, each card cut only where the next one of its line covers it.
TEST_F(CoveredFan, ARowOfTwoLinesShowsWhatItsWholeCardsShow) {
  game->CreateContainer(4, -1, 300, 0, -150, 0, 180, 0, 1);
  const int row = game->GetContainerCount() - 1;
  for (int i = 0; i < static_cast<int>(std::size(kSixteenFaces)); ++i)
    ASSERT_EQ(game->CreateCard(row, 700 + i, 0, i, kSixteenFaces[i], "classic", 1), 0);
  SettleMoves();
  ExpectTheSameFromEachEye(row, "row_", 1, {{"south seat", 200, 400, -725}, {"from above", 200, 900, -180}});
}

}  // namespace
