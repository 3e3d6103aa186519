// The input handlers in a client object: one SDL event per frame through the registry, where the
// mouse handler routes an event (dialog, question box, console and table), the corner buttons,
// clicks on the table sent at once or dropped while a card moves, the camera's wheel and drags
// with their limits, and the keyboard's three keys. SDL runs on its dummy video driver so that
// events can be queued and the pointer warped.
#include <gtest/gtest.h>

#include <cmath>

#include "client/input/input.h"
#include "client/input/keyboard.h"
#include "client/input/mouse.h"
#include "client/net/local_events.h"
#include "client/table/card.h"
#include "client/table/move_manager.h"
#include "client/ui/game_dialog_box.h"
#include "client/ui/label.h"
#include "client/ui/main_menu.h"
#include "common/box_messages.h"
#include "common/protocol.h"
#include "tests/client_ui/ui_client.h"

namespace {

struct DummyVideo {
  DummyVideo() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    EXPECT_NE(SDL_SetVideoMode(800, 600, 0, SDL_SWSURFACE), nullptr);
  }
  ~DummyVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};


class Input : public UiClientTest {
 protected:
  void SetUp() override {
    CMoveManager::Init();
    mouse = new CMouse(&client, &render());
    keyboard = new CKeyboard();
    game->SetRunning(1);
    render().BeginFrame();  // the camera's view in force for picking
    Warp(400, 300);
  }
  void TearDown() override {
    CInput::FreeAll();
    CMoveManager::Release();
  }
  // The pointer where SDL reports it, its motion event dropped.
  void Warp(int x, int y) {
    SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }
  void Frame(SDL_Event e) {
    SDL_PushEvent(&e);
    EXPECT_TRUE(CInput::PollAll());
  }
  CCamera& Camera() { return *render().GetCamera(); }
  DummyVideo video;
  CMouse* mouse = nullptr;
  CKeyboard* keyboard = nullptr;
  LoopbackPeer peer;
};

TEST_F(Input, OneEventAFrameAndNoneWhenTheQueueIsEmpty) {
  client.PushDialog(new CMaindialog(GetText(0)));
  auto* spy = new Spy(1);
  client.GetCurrentDialog()->AddComponent(spy);
  SDL_Event a = Motion(10, 10), b = Motion(20, 20);
  SDL_PushEvent(&a);
  SDL_PushEvent(&b);
  EXPECT_TRUE(CInput::PollAll());
  EXPECT_EQ(spy->events, 1);
  EXPECT_TRUE(CInput::PollAll());
  EXPECT_EQ(spy->events, 2);
  EXPECT_FALSE(CInput::PollAll());
  EXPECT_EQ(spy->events, 2);
}

TEST_F(Input, RoutingGoesToTheDialogThenTheBoxThenTheConsoleAndTable) {
  ASSERT_TRUE(peer.ConnectClient());
  DialogBoxContent content;
  content.answerExpected = 1;
  content.title = "Question";
  content.options = {"Oui"};
  client.OpenQuestionBox(content, 7);
  auto* boxSpy = new Spy(1);
  client.GetGameDialog()->AddComponent(boxSpy);
  client.PushDialog(new CMaindialog(GetText(0)));
  auto* dialogSpy = new Spy(1);
  client.GetCurrentDialog()->AddComponent(dialogSpy);
  const double distance = Camera().GetDistance();

  Frame(Button(true, SDL_BUTTON_WHEELUP, 700, 500));
  Frame(Button(false, SDL_BUTTON_LEFT, 700, 500));
  EXPECT_EQ(dialogSpy->events, 2);
  EXPECT_EQ(boxSpy->events, 0);
  EXPECT_EQ(Camera().GetDistance(), distance);
  client.KillAllDialogs();
  Frame(Button(false, SDL_BUTTON_LEFT, 700, 500));
  Frame(Key(true, 'a', 'a'));
  EXPECT_EQ(boxSpy->events, 2);
  EXPECT_EQ(client.GetConsole()->Input(), "");
  EXPECT_TRUE(peer.Quiet(50));
  client.KillGameDialog();
  Frame(Key(true, 'a', 'a'));
  EXPECT_EQ(client.GetConsole()->Input(), "a");
  Frame(Button(false, SDL_BUTTON_LEFT, 700, 500));
  EXPECT_EQ(peer.Next(), "500|2|-1|-1");
}

