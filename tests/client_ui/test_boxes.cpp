// The server's question boxes and score tables as the dispatcher builds them from the server's
// messages in a client object: layout, the one answer with its serial sent to a loopback peer,
// replaced boxes, hostile counts, the score table's rows, header and totals; and dialogs closed
// by their own click (deleted after the routing, later widgets untouched).
#include <gtest/gtest.h>

#include <memory>

#include "client/ui/game_dialog_box.h"
#include "client/ui/game_menu_dialog.h"
#include "client/ui/main_menu.h"
#include "client/ui/score_dialog_box.h"
#include "common/box_messages.h"
#include "common/protocol.h"
#include "tests/client_ui/ui_client.h"

namespace {


class Boxes : public UiClientTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer.ConnectClient());
    game->SetRunning(1);
  }
  // A server message, applied.
  void FromServer(int type, const std::vector<std::string>& params) {
    CEventManager::PostFromServer(Make(type, params));
    Step();
  }
  GameDialogBox* Question() { return dynamic_cast<GameDialogBox*>(client.GetGameDialog()); }
  ScoreDialogBox* Score() { return dynamic_cast<ScoreDialogBox*>(client.GetGameDialog()); }
  LoopbackPeer peer;
};

TEST_F(Boxes, QuestionLayoutAndIds) {
  FromServer(DIALOG_BOX, {"1", "Annonce", "2", "3", "ligne un", "ligne deux", "Passer", "Prendre", "Contrer"});
  GameDialogBox* box = Question();
  ASSERT_NE(box, nullptr);
  // At the top right, as tall as what it holds and as wide as a lone button with its margins:
  // clear of the middle of the table, the south hand and North's plate and hand.
  EXPECT_EQ(box->width, 208);
  EXPECT_EQ(box->GetX(), 796 - 208);
  EXPECT_EQ(box->GetY(), 4);
  EXPECT_EQ(box->height, 172 + 32 + 6);
  EXPECT_EQ(box->style, DIALOG_QUESTION);
  ASSERT_EQ(box->labels.size(), 2u);
  const int lineY[] = {36, 60};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(box->labels[i]->x, 4);
    EXPECT_EQ(box->labels[i]->y, lineY[i]);
    EXPECT_EQ(box->labels[i]->width, 200);
    EXPECT_EQ(box->labels[i]->Font().pointSize, 20);
    EXPECT_EQ(box->labels[i]->centred, 1);
  }
  EXPECT_EQ(box->labels[1]->lines, (std::vector<std::string>{"ligne deux"}));
  ASSERT_EQ(box->buttons.size(), 3u);
  const int buttonY[] = {108, 140, 172};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(box->buttons[j]->GetId(), j + 1);
    EXPECT_EQ(box->buttons[j]->x, 4);
    EXPECT_EQ(box->buttons[j]->y, buttonY[j]);
    EXPECT_EQ(box->buttons[j]->width, 200);
    EXPECT_EQ(box->buttons[j]->height, 32);
  }
}

// The box is as wide as its widest line with 12 units each side, or a lone button with 4, up
// to 327 units, and its right edge stays 4 from the screen's: the lines span it but 4 each side.
// A line wider than that is broken at its blanks, every word kept whole.
TEST_F(Boxes, TheBoxIsAsWideAsItsWidestLineUpToItsWidest) {
  const std::vector<std::string> lines[] = {
      {"Votre ench\xe8re ?"},
      {"Prenez-vous \xe0 la couleur", "retourn\xe9" "e ?"},
      {"Le joueur Nord-Ouest annonce une poign\xe9" "e double de treize atouts"},
  };
  for (const std::vector<std::string>& texts : lines) {
    SCOPED_TRACE(texts[0]);
    std::vector<std::string> params = {"1", "Annonce", std::to_string(texts.size()), "2"};
    params.insert(params.end(), texts.begin(), texts.end());
    params.insert(params.end(), {"Oui", "Non"});
    FromServer(DIALOG_BOX, params);
    GameDialogBox* box = Question();
    ASSERT_NE(box, nullptr);
    int widest = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
      GameDialogLabel* label = box->labels[i];
      std::string joined;
      for (const std::string& line : label->lines) {
        widest = std::max(widest, label->Font().TextWidth(line.c_str()));
        EXPECT_LE(label->Font().TextWidth(line.c_str()), label->width) << line;
        joined += (joined.empty() ? "" : " ") + line;
      }
      EXPECT_EQ(joined, texts[i]);
    }
    EXPECT_EQ(box->width, std::min(327, std::max(200 + 8, widest + 24)));
    EXPECT_EQ(box->GetX() + box->width, 796);
    for (GameDialogLabel* label : box->labels) {
      EXPECT_EQ(label->x, 4);
      EXPECT_EQ(label->width, box->width - 8);
    }
    if (texts[0].size() > 40) {
      EXPECT_GT(box->labels[0]->lines.size(), 1u) << "the long line is not broken";
    }
  }
}

// A last line of two rows (a text holding a line break), drawn 20 apart: its second row ends
// above the first button.
TEST_F(Boxes, ALastLineOfTwoRowsEndsAboveTheButtons) {
  FromServer(DIALOG_BOX, {"1", "Annonce", "1", "2", "Nord-Ouest annonce\nune poign\xe9" "e double",
                          "Oui", "Non"});
  GameDialogBox* box = Question();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->labels.size(), 1u);
  ASSERT_EQ(box->labels[0]->lines.size(), 2u);
  const int secondRowEnd = box->labels[0]->y + 20 + box->labels[0]->Font().pointSize;
  EXPECT_LE(secondRowEnd, box->buttons[0]->y);
}

