// The card table against the project's real server, drawn on a real GL context (llvmpipe): a
// deal of belote arrives through the connection, the event queue, the move manager and the
// table, and the table that results is checked by its own state and by a screenshot kept in
// the build folder; the server's question, drawn over it, leaves the south hand in sight.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "client/net/network.h"
#include "client/table/placement.h"
#include "client/table/scene_object.h"
#include "client/ui/game_dialog_box.h"
#include "client/ui/toolkit.h"
#include "lib3d/render/data_folder.h"
#include "server/protocol.h"
#include "tests/client/client_fixture.h"
#include "tests/client_table/gl_table_fixture.h"
#include "tests/client_table/table_target.h"
#include "tests/server/server_harness.h"

namespace {

// A server folder with the game folder's rules scripts and French script list.
struct ServerFolder {
  ServerFolder() {
    WriteFileText(folder / "game.ini", "[Game]\r\nLang=fr\r\n");
    EXPECT_EQ(symlink(GAME_FOLDER "/games", (folder / "games").c_str()), 0);
    EXPECT_EQ(symlink(GAME_FOLDER "/server_listscripts_fr.txt", (folder / "server_listscripts_fr.txt").c_str()), 0);
  }
  TempFolder folder;
};

class TableAgainstServer : public TableOnGl {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    SetUpIn(GAME_FOLDER);  // the client's data paths are relative to the game folder
    CRender& r = *renderer;
    target = std::make_unique<TableTarget>(*game);
    CEventManager::Init(target.get());
    SetDataFolder("data\\mesh\\table\\");
    CObjectMesh* table = LoadMesh(&r, "data\\mesh\\table\\scenebar.3d");
    SetDataFolder("data\\textures\\");
    table->Translate(-210, -250, -110);
    game->AddSceneObject(table);
  }
  void TearDown() override {
    if (!renderer) return;
    CNetwork::Disconnect();
    TableOnGl::TearDown();
  }