// The hint stays: a card the rules refuse leaves the advice standing, and the move of a card
// of its hand spends it (the table's move).
TEST_F(Input, ATableClickNamesTheCardAndItsContainerAndClearsTheHover) {
  ASSERT_TRUE(peer.ConnectClient());
  game->CreateContainer(3, 0, 0, 0, 0, 0, 0, 0, 1);
  game->CreateContainer(3, 0, 0, 250, 1000, 0, 0, 0, 1);
  game->CreateCard(0, 10, 0, 0, "", "", 1);
  CCard::SetBestMove(game->GetCardById(10));
  Warp(400, 300);
  Frame(Button(false, SDL_BUTTON_LEFT, 400, 300));
  EXPECT_EQ(peer.Next(), "500|2|0|10");
  EXPECT_EQ(CCard::GetBestMove(), game->GetCardById(10));
  EXPECT_EQ(CCard::GetHovered(), nullptr);
  Frame(Button(false, SDL_BUTTON_RIGHT, 400, 300));
  EXPECT_EQ(peer.Next(), "500|4|0|10");
}

TEST_F(Input, TheCornerRowsAndTheRightButton) {
  ASSERT_TRUE(peer.ConnectClient());
  struct Case {
    int button, y;
    std::string sent;  // "" nothing sent
    int queued;        // local events posted
  } cases[] = {
      {SDL_BUTTON_RIGHT, 16, "", 0},
      {SDL_BUTTON_RIGHT, 48, "500|4|-1|-1", 0},
      {SDL_BUTTON_RIGHT, 80, "500|4|-1|-1", 0},
      {SDL_BUTTON_LEFT, 16, "", 1},
      {SDL_BUTTON_LEFT, 48, "", 1},
      {SDL_BUTTON_LEFT, 80, "", 1},
      {SDL_BUTTON_LEFT, 112, "", 1},
      {SDL_BUTTON_RIGHT, 112, "500|4|-1|-1", 0},
      {SDL_BUTTON_LEFT, 132, "500|2|-1|-1", 0},  // below the four rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + " at y " + std::to_string(c.y));
    Warp(750, c.y);  // in the top-right corner of the 800-pixel window
    Frame(Button(false, c.button, 750, c.y));
    if (c.sent.empty()) EXPECT_TRUE(peer.Quiet(50));
    else EXPECT_EQ(peer.Next(), c.sent);
    EXPECT_EQ(CEventManager::GetQueueLength(), c.queued);
    CEventManager::Clear();
  }
}

TEST_F(Input, TheCornerRowsOpenTheirDialogsOrLeaveTheGame) {
  client.SetGameName("belote");
  struct Case {
    int y;
    std::string title;
  } cases[] = {{16, GetText(5)}, {48, GetText(6)}, {80, GetText(17)}};
  for (const Case& c : cases) {
    Warp(750, c.y);
    Frame(Button(false, SDL_BUTTON_LEFT, 750, c.y));
    Step();
    ASSERT_NE(client.GetCurrentDialog(), nullptr);
    EXPECT_EQ(client.GetCurrentDialog()->title, c.title);
    client.KillAllDialogs();
  }
  // Leaving asks first: No goes back to the table, Yes leaves.
  ASSERT_TRUE(peer.ConnectClient());
  const auto leaveBox = [&] {
    Warp(750, 16);
    Frame(Button(false, SDL_BUTTON_LEFT, 750, 16));
    Step();
    return client.GetCurrentDialog();
  };
  CDialog* box = leaveBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(dynamic_cast<CLabel*>(box->FindComponent(2))->text, GetText(26));
  Click(box, box->FindComponent(4));  // No
  EXPECT_EQ(client.GetCurrentDialog(), nullptr);
  EXPECT_TRUE(game->IsRunning());
  EXPECT_TRUE(peer.Quiet(50));
  box = leaveBox();
  ASSERT_NE(box, nullptr);
  Click(box, box->FindComponent(3));  // Yes
  Step();  // END_GAME: back to the menu, EXIT sent
  EXPECT_EQ(peer.Next(), "850");
  EXPECT_FALSE(game->IsRunning());
}