// Past three answers the buttons stand two to a row, past four three to a row, in the order
// given, those of a last row that is not full in the middle, so that a long list of bids keeps
// the box short; fewer to a row when a text would not fit the narrower button.
TEST_F(Boxes, ManyAnswersStandTwoOrThreeToARow) {
  struct Case {
    std::vector<std::string> options;
    std::vector<int> x, y;
    int width, height, boxWidth;
  } cases[] = {
      {{"Passe", "Prise", "Garde"}, {4, 4, 4}, {84, 116, 148}, 200, 148 + 32 + 6, 208},
      {{"Passe", "Garde", "Garde sans", "Garde contre"}, {4, 152, 4, 152}, {84, 84, 116, 116}, 136, 116 + 32 + 6, 292},
      {{"Passer", "Contrer", "80", "90", "100"}, {2, 112, 222, 57, 167}, {84, 84, 84, 116, 116}, 102, 116 + 32 + 6, 327},
      {{"Passer", "Contrer", "80", "90", "100", "110"}, {2, 112, 222, 2, 112, 222}, {84, 84, 84, 116, 116, 116}, 102,
       116 + 32 + 6, 327},
      {{"Passer", "Contrer", "80", "90", "100", "110", "Autres"}, {2, 112, 222, 2, 112, 222, 112},
       {84, 84, 84, 116, 116, 116, 148}, 102, 148 + 32 + 6, 327},
      {{"Passer", "Contrer", "Surcontrer", "140", "150", "160", "Capot", "Autres"}, {2, 112, 222, 2, 112, 222, 57, 167},
       {84, 84, 84, 116, 116, 116, 148, 148}, 102, 148 + 32 + 6, 327},
      // A text too wide for a row of three keeps the rows of two: tarot's bids among them, in
      // both languages.
      {{"Passe", "Prise", "Garde", "Garde sans", "Garde contre"}, {4, 152, 4, 152, 78}, {84, 84, 116, 116, 148}, 136,
       148 + 32 + 6, 292},
      {{"Pass", "Take", "Guard", "Guard without", "Guard against"}, {4, 152, 4, 152, 78}, {84, 84, 116, 116, 148}, 136,
       148 + 32 + 6, 292},
      {{"Passer", "Contrer", "80", "90", "100", "110", "Autres valeurs"}, {4, 152, 4, 152, 4, 152, 78},
       {84, 84, 116, 116, 148, 148, 180}, 136, 180 + 32 + 6, 292},
      // A text too wide for a row of two stands every answer alone in its row.
      {{"King of diamonds", "Queen of diamonds", "King of clubs", "Queen of clubs"}, {4, 4, 4, 4},
       {84, 116, 148, 180}, 200, 180 + 32 + 6, 208},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.options.size()) + " answers");
    std::vector<std::string> params = {"1", "Ench\xe8res", "1", std::to_string(c.options.size()), "Votre ench\xe8re ?"};
    params.insert(params.end(), c.options.begin(), c.options.end());
    FromServer(DIALOG_BOX, params);
    GameDialogBox* box = Question();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->buttons.size(), c.options.size());
    for (size_t j = 0; j < c.options.size(); ++j) {
      EXPECT_EQ(box->buttons[j]->text, c.options[j]);
      EXPECT_EQ(box->buttons[j]->x, c.x[j]) << j;
      EXPECT_EQ(box->buttons[j]->y, c.y[j]) << j;
      EXPECT_EQ(box->buttons[j]->width, c.width) << j;
      EXPECT_LE(box->buttons[j]->x + box->buttons[j]->width, box->width) << j;
    }
    EXPECT_EQ(box->height, c.height);
    EXPECT_EQ(box->width, c.boxWidth);
    EXPECT_EQ(box->GetX() + box->width, 796);
  }
}

