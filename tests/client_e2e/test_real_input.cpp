// The whole program under input that the X server makes, as a person's keyboard and mouse
// would: key, pointer-motion and button events from the XTEST extension rather than events the
// test driver pushes, so SDL's X11 event translation and the window's coordinates are in the
// road. The test driver only reports what the client shows.
#include "tests/client_e2e/road.h"

#include "tests/client_e2e/x_input.h"

namespace {

// Points the real pointer at the widget's middle, waits until the client's pointer is there and
// the widget shows it, then presses and releases the left button.
void ClickWidget(ClientRun& run, XInput& input, const std::string& widgetClass) {
  const SnapshotLine* widget = run.Last().Widget(widgetClass);
  ASSERT_TRUE(widget) << widgetClass << " missing in\n" << run.Last().text;
  const int x = widget->Int("x") + widget->Int("w") / 2, y = widget->Int("y") + widget->Int("h") / 2;
  input.MoveTo(x, y);
  ASSERT_TRUE(run.WaitFor(
      [&](const Snapshot& s) {
        const SnapshotLine* w = s.Widget(widgetClass);
        return PointerAt(s, x, y) && w && w->Int("hover") == 1;
      },
      std::chrono::seconds(10)))
      << "the pointer did not reach " << widgetClass << " at " << x << "," << y << "\n"
      << run.Last().text;
  input.PressAndRelease(1);
}

bool DialogIs(ClientRun& run, const char* dialogClass) {
  return run.WaitFor([&](const Snapshot& s) { return s.DialogClass() == dialogClass; }, std::chrono::seconds(10));
}

TEST(RealInput, KeyboardAndMouseOfTheXServerLeadFromTheIntroThroughTheMenusToTheEnd) {
  ClientRun run;
  if (!run.Start("en")) {
    if (std::getenv("CI")) FAIL() << run.Why();
    GTEST_SKIP() << run.Why();
  }
  XInput input;
  ASSERT_TRUE(input.HasXTest()) << "the display has no XTEST extension";
  ASSERT_TRUE(run.WaitFor([&](const Snapshot& s) { return s.Phase() == "logo" && input.FindWindow(kClientCaption); },
                          std::chrono::seconds(10)))
      << "no client window";

  // A key stroke ends the intro.
  input.Key(XK_space);
  ASSERT_TRUE(DialogIs(run, "CMaindialog")) << run.Last().text;

  // New game opens the game list; Back returns to the main menu.
  ClickWidget(run, input, "CNewButton");
  ASSERT_TRUE(DialogIs(run, "CCreateDialog")) << run.Last().text;
  ClickWidget(run, input, "CCreateBackButton");
  ASSERT_TRUE(DialogIs(run, "CMaindialog")) << run.Last().text;

  // Options opens the settings; their Back returns to the main menu, where the button under the
  // pointer is lit and no other, Options included, with no motion since.
  ClickWidget(run, input, "CSettingsButton");
  ASSERT_TRUE(DialogIs(run, "COptionMenuDialog")) << run.Last().text;
  ClickWidget(run, input, "COptionBackButton");
  ASSERT_TRUE(DialogIs(run, "CMaindialog")) << run.Last().text;
  ASSERT_TRUE(run.Ok("wait 3"));
  const Snapshot menu = run.Snap();
  const SnapshotLine* pointer = menu.Find("pointer");
  ASSERT_TRUE(pointer);
  int lit = 0;
  for (const SnapshotLine* w : menu.All("widget", "in", "dialog")) {
    if (w->Get("hover").empty()) continue;
    const bool under = w->Int("x") <= pointer->Int("x") && pointer->Int("x") < w->Int("x") + w->Int("w") &&
                       w->Int("y") <= pointer->Int("y") && pointer->Int("y") < w->Int("y") + w->Int("h");
    EXPECT_EQ(w->Int("hover"), under ? 1 : 0) << w->Get("class") << " with the pointer at " << pointer->Int("x") << ","
                                              << pointer->Int("y");
    lit += w->Int("hover");
  }
  EXPECT_LE(lit, 1) << menu.text;
  EXPECT_EQ(menu.Widget("CSettingsButton")->Int("hover"), 0) << menu.text;

  // Escape is the way back from the settings, from New game and from the exit box.
  for (const auto& [button, dialog] : {std::pair{"CSettingsButton", "COptionMenuDialog"},
                                       std::pair{"CNewButton", "CCreateDialog"}, std::pair{"CExitButton", "CExitdialog"}}) {
    ClickWidget(run, input, button);
    ASSERT_TRUE(DialogIs(run, dialog)) << run.Last().text;
    input.Key(XK_Escape);
    ASSERT_TRUE(DialogIs(run, "CMaindialog")) << "Escape left " << dialog << " open\n" << run.Last().text;
  }

  // Exit and Yes end the program.
  ClickWidget(run, input, "CExitButton");
  ASSERT_TRUE(DialogIs(run, "CExitdialog")) << run.Last().text;
  ClickWidget(run, input, "CYesbutton");
  ASSERT_TRUE(run.AwaitExit(std::chrono::seconds(10))) << "the client did not end";
  EXPECT_TRUE(WIFEXITED(run.ExitStatus()) && WEXITSTATUS(run.ExitStatus()) == 0) << run.Output();
}

// The pointer brought onto seat 0's hand by the X server while cards are to fly: the client
// leaves the pointer's moves alone while any card moves or waits to, and once the flights end
// it looks where the pointer is, so that when seat 0 is then to play the cards it may not play
// are drawn darker at once, with no further move of the pointer. The moves are those of a
// finished trick to its winner, held until the player's click as the settings ask (TrickClick):
// they wait for as long as the road takes, whatever the machine's load, where a card's own
// flight may begin and end between two snapshots. Before that trick the pointer rests above
// the table, off the hands, where it went once seat 0 had played; the click that lets the trick
// go moves nothing. A four-seat tarot game, every box answered with its first button (seat 0
// passes), seat 0 playing the advised card, until such a turn of seat 0 holding a card it may
// not play has been seen.
class PointerDuringAFlight : public Road {};

TEST_F(PointerDuringAFlight, MarksTheHandOnceTheFlightEnds) {
  run.AddConfigLines("TrickClick=1\r\n");
  if (!StartToMainMenu("en")) {
    if (!HasFailure()) GTEST_SKIP() << run.Why();
    return;
  }
  XInput input;
  ASSERT_TRUE(input.HasXTest()) << "the display has no XTEST extension";
  ASSERT_TRUE(input.FindWindow(kClientCaption)) << "no client window";
  ASSERT_TRUE(ClickWidget("CNewButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  ASSERT_TRUE(ChooseScript("tarot"));
  ASSERT_TRUE(ClickWidget("CCreateLaunchButton"));

  constexpr int kHand = 1;
  const int parkX = screenWidth / 2, parkY = 20;  // above the table, off every hand
  std::string onHand;  // a pick of a card in the middle of seat 0's hand, "x,y"
  bool parked = false, broughtDuringAFlight = false;
  int turnsChecked = 0;
  const auto end = Clock::now() + std::chrono::seconds(120);
  while (Clock::now() < end && !HasFailure() && turnsChecked == 0) {
    const Snapshot s = run.Snap();
    ASSERT_FALSE(s.lines.empty()) << "the driver stopped answering";
    const std::string box = BoxClass(s);
    if (!box.empty()) {
      const SnapshotLine* button = s.Widget(box == "GameDialogBox" ? "GameDialogButton" : "ScoreDialogButton", "box");
      ASSERT_NE(button, nullptr) << s.text;
      ASSERT_TRUE(AnswerBox(button->Get("text")));
      parked = broughtDuringAFlight = false;
      continue;
    }
    const SnapshotLine* trick = s.Find("last_trick");
    if (trick && trick->Int("waits_click") == 1) {
      if (parked && !onHand.empty()) {
        // The pointer onto the hand while the trick's cards wait to fly, seen there by the
        // client while they still wait.
        const int x = std::atoi(onHand.c_str()), y = std::atoi(onHand.c_str() + onHand.find(',') + 1);
        input.MoveTo(x, y);
        ASSERT_TRUE(run.WaitFor([&](const Snapshot& t) { return PointerAt(t, x, y); }, std::chrono::seconds(10)))
            << "the pointer did not reach " << onHand << ": " << run.Last().text;
        ASSERT_EQ(run.Last().Find("last_trick")->Int("waits_click"), 1) << "the trick went without its click";
        ASSERT_GT(run.Last().Find("moves")->Int("busy"), 0) << run.Last().text;
        broughtDuringAFlight = true;
        parked = false;
      }
      input.PressAndRelease(1);
      ASSERT_TRUE(run.WaitFor([](const Snapshot& t) { return t.Find("last_trick")->Int("waits_click") == 0; },
                              std::chrono::seconds(10)))
          << "the click did not let the trick go: " << run.Last().text;
      continue;
    }
    if (SeatZeroToPlay(s)) {
      const std::vector<const SnapshotLine*> hand = CardsIn(s, kHand);
      const bool someRefused =
          std::any_of(hand.begin(), hand.end(), [](const SnapshotLine* c) { return c->Int("playable") == 0; });
      if (broughtDuringAFlight && someRefused) {
        // No move since the flights: the marks come from the look taken when they ended.
        ASSERT_TRUE(run.Ok("wait 3"));
        const Snapshot marked = run.Snap();
        for (const SnapshotLine* c : CardsIn(marked, kHand))
          EXPECT_EQ(c->Int("dimmed"), 1 - c->Int("playable"))
              << "card " << c->Int("id") << " with the pointer at " << onHand << "\n" << marked.text;
        Shoot();
        ++turnsChecked;
        break;
      }
      const Snapshot picked = run.SnapWithPicks();
      const std::vector<const SnapshotLine*> cards = CardsIn(picked, kHand);
      ASSERT_FALSE(cards.empty());
      onHand = cards[cards.size() / 2]->Get("pick");
      ASSERT_TRUE(PlayAdvisedCard(picked)) << picked.text;
      // Off the hand while the card played goes, picked there when it lands.
      input.MoveTo(parkX, parkY);
      parked = run.WaitFor([&](const Snapshot& t) { return PointerAt(t, parkX, parkY); }, std::chrono::seconds(2));
      broughtDuringAFlight = false;
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(turnsChecked, 0) << "no turn of seat 0 after a flight with the pointer brought onto its hand";
}

}  // namespace
