// The card table against the project's real server with a small rules script of the test's
// own: five containers, one of each kind the games use (a deck, two hands, a trick, a row), and
// twelve cards whose faces are plain colours with a white stripe along the top edge, on a back
// of one colour too. A deal (one chain of moves) and, once it has ended, a second batch of moves
// (another chain) into the middle of the row, face down; once those have ended the script writes
// a table text. Then the client's table must be the server's, card for card, every card at its
// placement, one MOVE_END sent per MOVE_CARD, and the frame must show each card where the
// client's camera puts it: its colour at its centre, its stripe towards its top edge, or the
// back's colour when it shows its back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "tests/client_table/face_set_folder.h"
#include "tests/client_table/table_server_fixture.h"

namespace {

constexpr int kCards = 12;
constexpr int kMoves = 10;  // eight dealt, two into the row
// Faces far apart in hue, so that lit faces still tell apart; the stripe and the back are
// colours no face has.
constexpr uint32_t kFaceColours[kCards] = {0xFFFF0000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF, 0xFF0000FF, 0xFFFF00FF,
                                           0xFFFF8000, 0xFF8000FF, 0xFF00FF80, 0xFF0080FF, 0xFFFF0080, 0xFF80FF00};
constexpr uint32_t kStripe = 0xFFFFFFFF, kBack = 0xFF8080FF;
constexpr int kShowsBack = kCards, kShowsStripe = kCards + 1;
// The stripe covers the top eighth of the picture.
constexpr unsigned kFaceWidth = 64, kFaceHeight = 96, kStripeRows = kFaceHeight / 8;

std::string FaceName(int card) { return "f" + std::to_string(card) + ".png"; }

std::vector<std::pair<std::string, gfxtest::Frame>> StripedFaces() {
  std::vector<std::pair<std::string, gfxtest::Frame>> faces;
  for (int i = 0; i < kCards; ++i) {
    gfxtest::Frame face = PlainPicture(kFaceWidth, kFaceHeight, kFaceColours[i]);
    std::fill(face.pixels.begin(), face.pixels.begin() + kFaceWidth * kStripeRows, kStripe);
    faces.emplace_back(FaceName(i), std::move(face));
  }
  return faces;
}

// Containers 0 deck, 1 Sud's hand, 2 Nord's hand, 3 trick, 4 row; Sud (seat 0) plays, Nord is
// a computer. The deal gives two cards each to the hands, the trick and the row, face up; the
// second step moves the deck's cards 2 and 3 face down to row place 1; the third writes "fin".
std::string FixtureScript() {
  std::vector<std::string> lines = {
      "# fixture",
      "programInit",
      "{",
      "void OPEN()",
      "{",
      "AddContainer(3,-1,60,0,-175,0,180,0,1);",
      "AddContainer(1,0,200,0,-425,0,180,0,1);",
      "AddContainer(1,1,200,0,75,0,0,0,1);",
      "AddContainer(2,-1,200,0,-175,0,180,0,1);",
      "AddContainer(4,-1,380,0,-175,0,180,0,1);",
      "AddTeam(\"Nous\");",
      "AddTeam(\"Eux\");",
      "AddPlayer(0,\"Sud\",200,400,-725,200,0,-175,0,1);",
      "AddPlayer(1,\"Nord\",200,400,375,200,0,-175,180,2);",
      "SetCardSize(55,85);",
      "SetCardTexture(\"fixture\");",
  };
  for (int i = 0; i < kCards; ++i)
    lines.push_back("InitCard(0,\"f" + std::to_string(i) + "\",0," + std::to_string(i / 4) + "," + std::to_string(i % 4) + ");");
  for (const char* l : {"}", "void LOOP()", "{", "}", "}", "programAction", "{", "int step=0;", "void OPEN()", "{", "}",
                        "void LOOP()", "{", "if (step==2)", "{", "createText(1,10,10,\"fin\");", "step=3;", "}",
                        "if (step==1)", "{", "moveCard(0,2,3,4,1,0);", "step=2;", "}", "if (step==0)", "{",
                        "deal(0,1,1,4,2,1,1);", "step=1;", "}", "}", "}", "programAI", "{", "void LOOP()", "{", "}",
                        "}"})
    lines.push_back(l);
  return CrLf(lines);
}

// What the pixels around p show: a face (its card), the back, the stripe, the black ground, or
// kShowsUnclear.
int ShownAround(const gfxtest::Frame& f, ScreenPoint p) {
  static const std::vector<uint32_t> colours = [] {
    std::vector<uint32_t> c(kFaceColours, kFaceColours + kCards);
    c.push_back(kBack);
    c.push_back(kStripe);
    return c;
  }();
  return ColourShownAround(f, p.x, p.y, colours);
}

std::atomic<int> moveEndsSent{0};
void CountMoveEnds(const Message& m) {
  if (m.GetType() == MOVE_END) ++moveEndsSent;
}

class FixtureTableAgainstServer : public TableOnServer {
 protected:
  std::string DataFolder() override { return faces.Path(); }
  void TearDown() override {
    CNetwork::SetSendWatcher(nullptr);
    TableOnServer::TearDown();
  }