// The box leaves the table's hands, plates and texts in view where it can: in the top-right
// corner when they leave it room, its lines wrapped to its buttons (every word whole) when that
// narrows it enough, in a bottom corner with its buttons fewer to a row when the top right holds
// no room, and in the top-right corner as it would be alone when no place is clear. The areas
// are those of a five-seat table at the bids: North-East's hand and plate reaching 585 across
// at the top, East's fan from 195 to 340 down beside the right edge, South's hand up to 548.
TEST_F(Boxes, TheBoxLeavesTheTableInViewWhereItCan) {
  const std::vector<ScreenArea> fiveSeats = {{405, 105, 585, 200}, {550, 195, 660, 340}, {260, 340, 548, 500}};
  struct Case {
    const char* what;
    std::vector<std::string> texts, options;
    std::vector<ScreenArea> inView;
    int x, y, width, columns;
  } cases[] = {
      {"alone", {"Montrer votre poign\xe9" "e ?"}, {"Oui", "Non"}, {}, -1, 4, -1, 1},
      {"a line wrapped to its buttons", {"Montrer votre poign\xe9" "e ?"}, {"Oui", "Non"}, fiveSeats, 588, 4, 208, 1},
      {"four bids in one column at the bottom right", {"Votre ench\xe8re ?"}, {"Passe", "Garde", "Garde sans", "Garde contre"},
       fiveSeats, 588, -1, 208, 1},
      {"five bids in one column at the bottom right", {"Your bid?"}, {"Pass", "Take", "Guard", "Guard without", "Guard against"},
       fiveSeats, 588, -1, 208, 1},
      {"a question mark kept with its word", {"Prenez-vous \xe0 l'atout retourn\xe9 ?"}, {"Prendre", "Passer"}, fiveSeats, 588,
       4, 208, 1},
      {"no place clear", {"Votre ench\xe8re ?"}, {"Passe", "Garde", "Garde sans", "Garde contre"}, {{0, 0, 799, 599}}, 796 - 292,
       4, 292, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogBoxContent content;
    content.answerExpected = 1;
    content.title = "Ench\xe8res";
    content.texts = c.texts;
    content.options = c.options;
    std::unique_ptr<GameDialogBox> box(BuildQuestionBox(content, 1, c.inView));
    if (c.width > 0) {
      EXPECT_EQ(box->width, c.width);
    }
    if (c.x >= 0) {
      EXPECT_EQ(box->GetX(), c.x);
    }
    EXPECT_EQ(box->GetX() + box->width, 796);
    EXPECT_EQ(c.y >= 0 ? box->GetY() : box->GetY() + box->height, c.y >= 0 ? c.y : 596);
    EXPECT_EQ(box->buttons.size() > 1 && box->buttons[1]->y == box->buttons[0]->y ? 2 : 1, c.columns);
    if (c.inView.size() > 1) {
      for (const ScreenArea& a : c.inView)
        EXPECT_FALSE(a.x0 < box->GetX() + box->width && box->GetX() <= a.x1 && a.y0 < box->GetY() + box->height &&
                     box->GetY() <= a.y1)
            << "the box covers " << a.x0 << "," << a.y0;
    }
    // Every word of the lines kept whole, each line within the box, no mark alone on a line.
    for (size_t i = 0; i < c.texts.size(); ++i) {
      std::string joined;
      for (const std::string& line : box->labels[i]->lines) {
        EXPECT_LE(box->labels[i]->Font().TextWidth(line.c_str()), box->labels[i]->width) << line;
        EXPECT_NE(line.find_first_not_of("?!:; "), std::string::npos) << "a mark alone on its line";
        joined += (joined.empty() ? "" : " ") + line;
      }
      EXPECT_EQ(joined, c.texts[i]);
    }
    // The buttons stand under the last line's last row.
    GameDialogLabel* last = box->labels.back();
    EXPECT_LE(last->y + CLabel::kRowStep * static_cast<int>(last->lines.size() - 1) + last->Font().pointSize, box->buttons[0]->y);
  }
}

TEST_F(Boxes, TheSecondButtonAnswersTwoOnceAndTheBoxCloses) {
  FromServer(DIALOG_BOX, {"1", "Annonce", "1", "3", "Prenez-vous ?", "Passer", "Prendre", "Contrer"});
  GameDialogBox* box = Question();
  ASSERT_NE(box, nullptr);
  Click(box, box->buttons[1]);
  Click(box, box->buttons[1]);  // while the answer waits in the queue
  Click(box, box->buttons[2]);
  EXPECT_EQ(CEventManager::GetQueueLength(), 1);
  Step();
  EXPECT_EQ(peer.Next(), "5005|2");
  EXPECT_TRUE(peer.Quiet(100));
  EXPECT_EQ(client.GetGameDialog(), nullptr);
  EXPECT_EQ(ComponentCount, 0);
}

TEST_F(Boxes, ABoxExpectingNoAnswerClosesAndSendsNothing) {
  FromServer(DIALOG_BOX, {"0", "Info", "1", "1", "Belote !", "OK"});
  GameDialogBox* box = Question();
  ASSERT_NE(box, nullptr);
  int seen = 0;
  box->AddComponent(new Spy(0, &seen));
  Click(box, box->buttons[0]);
  EXPECT_EQ(seen, 1);  // the press; the release closed the box at its button
  EXPECT_EQ(client.GetGameDialog(), nullptr);
  EXPECT_EQ(CEventManager::GetQueueLength(), 0);
  EXPECT_TRUE(peer.Quiet(100));
  EXPECT_EQ(ComponentCount, 0);
}

TEST_F(Boxes, AnAnswerForAReplacedBoxIsDroppedAndTheNewBoxStays) {
  FromServer(DIALOG_BOX, {"1", "A", "0", "2", "Oui", "Non"});
  GameDialogBox* first = Question();
  ASSERT_NE(first, nullptr);
  const int firstSerial = first->serial;
  CEventManager::PostFromServer(Make(DIALOG_BOX, {"1", "B", "0", "2", "Oui", "Non"}));  // not yet applied
  Click(first, first->buttons[0]);
  Step();  // B replaces A
  GameDialogBox* second = Question();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->serial, firstSerial);
  Step();  // A's answer
  EXPECT_EQ(Question(), second);
  EXPECT_TRUE(peer.Quiet(100));
  Click(second, second->buttons[1]);
  Step();
  EXPECT_EQ(peer.Next(), "5005|2");
}

TEST_F(Boxes, AScoreTableReplacesAQuestionWithoutAnAnswer) {
  FromServer(DIALOG_BOX, {"1", "A", "0", "1", "Oui"});
  FromServer(SCORE_BOX, {"0", "t", "", "0", "0", "0"});
  EXPECT_NE(Score(), nullptr);
  EXPECT_TRUE(peer.Quiet(100));
}