TEST_F(Input, ClicksWhileACardMovesAreDropped) {
  ASSERT_TRUE(peer.ConnectClient());
  game->CreateContainer(3, 0, 0, 0, 0, 0, 0, 0, 1);
  game->CreateContainer(3, 0, 300, 0, 0, 0, 0, 0, 1);
  game->CreateCard(0, 10, 0, 0, "", "", 1);
  game->SetSpeedCard(400);
  ASSERT_NE(game->MoveCard(10, 1, 0, 400, 1, 1), -1);
  ASSERT_NE(CMoveManager::IsBusy(), 0);
  Frame(Button(false, SDL_BUTTON_LEFT, 700, 500));
  Frame(Button(false, SDL_BUTTON_RIGHT, 700, 500));
  EXPECT_TRUE(peer.Quiet(50));
  CMoveManager::Clear();
  Frame(Button(false, SDL_BUTTON_LEFT, 700, 500));
  EXPECT_EQ(peer.Next().rfind("500|2|", 0), 0u);
}

TEST_F(Input, TheWheelStopsAt800And1950AndReleasesNeedAGame) {
  Camera().SetPosition(0, 0, 2000);
  Camera().SetTarget(0, 0, 0);
  for (int i = 0; i < 40; ++i) Frame(Button(true, SDL_BUTTON_WHEELUP, 700, 500));
  EXPECT_FLOAT_EQ(Camera().GetDistance(), 800);
  for (int i = 0; i < 40; ++i) Frame(Button(true, SDL_BUTTON_WHEELDOWN, 700, 500));
  EXPECT_FLOAT_EQ(Camera().GetDistance(), 1950);
  // without a game the wheel still zooms, but no click reaches the server
  ASSERT_TRUE(peer.ConnectClient());
  game->SetRunning(0);
  Frame(Button(true, SDL_BUTTON_WHEELUP, 700, 500));
  EXPECT_FLOAT_EQ(Camera().GetDistance(), 1900);
  Frame(Button(false, SDL_BUTTON_LEFT, 700, 500));
  EXPECT_TRUE(peer.Quiet(50));
}

TEST_F(Input, RightDragsPitchWithinTenAndEightyDegreesMiddleDragsZoomFreely) {
  Camera().SetPosition(0, 1000, 1000);
  Camera().SetTarget(0, 0, 0);
  const float start = Camera().GetPitch();
  Frame(Motion(400, 300, SDL_BUTTON_RMASK, 0, -50));
  EXPECT_NEAR(Camera().GetPitch(), start + 0.1f, 1e-4);
  Frame(Motion(400, 300, SDL_BUTTON_RMASK, 0, -2000));
  EXPECT_NEAR(Camera().GetPitch(), 1.3962634f, 1e-5);
  Frame(Motion(400, 300, SDL_BUTTON_RMASK, 0, 2000));
  EXPECT_NEAR(Camera().GetPitch(), 0.1745329f, 1e-5);
  const float distance = Camera().GetDistance();
  Frame(Motion(400, 300, SDL_BUTTON_MMASK, 0, 5000));
  EXPECT_NEAR(Camera().GetDistance(), distance + 5000, 1e-2);
  // both buttons held: neither drag
  Frame(Motion(400, 300, SDL_BUTTON_MMASK | SDL_BUTTON_RMASK, 0, 100));
  EXPECT_NEAR(Camera().GetDistance(), distance + 5000, 1e-2);
}