  // Nord's seat joined by a second connection, which receives the server's table: every
  // container must hold the same cards in the same order on the client, each with the same side
  // up, and the script's faces.
  void ExpectTheServersTable(int port) {
    const ServerTable server = ServersTable(port, 1);
    ASSERT_EQ(server.containers.size(), 5u);
    TableOnServer::ExpectTheServersTable(server);
    for (const auto& [card, face] : server.faces) EXPECT_EQ(face, FaceName(card));
    // The five containers as the script's moves leave them.
    EXPECT_EQ(server.containers[0], (std::vector<std::pair<int, bool>>{{0, false}, {1, false}}));
    EXPECT_EQ(server.containers[4],
              (std::vector<std::pair<int, bool>>{{8, true}, {2, false}, {3, false}, {4, true}}));
  }

  // A point of card c's surface on the side the camera sees, u across its width and v along its
  // height in half sizes (v = -1 the top edge of the face picture).
  CVector3 OnCard(CCard& c, float u, float v, bool faceSeen) {
    const CQuaternion& q = c.GetOrientation();
    const float side = (faceSeen ? 0.5f : -0.5f) * CCard::GetCardThickness();
    return Sum(Sum(c.GetPosition(), (u * CCard::GetCardWidth() / 2) * LocalX(q)),
               Sum(side * LocalY(q), (v * CCard::GetCardHeight() / 2) * LocalZ(q)));
  }
  // Whether the camera sees the face side of the card (its local +Y side).
  bool FaceSeen(CCard& c) {
    CMatrix view;
    renderer->device->GetTransform(d3d8::D3DTS_VIEW, reinterpret_cast<d3d8::D3DMATRIX*>(&view));
    const CVector3 n = LocalY(c.GetOrientation());
    const float at[4] = {c.GetPosition().x, c.GetPosition().y, c.GetPosition().z, 1}, normal[4] = {n.x, n.y, n.z, 0};
    float eyeAt[4], eyeNormal[4];
    Transform(at, view, eyeAt);
    Transform(normal, view, eyeNormal);
    return eyeAt[0] * eyeNormal[0] + eyeAt[1] * eyeNormal[1] + eyeAt[2] * eyeNormal[2] < 0;
  }
  // Whether card c's outline on the screen, a little enlarged, holds the point.
  bool Covers(CCard& c, ScreenPoint p) {
    constexpr float k = 1.1f;
    const ScreenPoint corner[4] = {Project(OnCard(c, -k, -k, true)), Project(OnCard(c, k, -k, true)),
                                   Project(OnCard(c, k, k, true)), Project(OnCard(c, -k, k, true))};
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
      const ScreenPoint a = corner[i], b = corner[(i + 1) % 4];
      const long cross = long(b.x - a.x) * (p.y - a.y) - long(b.y - a.y) * (p.x - a.x);
      positive += cross > 0, negative += cross < 0;
    }
    return positive == 0 || negative == 0;
  }
  // Whether a card other than c may lie over the point: any card of another container, or a
  // later one of c's own (each kind lays a later card over an earlier one).
  bool MayBeCovered(CCard& c, ScreenPoint p) {
    const std::vector<CCard*>& own = game->GetContainer(c.GetContainerIndex())->Cards();
    const auto index = std::find(own.begin(), own.end(), &c) - own.begin();
    for (CCard* other : CCard::GetList()) {
      if (other == &c) continue;
      if (other->GetContainerIndex() == c.GetContainerIndex() &&
          std::find(own.begin(), own.end(), other) - own.begin() < index)
        continue;
      if (Covers(*other, p)) return true;
    }
    return false;
  }