TEST_F(Boxes, HostileCountsAreClampedOrDropped) {
  struct Case {
    std::vector<std::string> params;
    int lines, buttons;  // -1: no box
  } cases[] = {
      {{"1", "t", "2147483647", "5", "a"}, 1, 0},
      {{"1", "t", "-3", "2", "a", "b"}, 0, 2},
      {{"1", "t", "1", "2147483647", "a", "b"}, 1, 1},
      {{"1", "t", "0", "-1", "a"}, 0, 0},
      {{"1", "t", "3", "3"}, 0, 0},
      {{"1", "t"}, -1, -1},
      {{"1", "", "1", "1", "", ""}, 1, 1},
  };
  for (const Case& c : cases) {
    client.KillGameDialog();
    FromServer(DIALOG_BOX, c.params);
    GameDialogBox* box = Question();
    if (c.lines < 0) {
      EXPECT_EQ(box, nullptr);
      continue;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(static_cast<int>(box->labels.size()), c.lines);
    EXPECT_EQ(static_cast<int>(box->buttons.size()), c.buttons);
    box->Draw();
  }
}

// The SCORE_BOX parameters of T deals: every deal lists the seats (name, team) and the team
// scores r * 10 + t; the totals are 1000 + t.
std::vector<std::string> ScoreParams(int deals, const std::vector<std::pair<std::string, int>>& seats, int teams) {
  std::vector<std::string> p = {"7", "ignored title", "Fin de la donne", std::to_string(deals),
                                std::to_string(teams), std::to_string(seats.size())};
  for (int r = 0; r < deals; ++r) {
    for (const auto& seat : seats) {
      p.push_back(seat.first);
      p.push_back(std::to_string(seat.second));
    }
    for (int t = 0; t < teams; ++t) p.push_back(std::to_string(r * 10 + t));
  }
  for (int t = 0; t < teams; ++t) p.push_back(std::to_string(1000 + t));
  return p;
}

// The labels after the text label: the header, then "Total" and the totals.
std::vector<ScoreDialogLabel*> HeaderAndTotals(ScoreDialogBox* box) {
  return std::vector<ScoreDialogLabel*>(box->labels.begin() + 1, box->labels.end());
}

TEST_F(Boxes, ScoreTableLayouts) {
  // The seats as the games seat them: a side is named as the table's texts name it, "Nord-Sud".
  const std::vector<std::pair<std::string, int>> four = {{"Sud", 0}, {"Est", 1}, {"Nord", 0}, {"Ouest", 1}};
  const std::vector<std::pair<std::string, int>> three = {{"Sud", 0}, {"Ouest", 1}, {"Nord", 2}};
  const std::vector<std::pair<std::string, int>> five = {
      {"Sud", 0}, {"Est", 1}, {"Nord-Est", 2}, {"Nord-Ouest", 3}, {"Ouest", 4}};
  struct Case {
    int deals;
    std::vector<std::pair<std::string, int>> seats;
    int teams;
    bool arrows;
    std::vector<std::string> header;     // one heading per team, over its column
    std::vector<uint32_t> headerColour;  // r, g, b as 0/1 in three bits
    std::vector<int> columnX;
    int totalY;
    std::vector<std::string> firstCells;  // the first cell of each row shown
  } cases[] = {
      {2, four, 2, false, {"Nord-Sud", "Est-Ouest"}, {4, 1}, {223, 441}, 160, {"Manche 1", "Manche 2"}},
      {7, four, 2, true, {"Nord-Sud", "Est-Ouest"}, {4, 1}, {223, 441}, 256,
       {"Manche 3", "Manche 4", "Manche 5", "Manche 6", "Manche 7"}},
      {1, three, 3, false, {"Sud", "Ouest", "Nord"}, {4, 1, 2}, {186, 331, 476}, 128, {"Manche 1"}},
      // Five seats each for himself: every heading, every other one lower so that none covers the next.
      {1, five, 5, false, {"Sud", "Est", "Nord-Est", "Nord-Ouest", "Ouest"}, {4, 1, 2, 6, 3}, {158, 245, 332, 419, 506},
       128, {"Manche 1"}},
      {2, {}, 0, false, {}, {}, {}, 160, {"Manche 1", "Manche 2"}},
      {0, {}, 2, false, {}, {}, {223, 441}, 96, {}},
  };
  if (TextTable.size() <= 64) TextTable.resize(65);
  TextTable[64] = "Manche";
  for (const Case& c : cases) {
    SCOPED_TRACE("T=" + std::to_string(c.deals) + " N=" + std::to_string(c.teams));
    client.KillGameDialog();
    FromServer(SCORE_BOX, ScoreParams(c.deals, c.seats, c.teams));
    ScoreDialogBox* box = Score();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetX(), 100);
    EXPECT_EQ(box->GetY() + box->height, ScoreDialogBox::kBottom) << "low, clear of the table's top corners";
    EXPECT_EQ(box->height, box->ok->y + box->ok->height + ScoreDialogBox::kBottomMargin) << "not fitted to Ok";
    EXPECT_EQ(box->ok->x + box->ok->width / 2, ScoreDialogBox::kWidth / 2) << "Ok is not centred";
    EXPECT_EQ(box->style, DIALOG_SCORE);
    EXPECT_EQ(box->up != nullptr, c.arrows);
    EXPECT_EQ(box->down != nullptr, c.arrows);
    ASSERT_FALSE(box->labels.empty());
    EXPECT_EQ(box->labels[0]->lines, (std::vector<std::string>{"Fin de la donne"}));
    EXPECT_EQ(box->labels[0]->Font().pointSize, 20);
    std::vector<ScoreDialogLabel*> rest = HeaderAndTotals(box);
    ASSERT_EQ(rest.size(), c.header.size() + 1 + c.teams);
    for (size_t i = 0; i < c.header.size(); ++i) {
      EXPECT_EQ(rest[i]->lines, std::vector<std::string>{c.header[i]}) << i;
      EXPECT_EQ(rest[i]->x, c.columnX[i]) << i;
      EXPECT_EQ(rest[i]->y, c.teams > 4 ? (i % 2 == 1 ? 40 : 24) : 30) << i;
      // A heading ends above the first row's stripe, which starts 4 above the row's text.
      EXPECT_LE(rest[i]->y + rest[i]->Font().pointSize, box->table->y - 4) << i;
      const float* rgb = rest[i]->Font().textColor;
      EXPECT_EQ((rgb[0] > 0.5f) * 4u + (rgb[1] > 0.5f) * 2u + (rgb[2] > 0.5f), c.headerColour[i]) << i;
    }
    const ScoreDialogLabel* total = rest[c.header.size()];
    EXPECT_EQ(total->lines, (std::vector<std::string>{"Total"}));
    EXPECT_EQ(total->y, c.totalY);
    for (int t = 0; t < c.teams; ++t) {
      EXPECT_EQ(rest[c.header.size() + 1 + t]->x, c.columnX[t]);
      EXPECT_EQ(rest[c.header.size() + 1 + t]->lines[0], std::to_string(1000 + t));
    }
    DialogScrollText* table = box->table;
    ASSERT_EQ(table->rowCount, c.deals);
    std::vector<std::string> shown;
    for (int r = table->firstRow; r < std::min(table->rowCount, table->firstRow + 5); ++r) {
      shown.push_back(table->rows[r]->cells[0].text);
      for (int t = 0; t < c.teams; ++t) {
        EXPECT_EQ(table->rows[r]->cells[1 + t].x, c.columnX[t]);
        EXPECT_EQ(table->rows[r]->cells[1 + t].text, std::to_string(r * 10 + t));
      }
    }
    EXPECT_EQ(shown, c.firstCells);
    box->Draw();
  }
}