TEST_F(Input, KeysPostTheirEventsWhateverIsOpen) {
  client.SetGameName("belote");
  // Escape's release opens the in-game menu; F1 the rules; both only over the table
  Frame(Key(true, SDLK_ESCAPE));
  Frame(Key(false, SDLK_ESCAPE));
  Step();
  ASSERT_NE(client.GetCurrentDialog(), nullptr);
  EXPECT_EQ(client.GetCurrentDialog()->title, GetText(24));
  // with a dialog open the keys still post
  Frame(Key(true, SDLK_ESCAPE));
  Frame(Key(true, 'x'));
  Frame(Key(false, 'x'));  // released while Escape is held: QUIT
  Frame(Key(false, SDLK_ESCAPE));  // and once more
  EXPECT_EQ(CEventManager::GetQueueLength(), 2);
  CEventManager::Clear();
  client.KillAllDialogs();
  Frame(Key(false, SDLK_F1));
  Step();
  ASSERT_NE(client.GetCurrentDialog(), nullptr);
  EXPECT_EQ(client.GetCurrentDialog()->title, GetText(17));
  // F10 always: a screenshot
  Frame(Key(false, SDLK_F10));
  EXPECT_EQ(CEventManager::GetQueueLength(), 1);
  CEventManager::Clear();
  // a code outside the key table changes nothing and posts nothing
  Frame(Key(true, 5000));
  Frame(Key(false, 5000));
  Frame(Key(true, -7));
  EXPECT_EQ(CEventManager::GetQueueLength(), 0);
  EXPECT_FALSE(keyboard->IsHeld(SDLK_ESCAPE));
}

TEST_F(Input, EscapeClosesTheInGameMenuAndTheCreditsAndLeavesTheMainMenu) {
  client.SetGameName("belote");
  const auto escape = [&] {
    Frame(Key(true, SDLK_ESCAPE));
    Frame(Key(false, SDLK_ESCAPE));
    Step();
  };
  escape();
  ASSERT_NE(client.GetCurrentDialog(), nullptr);
  EXPECT_EQ(client.GetCurrentDialog()->title, GetText(24));
  escape();  // as Continue
  EXPECT_EQ(client.GetCurrentDialog(), nullptr);
  EXPECT_EQ(client.GetDialogDepth(), 0);
  // The credits over the main menu: back to the menu.
  client.PushDialog(new CMaindialog(GetText(0)));
  client.PushDialog(new CMsgdialog(CreditsText().c_str(), GetText(40), 800, 600));
  escape();
  ASSERT_NE(client.GetCurrentDialog(), nullptr);
  EXPECT_EQ(client.GetCurrentDialog()->title, GetText(0));
  // The main menu itself stays, and no in-game menu comes over it.
  escape();
  ASSERT_NE(client.GetCurrentDialog(), nullptr);
  EXPECT_EQ(client.GetCurrentDialog()->title, GetText(0));
  EXPECT_EQ(client.GetDialogDepth(), 0);
}

TEST_F(Input, ThePointerIsDrawnLastAtItsHotSpot) {
  Warp(123, 45);
  log.Clear();
  mouse->DrawPointer();
  bool drawn = false;
  for (const d3d8::RecordedCall& call : log.calls) {
    if (call.text.rfind("DrawPrimitiveUP(TRIANGLEFAN", 0) != 0) continue;
    CQuadVertex v[4];
    std::memcpy(v, call.data.data(), sizeof v);
    EXPECT_FLOAT_EQ(v[0].x, 123);
    EXPECT_FLOAT_EQ(v[0].y, 45);
    EXPECT_FLOAT_EQ(v[2].x, 155);
    drawn = true;
  }
  EXPECT_TRUE(drawn);
  EXPECT_TRUE(mouse->IsInRect(123, 45, 1, 1));
  EXPECT_FALSE(mouse->IsInRect(124, 45, 10, 10));
}

}  // namespace
