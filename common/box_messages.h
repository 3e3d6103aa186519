// The contents of the two boxes a server opens on a player's screen, read from their messages
// with every count checked against the parameters the message really carries:
//   DIALOG_BOX {answer expected, title, n, m, n texts, m options}
//   SCORE_BOX  {id, title, text, T, N, P, per turn P pairs (seat name, team) and N team scores,
//               then N team totals}
#pragma once

#include <string>
#include <vector>

class Message;

struct DialogBoxContent {
  int answerExpected = 0;
  std::string title;
  std::vector<std::string> texts;
  std::vector<std::string> options;
};

// One SCORE_BOX as received.
// One line of the breakdown of a deal under a score table: its text and, for each team, whether
// the line gives it points and how many.
struct ScoreTableLine {
  std::string text;
  std::vector<int> given;
  std::vector<int> points;
};

struct ScoreTable {
  int id = 0;
  std::string title;
  std::string text;
  int turns = 0;
  int teams = 0;
  int seats = 0;
  std::vector<std::string> seatNames;         // seat order, from the last turn block
  std::vector<int> seatTeams;                 // the team of each seat, from the last turn block
  std::vector<std::vector<int>> turnScores;   // [turn][team]
  std::vector<int> totals;                    // [team]
  std::vector<ScoreTableLine> lines;          // the last deal's breakdown, from its SCORE_LINEs
};

// The most seats and the most teams a score table may name.
constexpr int kScoreBoxSeatLimit = 64;
constexpr int kScoreBoxTeamLimit = 64;

// The parameters of a message as texts.
std::vector<std::string> MessageParams(const Message& message);

// Reads a DIALOG_BOX. n and m are clamped to what the message carries (n to count - 4, then m
// to what n leaves), so a box never reads past its parameters. False, with box left empty, only
// when the message has fewer than its 4 leading parameters.
bool ReadDialogBox(const std::vector<std::string>& params, DialogBoxContent& box);

// Reads a SCORE_BOX. Empty when the table is sound; else what is wrong with it, and the table is
// not to be shown: counts that are missing, negative or over their limits, fewer parameters
// than T, N and P ask for, or a seat's team outside 0 .. N - 1. Parameters beyond the table are
// ignored.
std::string ReadScoreBox(const std::vector<std::string>& params, ScoreTable& table);

// Reads a SCORE_LINE: text, N, then N pairs (given 0 or 1, points). Empty when sound; else what
// is wrong (N missing, negative or over the team limit, another count of parameters, a given
// flag that is not 0 or 1), and the line is left empty.
std::string ReadScoreLine(const std::vector<std::string>& params, ScoreTableLine& line);