  // Each card's centre, its stripe and its bottom edge, in the middle and towards both sides,
  // wherever no other card may lie over them: the face's colour, the stripe, the face's colour
  // again, or the back's colour at all of them.
  void ExpectEveryCardShown(const gfxtest::Frame& frame) {
    int faces = 0, backs = 0, stripes = 0;
    for (CCard* card : CCard::GetList()) {
      const bool faceSeen = FaceSeen(*card);
      EXPECT_EQ(faceSeen, card->IsFaceUp() != 0) << "card " << card->GetId() << " shows the wrong side to Sud";
      const int colour = faceSeen ? card->GetId() : kShowsBack;
      const struct {
        float v;
        int shows;
      } points[] = {{0.0f, colour}, {-0.875f, faceSeen ? kShowsStripe : kShowsBack}, {0.85f, colour}};
      for (const auto& point : points)
        for (float u : {-0.75f, 0.0f, 0.75f}) {
          const ScreenPoint p = Project(OnCard(*card, u, point.v, faceSeen));
          if (MayBeCovered(*card, p)) continue;
          EXPECT_EQ(ShownAround(frame, p), point.shows)
              << "card " << card->GetId() << " at " << u << ", " << point.v << ", pixel " << p.x << ", " << p.y;
          if (point.shows == kShowsStripe) ++stripes;
          else if (point.shows == kShowsBack) ++backs;
          else ++faces;
        }
    }
    // At least the top card of the deck, of both hands, of the trick and of the row are seen
    // whole, and the row's lower cards in part.
    EXPECT_GE(faces, 28);
    EXPECT_GE(stripes, 14);
    EXPECT_GE(backs, 12);
  }

  gfxtest::Frame back = PlainPicture(kFaceWidth, kFaceHeight, kBack);
  FaceSetFolder faces{"fixture", StripedFaces(), &back};
};

TEST_F(FixtureTableAgainstServer, TwoChainsOfMovesLandAsTheServerHasThem) {
  GameFolder rules;
  rules.AddScript("fixture", FixtureScript());
  TestServer server(rules.Path());
  ASSERT_GT(server.port, 0);
  UseGamePort(server.port);
  moveEndsSent = 0;
  CNetwork::SetSendWatcher(CountMoveEnds);
  StartGame("fixture");

  // The script's last step runs only after every MOVE_END of both chains reached the server.
  PlayUntil([&] { return !game->Texts().empty(); });
  ASSERT_EQ(game->Texts().size(), 1u) << "the game did not go on after the moves";
  EXPECT_STREQ(game->Texts()[0].text, "fin");
  EXPECT_EQ(target->moveCards, kMoves);
  EXPECT_EQ(target->chains.size(), 2u);
  EXPECT_EQ(moveEndsSent.load(), kMoves);
  EXPECT_EQ(CCard::GetList().size(), static_cast<size_t>(kCards));
  ExpectTheServersTable(server.port);
  EXPECT_EQ(CEventManager::GetRefusedCount(), 0);
  ExpectEveryCardAtItsPlacement();
  ExpectEveryCardShown(Screenshot("TableAgainstServer.fixture"));
  EXPECT_FALSE(CNetwork::MustQuit());
  CNetwork::Disconnect();
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