TEST_F(Boxes, ScoreRowsAreDrawn32ApartFromTheTableTopAndTheArrowsScroll) {
  FromServer(SCORE_BOX, ScoreParams(7, {{"Sud", 0}, {"Nord", 1}}, 2));
  ScoreDialogBox* box = Score();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->table->firstRow, 2);
  Click(box, box->up);
  EXPECT_EQ(box->table->firstRow, 1);
  Route(box, Button(false, SDL_BUTTON_WHEELUP, static_cast<int>((box->GetX() + box->up->x + 16)),
                    static_cast<int>(box->GetY() + 80)));  // any release over an arrow
  EXPECT_EQ(box->table->firstRow, 0);
  Click(box, box->up);
  EXPECT_EQ(box->table->firstRow, 0);
  for (int i = 0; i < 4; ++i) Click(box, box->down);
  EXPECT_EQ(box->table->firstRow, 2);
  // the "Manche" cells, yellow, at the table's top and 32 below each
  log.Clear();
  box->table->Draw();
  std::vector<float> manche;
  std::string texture;
  for (const d3d8::RecordedCall& call : log.calls) {
    if (call.text.rfind("DrawPrimitiveUP(TRIANGLEFAN", 0) != 0) continue;
    CQuadVertex v[4];
    std::memcpy(v, call.data.data(), sizeof v);
    if (v[0].colour == 0xFFFFFF00 && (manche.empty() || manche.back() != v[0].y)) manche.push_back(v[0].y);
  }
  ASSERT_EQ(manche.size(), 5u);
  for (size_t i = 1; i < manche.size(); ++i) EXPECT_FLOAT_EQ(manche[i] - manche[i - 1], 32.0f);
  EXPECT_GE(manche[0], box->GetY() + 64);
  EXPECT_LT(manche[0], box->GetY() + 64 + 8);
}

// A breakdown from the SCORE_LINEs before the table: three deals shown over it (arrows from
// four), each line's text on the left and its numbers in their team columns, a line without
// numbers across the box, and the text and Ok below it, inside the box, for up to eight lines.
TEST_F(Boxes, TheBreakdownStandsUnderTheTotalsInTheTeamColumns) {
  const std::vector<std::pair<std::string, int>> four = {{"Sud", 0}, {"Ouest", 1}, {"Nord", 2}, {"Est", 3}};
  for (int deals : {1, 4}) {
    SCOPED_TRACE(std::to_string(deals) + " deals");
    client.KillGameDialog();
    FromServer(SCORE_LINE, {"Garde", "0"});
    for (int k = 1; k < 8; ++k)
      FromServer(SCORE_LINE, {"Ligne " + std::to_string(k), "4", "0", "0", "0", "0", "1", std::to_string(10 * k), "0", "0"});
    FromServer(SCORE_BOX, ScoreParams(deals, four, 4));
    ScoreDialogBox* box = Score();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->table->visibleRows, 3);
    EXPECT_EQ(box->up != nullptr, deals > 3);
    std::vector<const ScoreDialogLabel*> texts, numbers;
    int totalY = -1, northX = -1;
    for (const ScoreDialogLabel* l : box->labels) {
      if (l->lines == std::vector<std::string>{"Total"}) totalY = l->y;
      if (l->lines == std::vector<std::string>{"1002"}) northX = l->x;
    }
    ASSERT_GT(totalY, 0);
    for (const ScoreDialogLabel* l : box->labels) {
      if (l->y <= totalY || l == box->message) continue;
      (l->x == 32 ? texts : numbers).push_back(l);
    }
    ASSERT_EQ(texts.size(), 8u);
    ASSERT_EQ(numbers.size(), 7u);
    EXPECT_EQ(texts[0]->lines[0], "Garde");
    EXPECT_GT(texts[0]->width, 400) << "a line of text alone spans the box";
    for (size_t k = 1; k < 8; ++k) {
      EXPECT_EQ(texts[k]->y, texts[k - 1]->y + 20);
      EXPECT_EQ(numbers[k - 1]->y, texts[k]->y);
      EXPECT_EQ(numbers[k - 1]->x, northX) << "in North's column";
      EXPECT_EQ(numbers[k - 1]->lines[0], std::to_string(10 * k));
    }
    EXPECT_GT(box->message->y, texts.back()->y);
    EXPECT_GT(box->ok->y, box->message->y);
    EXPECT_LE(box->ok->y + box->ok->height, box->height);
  }
  // The next table has no breakdown.
  client.KillGameDialog();
  FromServer(SCORE_BOX, ScoreParams(1, four, 4));
  EXPECT_EQ(Score()->table->visibleRows, 5);
  EXPECT_EQ(Score()->labels.size(), 1u + 4 + 1 + 4);
}

