#include "tools/headless/protocol_check.h"

#include "common/box_messages.h"
#include "common/server_messages.h"
#include "common/protocol.h"

namespace {

bool IsInt(const Frame& f, int i) { return i < f.Count() && IsDecimalInt(f.params[i]); }

std::string CheckList(const Frame& f, const std::string& list) {
  if (f.Count() != static_cast<int>(list.size()))
    return std::to_string(f.Count()) + " parameters, " + std::to_string(list.size()) + " expected";
  for (size_t i = 0; i < list.size(); ++i) {
    char k = list[i];
    if ((k == 'i' || k == 'I') && !IsInt(f, static_cast<int>(i))) return "parameter " + std::to_string(i) + " is no int";
    if (k == 'I' && f.params[i] != "0" && f.params[i] != "1") return "parameter " + std::to_string(i) + " is not 0 or 1";
  }
  return "";
}

// DIALOG_BOX: 1, title, n, m, n texts, m options.
std::string CheckDialogBox(const Frame& f) {
  if (f.Count() < 4 || !IsInt(f, 0) || !IsInt(f, 2) || !IsInt(f, 3)) return "no 1, title, n, m";
  int n = f.Int(2), m = f.Int(3);
  if (n < 0 || m < 0 || f.Count() != 4 + n + m)
    return std::to_string(f.Count()) + " parameters for n " + std::to_string(n) + " and m " + std::to_string(m);
  if (m == 0) return "a box without an option cannot be answered";
  return "";
}

// LEGAL_CARDS: n, then n card ids.
std::string CheckLegalCards(const Frame& f) {
  if (!IsInt(f, 0)) return "no count";
  const long long n = f.Int(0);
  if (n < 0 || f.Count() != 1 + n) return std::to_string(f.Count()) + " parameters for n " + std::to_string(n);
  for (int i = 1; i < f.Count(); ++i)
    if (!IsInt(f, i)) return "card id is no int";
  return "";
}

// SCORE_LINE: text, N, then N (given 0 or 1, points), each an int.
std::string CheckScoreLine(const Frame& f) {
  ScoreTableLine line;
  std::string wrong = ReadScoreLine(f.params, line);
  for (int i = 1; i < f.Count() && wrong.empty(); ++i)
    if (!IsInt(f, i)) wrong = "parameter " + std::to_string(i) + " is no int";
  return wrong;
}

// SCORE_BOX: id, title, text, T, N, P, per turn P (name, team) and N scores, N totals. The shared
// reader checks the layout and the team indexes; a sound frame carries exactly its table, in ints.
std::string CheckScoreBox(const Frame& f) {
  if (f.Count() < 6 || !IsInt(f, 0) || !IsInt(f, 3) || !IsInt(f, 4) || !IsInt(f, 5)) return "no id, title, text, T, N, P";
  ScoreTable table;
  std::string wrong = ReadScoreBox(f.params, table);
  if (!wrong.empty()) return wrong;
  long long t = table.turns, n = table.teams, p = table.seats;
  if (f.Count() != 6 + t * (2 * p + n) + n)
    return std::to_string(f.Count()) + " parameters for T " + std::to_string(t) + ", N " + std::to_string(n) +
           ", P " + std::to_string(p);
  int at = 6;
  for (long long turn = 0; turn < t; ++turn) {
    for (long long s = 0; s < p; ++s, at += 2)
      if (!IsInt(f, at + 1)) return "team of a seat is no int";
    for (long long k = 0; k < n; ++k, ++at)
      if (!IsInt(f, at)) return "turn score is no int";
  }
  for (long long k = 0; k < n; ++k, ++at)
    if (!IsInt(f, at)) return "total is no int";
  return "";
}

}  // namespace

std::string CheckServerMessage(const Frame& f) {
  std::string wrong;
  if (const char* list = ServerMessageShape(f.type)) {
    wrong = CheckList(f, list);
  } else if (f.type == CREATE_REPLY) {
    bool created = f.Count() == 2 && f.params[0] == "1" && !f.params[1].empty();
    bool refused = f.Count() == 1 && f.params[0] == "0";
    if (!created && !refused) wrong = "neither {1, id} nor {0}";
  } else if (f.type == MESSAGE) {
    bool chat = f.Count() == 3 && f.params[0] == "0";
    bool notice = f.Count() == 2 && f.params[0] == "1";
    if (!chat && !notice) wrong = "neither {0, name, text} nor {1, notice}";
  } else if (f.type == DIALOG_BOX) {
    wrong = CheckDialogBox(f);
  } else if (f.type == SCORE_BOX) {
    wrong = CheckScoreBox(f);
  } else if (f.type == SCORE_LINE) {
    wrong = CheckScoreLine(f);
  } else if (f.type == LEGAL_CARDS) {
    wrong = CheckLegalCards(f);
  } else {
    return "type " + std::to_string(f.type) + " is no message a server sends";
  }
  if (wrong.empty() && f.type == MOVE_CARD) {
    int ms = f.Int(3), visible = f.Int(4), chain = f.Int(5);
    if (ms != 300 && ms != 800) wrong = "duration " + std::to_string(ms);
    else if (visible != 0 && visible != 1) wrong = "visible " + std::to_string(visible);
    else if (chain < 0 || chain > 65535) wrong = "chain " + std::to_string(chain);
  }
  if (wrong.empty() && f.type == INIT_CONTAINER && f.Int(8) != 0 && f.Int(8) != 1) wrong = "visible is not 0 or 1";
  return wrong.empty() ? "" : "message " + std::to_string(f.type) + ": " + wrong;
}