  // The new-game exchange of the new-game dialog, then the receive thread.
  void StartGame(const std::string& script) {
    ASSERT_TRUE(CNetwork::Connect(""));
    CNetwork::Send(Make(CREATE_REQUEST, {script, "Joueur"}));
    std::unique_ptr<Message> reply(CNetwork::Receive());
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->GetType(), CREATE_REPLY);
    ASSERT_EQ(reply->GetInt(0), 1);
    CNetwork::Send(Make(START_REQUEST));
    CNetwork::Send(Make(START_PARAM, {"1000"}));
    CNetwork::StartThread();
    game->SetRunning(1);
  }

  // One frame of the main loop, 20 ms of the client's time: the queue, the moves, the pulse.
  void Frame() {
    Now() += 20;
    SeatPulseAngle() += 20 * 0.2f;
    ASSERT_EQ(CEventManager::Process(), 1);
    CMoveManager::Update();
  }

  // Every card rests on the placement of its position in its container. A hand was fanned
  // with its count before the last insertion, so its cards are checked as a fan: at one card
  // height from the hand's point, each turned 1/8 radian further than the one before.
  void ExpectEveryCardAtItsPlacement() {
    int cards = 0;
    for (int c = 0; c < game->GetContainerCount(); ++c) {
      CContainer* container = game->GetContainer(c);
      if (container->GetType() == CONTAINER_PLAYER) continue;
      for (int i = 0; i < static_cast<int>(container->Cards().size()); ++i, ++cards) {
        CCard* card = container->Cards()[i];
        EXPECT_EQ(card->GetContainerIndex(), c);
        if (container->GetType() == CONTAINER_HAND) {
          ExpectInFan(*container, i);
          continue;
        }
        CVector3 p;
        CQuaternion q;
        container->PlacementOf(i, card->IsFaceUp(), p, q);
        const CVector3& at = card->GetPosition();
        EXPECT_NEAR(at.x, p.x, 0.05f) << "card " << card->GetId() << " in " << c << " at " << i;
        EXPECT_NEAR(at.y, p.y, 0.05f) << "card " << card->GetId();
        EXPECT_NEAR(at.z, p.z, 0.05f) << "card " << card->GetId();
        EXPECT_NEAR(std::fabs(CQuaternion::Dot(card->GetOrientation(), q)), 1.0f, 1e-3f) << card->GetId();
      }
    }
    EXPECT_EQ(cards, static_cast<int>(CCard::GetList().size()));
  }

  void ExpectInFan(CContainer& hand, int i) {
    CCard* card = hand.Cards()[i];
    const CVector3 offset = Difference(card->GetPosition(), hand.GetPosition());
    EXPECT_NEAR(std::sqrt(DotProduct(offset, offset)), CCard::GetCardHeight(), 0.05f) << card->GetId();
    if (i == 0) return;
    // The azimuth of the card's long axis, in the hand's own frame.
    const auto turn = [&](CCard* c) {
      const CVector3 z = LocalZ(c->GetOrientation());
      return std::atan2(DotProduct(z, LocalX(hand.GetOrientation())), DotProduct(z, LocalZ(hand.GetOrientation())));
    };
    float step = turn(card) - turn(hand.Cards()[i - 1]);
    if (step > 3.1415927f) step -= 2 * 3.1415927f;
    if (step < -3.1415927f) step += 2 * 3.1415927f;
    EXPECT_NEAR(step, 0.125f, 1e-3f) << card->GetId();
  }

  // The server's question drawn over the dealt table as the main loop draws the question box:
  // where the box covers the south hand, the cards still stand out from the felt.
  void ExpectTheHandToShowThroughTheQuestionBox(const gfxtest::Frame& table) {
    CRender& r = *renderer;
    SetWidgetRenderer(&r);
    LoadDialogTextures();
    std::unique_ptr<GameDialogBox> box(BuildQuestionBox(target->lastBox, target->boxSerial));
    EXPECT_EQ(r.BeginFrame(), 1);
    game->Draw();
    r.SetState(RS_BLEND, RV_ON);
    box->Draw();
    r.EndScene();
    const gfxtest::Frame covered = gfxtest::ReadBackBuffer(r.device);
    gfxtest::WritePng(covered, std::string(previous) + "/TableAgainstServer.belote_question.png");
    r.Present();
    // Under the box's lower part, below its lines and buttons: white faces and green felt as the
    // table alone shows them, and the same pixels under the box.
    const auto level = [](uint32_t c) { return ((c >> 16 & 255) * 30 + (c >> 8 & 255) * 59 + (c & 255) * 11) / 100; };
    const float s = kWidth / 800.0f;
    const int x0 = static_cast<int>((box->GetX() + 10) * s), x1 = static_cast<int>((box->GetX() + 390) * s);
    const int y0 = static_cast<int>((box->GetY() + 260) * s), y1 = static_cast<int>((box->GetY() + 320) * s);
    long cardSum = 0, feltSum = 0;
    int cards = 0, felt = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t c = table.At(x, y);
        const int red = c >> 16 & 255, green = c >> 8 & 255, blue = c & 255;
        if (red > 200 && green > 200 && blue > 200) cardSum += level(covered.At(x, y)), ++cards;
        if (green > red + 40 && green > blue + 40) feltSum += level(covered.At(x, y)), ++felt;
      }
    ASSERT_GT(cards, 200) << "the hand lies under the box";
    ASSERT_GT(felt, 200);
    EXPECT_GT(cardSum / cards - feltSum / felt, 60);
    box.reset();
    ReleaseDialogTextures();
    SetWidgetRenderer(nullptr);
  }

  std::unique_ptr<TableTarget> target;
};

TEST_F(TableAgainstServer, ADealOfBeloteLandsWhereTheServerPutsIt) {
  ServerFolder folder;
  TestServer server(folder.folder.Path());
  ASSERT_GT(server.port, 0);
  UseGamePort(server.port);
  StartGame("belote");

  // Frames until the deal is done and seat 0 is asked to bid, the moves all ended.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((target->boxSerial == 0 || CMoveManager::IsBusy() || CEventManager::GetQueueLength()) &&
         std::chrono::steady_clock::now() < end && !CNetwork::MustQuit()) {
    Frame();
    if (CEventManager::GetQueueLength() == 0 && !CMoveManager::IsBusy())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(target->boxSerial, 0) << "no question reached seat 0";
  EXPECT_EQ(CEventManager::GetRefusedCount(), 0);
  EXPECT_EQ(CCard::GetList().size(), 32u);
  EXPECT_GE(target->moveCards, 20);
  ExpectEveryCardAtItsPlacement();
  const gfxtest::Frame table = Screenshot("TableAgainstServer.belote");
  ExpectTheHandToShowThroughTheQuestionBox(table);
  EXPECT_FALSE(CNetwork::MustQuit());
  CNetwork::Disconnect();
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