// Over a short breakdown the table shows more of the game's deals, up to five rows, the totals
// and the breakdown a row lower for each, its last line still where the longest may end; arrows
// only while deals lie above the rows shown. A game of belote to its end (four or five lines)
// shows its five deals, coinche's six lines leave four, eight lines three.
TEST_F(Boxes, AShortBreakdownLeavesRoomForMoreDeals) {
  const std::vector<std::pair<std::string, int>> four = {{"Sud", 0}, {"Ouest", 1}, {"Nord", 0}, {"Est", 1}};
  struct Case {
    int deals, breakdownLines;
    int rows;  // the rows it has room for
    bool arrows;
  } cases[] = {
      {5, 4, 5, false}, {5, 5, 5, false}, {7, 4, 5, true}, {6, 6, 4, true}, {4, 6, 4, false},
      {2, 4, 3, false}, {6, 8, 3, true},  {4, 1, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.deals) + " deals, " + std::to_string(c.breakdownLines) + " lines");
    client.KillGameDialog();
    for (int k = 0; k < c.breakdownLines; ++k)
      FromServer(SCORE_LINE, {"Ligne " + std::to_string(k), "2", "1", std::to_string(10 * k), "0", "0"});
    FromServer(SCORE_BOX, ScoreParams(c.deals, four, 2));
    ScoreDialogBox* box = Score();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->table->visibleRows, c.rows);
    EXPECT_EQ(box->up != nullptr, c.arrows);
    EXPECT_EQ(box->down != nullptr, c.arrows);
    if (box->down) {
      EXPECT_EQ(box->down->y, box->table->y + 32 * (c.rows - 1)) << "the down arrow beside the last row";
    }
    EXPECT_EQ(box->table->firstRow, c.deals - std::min(c.deals, c.rows)) << "the last deals shown";
    const ScoreDialogLabel *total = nullptr, *last = nullptr;
    for (const ScoreDialogLabel* l : box->labels) {
      if (l->lines == std::vector<std::string>{"Total"}) total = l;
      if (l->lines == std::vector<std::string>{"Ligne " + std::to_string(c.breakdownLines - 1)}) last = l;
    }
    ASSERT_TRUE(total && last);
    EXPECT_EQ(total->y, (std::min(c.deals, c.rows) + 3) * 32) << "the totals two rows under the last deal shown";
    EXPECT_EQ(last->y, total->y + 30 + 20 * (c.breakdownLines - 1));
    EXPECT_LE(last->y, 366) << "the breakdown runs into the text";
    EXPECT_GT(box->message->y, last->y);
    EXPECT_LE(box->ok->y + box->ok->height, box->height);
  }
}

// Tarot's last deal at five seats with everything in its breakdown: the contract, the oudlers,
// the points needed and made, the petit au bout, the handfuls, the slam and the value per
// defender, then the seat that wins the game, or each of the seats that share the best total.
// Every line is shown over fewer deal rows, down to one (the arrows reach the others); past
// that the lines that name the winners stay and the earlier ones that do not fit are left out.
TEST_F(Boxes, ALongBreakdownKeepsTheLinesThatNameTheWinner) {
  const std::vector<std::pair<std::string, int>> five = {
      {"Sud", 0}, {"Est", 1}, {"Nord-Est", 2}, {"Nord-Ouest", 3}, {"Ouest", 4}};
  const std::vector<std::string> contract = {"Garde",         "Bouts",   "Points \xe0 faire", "Points faits",
                                             "Petit au bout", "Poign\xe9" "es", "Chelem",         "Par d\xe9" "fenseur"};
  const std::vector<std::string> winners = {"Sud gagne la partie", "Est gagne la partie", "Ouest gagne la partie"};
  struct Case {
    int deals, pointLines, winnerLines;
    int rows;   // the deal rows shown
    int shown;  // the breakdown's lines shown, the winners' with them
  } cases[] = {
      {5, 4, 1, 4, 6},   // a short deal: more rows over it
      {5, 7, 1, 2, 9},   // everything in the breakdown: two rows
      {5, 7, 2, 1, 10},  // two seats share the best total: one row
      {5, 7, 3, 1, 11},
      {1, 7, 1, 3, 9},   // the first deal of a one-deal game
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.deals) + " deals, " + std::to_string(c.pointLines) + " lines giving points, " +
                 std::to_string(c.winnerLines) + " winners");
    client.KillGameDialog();
    std::vector<std::string> sent;
    for (int k = 0; k <= c.pointLines; ++k) {
      const std::string& text = k == 0 ? contract[0] : contract[contract.size() - 1 - (c.pointLines - k)];
      sent.push_back(text);
      if (k == 0) FromServer(SCORE_LINE, {text, "0"});
      else FromServer(SCORE_LINE, {text, "5", "1", std::to_string(10 * k), "0", "0", "0", "0", "0", "0", "0", "0"});
    }
    for (int w = 0; w < c.winnerLines; ++w) {
      sent.push_back(winners[w]);
      FromServer(SCORE_LINE, {winners[w], "5", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
    }
    FromServer(SCORE_BOX, ScoreParams(c.deals, five, 5));
    ScoreDialogBox* box = Score();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::min(box->table->visibleRows, c.deals), std::min(c.rows, c.deals));
    EXPECT_EQ(box->up != nullptr, c.deals > box->table->visibleRows);
    std::vector<std::string> shown;
    int lastY = 0, totalY = 0;
    for (const ScoreDialogLabel* l : box->labels) {
      if (l->lines == std::vector<std::string>{"Total"}) totalY = l->y;
      if (l->x == 32 && l->y > totalY && totalY > 0) {
        shown.push_back(l->lines[0]);
        EXPECT_GT(l->y, lastY) << "the lines keep their order";
        lastY = l->y;
      }
    }
    EXPECT_EQ(static_cast<int>(shown.size()), c.shown);
    // The winners' lines close the breakdown, every one of them.
    ASSERT_GE(shown.size(), static_cast<size_t>(c.winnerLines));
    EXPECT_EQ(std::vector<std::string>(shown.end() - c.winnerLines, shown.end()),
              std::vector<std::string>(winners.begin(), winners.begin() + c.winnerLines));
    EXPECT_LE(lastY, 366) << "the breakdown runs into the text";
    EXPECT_GT(box->message->y, lastY);
    EXPECT_GT(box->ok->y, box->message->y);
    EXPECT_LE(box->ok->y + box->ok->height, box->height);
  }
  // More lines than even one row leaves room for: the winner stays, the last lines before it
  // that do not fit are left out.
  client.KillGameDialog();
  for (int k = 0; k < 14; ++k) FromServer(SCORE_LINE, {"Ligne " + std::to_string(k), "2", "1", "5", "0", "0"});
  FromServer(SCORE_LINE, {"Nord-Sud gagnent la partie", "0"});
  FromServer(SCORE_BOX, ScoreParams(3, {{"Sud", 0}, {"Est", 1}, {"Nord", 0}, {"Ouest", 1}}, 2));
  ScoreDialogBox* box = Score();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->table->visibleRows, 1);
  std::vector<std::string> texts;
  for (const ScoreDialogLabel* l : box->labels)
    if (l->x == 32 && l->lines.size() == 1 && l->lines[0] != "Total" && l->y > box->table->y + 32) texts.push_back(l->lines[0]);
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts.front(), "Ligne 0");
  EXPECT_EQ(texts[9], "Ligne 9");
  EXPECT_EQ(texts.back(), "Nord-Sud gagnent la partie");
}

