// The card table against the project's real server, drawn on a real GL context (llvmpipe): a
// deal of belote arrives through the connection, the event queue, the move manager and the
// table, and the table that results is checked by its own state and by a screenshot kept in
// the build folder; the server's question, drawn over it, leaves the south hand in sight.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "client/table/scene_object.h"
#include "client/ui/game_dialog_box.h"
#include "client/ui/toolkit.h"
#include "lib3d/render/data_folder.h"
#include "tests/client_table/table_server_fixture.h"

namespace {

class TableAgainstServer : public TableOnServer {
 protected:
  void SetUp() override {
    TableOnServer::SetUp();
    if (!renderer) return;
    SetDataFolder("data\\mesh\\table\\");
    CObjectMesh* table = LoadMesh(renderer.get(), "data\\mesh\\table\\scenebar.3d");
    SetDataFolder("data\\textures\\");
    table->Translate(-210, -250, -110);
    game->AddSceneObject(table);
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
};

TEST_F(TableAgainstServer, ADealOfBeloteLandsWhereTheServerPutsIt) {
  ServerFolder folder;
  TestServer server(folder.folder.Path());
  ASSERT_GT(server.port, 0);
  UseGamePort(server.port);
  StartGame("belote");

  // Frames until the deal is done and seat 0 is asked to bid, the moves all ended.
  PlayUntil([&] { return target->boxSerial != 0; });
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