// The table's texts stay in view where they can: the box ends above a line at the bottom of
// the screen (five-seat tarot names the taker's partner there), under the top corners' three
// lines at the highest, and moves right of a line on the left (the called king's); of the places
// that cover the fewest it takes the nearest the middle, then the lowest.
TEST_F(Boxes, TheScoreTableLeavesTheTablesTextsInView) {
  const ScreenArea partner = {9, 573, 320, 599}, called = {9, 129, 160, 155};
  struct Case {
    std::vector<ScreenArea> inView;
    int bottom;   // where the box ends, 0: above the partner's line
    int covered;  // the areas it covers there
  } cases[] = {
      {{}, ScoreDialogBox::kBottom, 0},
      {{{9, 9, 200, 35}, {9, 39, 200, 65}, {9, 69, 200, 95}, {499, 9, 700, 95}}, ScoreDialogBox::kBottom, 0},
      {{partner}, 0, 0},                    // the partner's line at five seats
      {{{9, 69, 200, 95}, partner}, 0, 0},  // with the slam's over the box
      // The called king's line under the bids too, at five seats.
      {{{9, 9, 200, 35}, {9, 69, 200, 95}, called, partner, {499, 69, 700, 95}}, 0, 0},
      {{{9, 300, 320, 330}}, ScoreDialogBox::kBottom, 1},  // a line in the middle: covered
  };
  const int lefts[] = {100, 100, 100, 100, 161, 100};  // right of the called king's line
  ScoreTable table;
  table.text = "Contrat rempli";
  table.turns = 1;
  table.teams = 5;
  table.seats = 5;
  table.seatNames = {"Sud", "Est", "Nord-Est", "Nord-Ouest", "Ouest"};
  table.seatTeams = {0, 1, 2, 3, 4};
  table.turnScores = {{-200, 600, -200, -200, 0}};
  table.totals = table.turnScores[0];
  for (int k = 0; k < 8; ++k) table.lines.push_back({"Ligne", {1, 0, 0, 0, 0}, {k, 0, 0, 0, 0}});
  table.lines.push_back({"Est gagne la partie", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}});
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    std::unique_ptr<ScoreDialogBox> box(BuildScoreBox(table, 1, cases[i].inView));
    EXPECT_GE(box->GetY(), ScoreDialogBox::kHighestTop);
    EXPECT_LE(box->GetY() + box->height, ScoreDialogBox::kBottom);
    EXPECT_EQ(box->GetX(), lefts[i]);
    EXPECT_EQ(box->height, box->ok->y + box->ok->height + ScoreDialogBox::kBottomMargin);
    if (cases[i].bottom) {
      EXPECT_EQ(box->GetY() + box->height, cases[i].bottom);
    } else {
      EXPECT_LE(box->GetY() + box->height, partner.y0) << "the partner's line is covered";
    }
    EXPECT_EQ(CoveredAreas(box->GetX(), box->GetY(), box->width, box->height, cases[i].inView), cases[i].covered)
        << "at " << box->GetY() << ", " << box->height << " high";
  }
  // The client gives the box the table's texts as they stand.
  game->AddText(4, 10, 574, "Nord-Ouest est le partenaire du preneur");
  game->AddText(3, 10, 130, "Roi de Coeur appel\xe9");
  game->AddText(1, 10, 10, "Est : Garde");
  std::vector<std::string> params = {"9", "Scores", "Contrat rempli", "1", "5", "5"};
  for (size_t s = 0; s < table.seatNames.size(); ++s) params.insert(params.end(), {table.seatNames[s], std::to_string(s)});
  for (int score : table.totals) params.push_back(std::to_string(score));
  for (int score : table.totals) params.push_back(std::to_string(score));
  FromServer(SCORE_BOX, params);
  ScoreDialogBox* box = Score();
  ASSERT_NE(box, nullptr);
  EXPECT_LE(box->GetY() + box->height, 574) << "the partner's line is covered";
  EXPECT_GE(box->GetY(), ScoreDialogBox::kHighestTop);
  EXPECT_GT(box->GetX(), 10 + game->Font().TextWidth("Roi de Coeur appel\xe9") * game->Font().scale / ScreenScale())
      << "the called king's line is covered";
  EXPECT_LE(box->GetX() + box->width, ScoreDialogBox::kRight);
}

// The scroll arrows stand right of every team's numbers, inside the frame: at five seats the
// last column holds four-digit losses once a slam has failed (a five-seat game of five deals).
TEST_F(Boxes, TheScrollArrowsStandClearOfTheLastColumnsNumbers) {
  const std::vector<std::pair<std::string, int>> five = {
      {"Sud", 0}, {"Est", 1}, {"Nord-Est", 2}, {"Nord-Ouest", 3}, {"Ouest", 4}};
  for (int k = 0; k < 6; ++k) FromServer(SCORE_LINE, {"Ligne " + std::to_string(k), "5", "1", "-362", "0", "0", "0", "0", "0", "0", "0", "0"});
  std::vector<std::string> params = {"7", "Scores", "Contrat chut\xe9", "5", "5", "5"};
  for (int r = 0; r < 5; ++r) {
    for (const auto& seat : five) params.insert(params.end(), {seat.first, std::to_string(seat.second)});
    params.insert(params.end(), {"-1448", "-724", "-2426", "1362", "-1504"});
  }
  params.insert(params.end(), {"-2426", "-394", "922", "394", "-1504"});
  FromServer(SCORE_BOX, params);
  ScoreDialogBox* box = Score();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->up && box->down) << "five deals over six lines: some lie above the rows";
  const ScoreDialogLabel* total = nullptr;
  for (const ScoreDialogLabel* l : box->labels)
    if (l->lines == std::vector<std::string>{"Total"}) total = l;
  ASSERT_TRUE(total);
  CFont& measure = const_cast<ScoreDialogLabel*>(total)->Font();
  int rightmost = 0;
  for (const ScoreDialogLabel* l : box->labels)
    if (l != box->message && !l->lines.empty() && l->y > box->table->y)
      rightmost = std::max(rightmost, l->x + measure.TextWidth(l->lines[0].c_str()));
  for (const DialogScrollRow* row : box->table->rows)
    for (const DialogScrollCell& cell : row->cells) rightmost = std::max(rightmost, cell.x + measure.TextWidth(cell.text.c_str()));
  EXPECT_GT(rightmost, 500) << "no number measured in the last column";
  for (const CComponent* arrow : {static_cast<CComponent*>(box->up), static_cast<CComponent*>(box->down)}) {
    EXPECT_GE(arrow->x, rightmost + 4) << "an arrow covers a number";
    EXPECT_LE(arrow->x + arrow->width, ScoreDialogBox::kWidth - 5) << "an arrow runs into the frame";
  }
}

// A breakdown line wider than the label column moves the team columns right as far as each keeps
// room for its numbers, and wraps at its blanks past that: every line of it whole, left of the
// first column, the next breakdown line below its last line. The longest texts of our tables.
TEST_F(Boxes, ALongBreakdownLineIsWidenedForOrWrappedNeverCut) {
  const std::vector<std::pair<std::string, int>> two = {{"Sud", 0}, {"Est", 1}, {"Nord", 0}, {"Ouest", 1}};
  const std::vector<std::pair<std::string, int>> five = {
      {"Sud", 0}, {"Est", 1}, {"Nord-Est", 2}, {"Nord-Ouest", 3}, {"Ouest", 4}};
  struct Case {
    std::vector<std::pair<std::string, int>> seats;
    int teams;
    std::string text;
    bool wraps;  // past the widest label column
  } cases[] = {
      {two, 2, "Points des plis", false},
      {two, 2, "Points \xe0 faire du preneur avec ses bouts", false},
      {two, 2, "Litige : les points du preneur attendent la donne suivante", true},
      {five, 5, "Points des plis", false},
      {five, 5, "Points \xe0 faire du preneur avec ses bouts", true},
      {five, 5, "Litige: the taker's points wait for the next deal", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.teams) + " teams");
    client.KillGameDialog();
    std::vector<std::string> line = {c.text, std::to_string(c.teams)};
    for (int t = 0; t < c.teams; ++t) line.insert(line.end(), {"1", std::to_string(t + 1)});
    FromServer(SCORE_LINE, line);
    FromServer(SCORE_LINE, {"Belote", "1", "1", "5"});
    FromServer(SCORE_BOX, ScoreParams(1, c.seats, c.teams));
    ScoreDialogBox* box = Score();
    ASSERT_NE(box, nullptr);
    const ScoreDialogLabel *text = nullptr, *next = nullptr, *first = nullptr;
    for (const ScoreDialogLabel* l : box->labels) {
      if (!l->lines.empty() && l->lines[0] == c.text.substr(0, l->lines[0].size()) && l->x == 32) text = l;
      if (l->lines == std::vector<std::string>{"Belote"}) next = l;
      if (l->lines == std::vector<std::string>{"1"}) first = l;
    }
    ASSERT_TRUE(text && next && first);
    EXPECT_EQ(text->lines.size() > 1, c.wraps) << text->lines.size() << " lines";
    std::string joined;
    for (const std::string& part : text->lines) {
      joined += (joined.empty() ? "" : " ") + part;
      const int width = const_cast<ScoreDialogLabel*>(text)->Font().TextWidth(part.c_str());
      EXPECT_GT(width, 0) << "no font to measure with";
      EXPECT_LE(width, text->width) << part;
      EXPECT_LE(text->x + width, first->x) << part << " runs into the first column";
    }
    EXPECT_EQ(joined, c.text);
    EXPECT_EQ(first->y, text->y);
    EXPECT_EQ(next->y, text->y + 20 * static_cast<int>(text->lines.size()));
    EXPECT_LE(box->ok->y + box->ok->height, box->height);
  }
}

TEST_F(Boxes, OkAnswersOneOnceWhateverTheTitle) {
  FromServer(SCORE_BOX, ScoreParams(1, {{"Sud", 0}, {"Nord", 1}}, 2));
  ScoreDialogBox* box = Score();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title, "Scores");
  Click(box, box->ok);
  Click(box, box->ok);
  Step();
  EXPECT_EQ(peer.Next(), "5005|1");
  EXPECT_TRUE(peer.Quiet(100));
  EXPECT_EQ(client.GetGameDialog(), nullptr);
}

TEST_F(Boxes, ActionsThatCloseTheirDialogEndTheRoutingAndFreeEverything) {
  client.PushDialog(new CMaindialog("Menu principal"));
  const int menuWidgets = ComponentCount;
  // No pops the exit box
  client.PushDialog(new CExitdialog("Quitter"));
  CDialog* exitBox = client.GetCurrentDialog();
  int seen = 0;
  exitBox->AddComponent(new Spy(0, &seen));
  Click(exitBox, exitBox->FindComponent(4));
  EXPECT_EQ(seen, 1);  // the press only: the release closed the box at No
  EXPECT_NE(client.GetCurrentDialog(), exitBox);
  EXPECT_EQ(ComponentCount, menuWidgets);
  // Continue kills every dialog
  client.PushDialog(new CGameMenuDialog("Menu du jeu"));
  CDialog* menu = client.GetCurrentDialog();
  seen = 0;
  menu->AddComponent(new Spy(0, &seen));
  Click(menu, menu->FindComponent(2));
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(client.GetCurrentDialog(), nullptr);
  EXPECT_EQ(ComponentCount, 0);
}

}  // namespace
