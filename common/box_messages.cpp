#include "common/box_messages.h"

#include <algorithm>

#include "common/message.h"

namespace {
int IntAt(const std::vector<std::string>& params, size_t index) {
  return index < params.size() ? ReadDecimalInt(params[index].c_str()) : 0;
}
}  // namespace

std::vector<std::string> MessageParams(const Message& message) {
  std::vector<std::string> params;
  params.reserve(static_cast<size_t>(message.GetCount()));
  for (int i = 0; i < message.GetCount(); ++i) params.emplace_back(message.GetString(i));
  return params;
}

bool ReadDialogBox(const std::vector<std::string>& params, DialogBoxContent& box) {
  box = DialogBoxContent();
  if (params.size() < 4) return false;
  const int carried = static_cast<int>(params.size()) - 4;
  const int n = std::clamp(IntAt(params, 2), 0, carried);
  const int m = std::clamp(IntAt(params, 3), 0, carried - n);
  box.answerExpected = IntAt(params, 0);
  box.title = params[1];
  box.texts.assign(params.begin() + 4, params.begin() + 4 + n);
  box.options.assign(params.begin() + 4 + n, params.begin() + 4 + n + m);
  return true;
}

std::string ReadScoreLine(const std::vector<std::string>& params, ScoreTableLine& line) {
  line = ScoreTableLine();
  if (params.size() < 2) return "no text and N";
  const long long teams = IntAt(params, 1);
  if (teams < 0 || teams > kScoreBoxTeamLimit) return "N " + std::to_string(teams) + " out of range";
  if (static_cast<long long>(params.size()) != 2 + 2 * teams)
    return std::to_string(params.size()) + " parameters for N " + std::to_string(teams);
  for (size_t at = 2; at < params.size(); at += 2) {
    if (params[at] != "0" && params[at] != "1") {
      line = ScoreTableLine();
      return "a given flag that is neither 0 nor 1";
    }
    line.given.push_back(params[at] == "1");
    line.points.push_back(IntAt(params, at + 1));
  }
  line.text = params[0];
  return "";
}

std::string ReadScoreBox(const std::vector<std::string>& params, ScoreTable& table) {
  table = ScoreTable();
  if (params.size() < 6) return "no id, title, text, T, N, P";
  const long long turns = IntAt(params, 3), teams = IntAt(params, 4), seats = IntAt(params, 5);
  const long long count = static_cast<long long>(params.size());
  if (turns < 0 || teams < 0 || seats < 0) return "a negative count";
  // A turn block of no seat and no team takes no parameter: the turns stay bounded anyway.
  if (teams > kScoreBoxTeamLimit || seats > kScoreBoxSeatLimit || turns > count)
    return "T " + std::to_string(turns) + ", N " + std::to_string(teams) + ", P " + std::to_string(seats) +
           " over the limits";
  const long long needed = 6 + turns * (2 * seats + teams) + teams;
  if (needed > count)
    return std::to_string(count) + " parameters for T " + std::to_string(turns) + ", N " + std::to_string(teams) +
           ", P " + std::to_string(seats);

  table.id = IntAt(params, 0);
  table.title = params[1];
  table.text = params[2];
  table.turns = static_cast<int>(turns);
  table.teams = static_cast<int>(teams);
  table.seats = static_cast<int>(seats);
  size_t at = 6;
  for (int turn = 0; turn < table.turns; ++turn) {
    table.seatNames.clear();
    table.seatTeams.clear();
    for (int seat = 0; seat < table.seats; ++seat, at += 2) {
      const int team = IntAt(params, at + 1);
      if (team < 0 || team >= table.teams) {
        table = ScoreTable();
        return "team index " + std::to_string(team) + " out of range";
      }
      table.seatNames.push_back(params[at]);
      table.seatTeams.push_back(team);
    }
    std::vector<int> row;
    for (int team = 0; team < table.teams; ++team) row.push_back(IntAt(params, at++));
    table.turnScores.push_back(std::move(row));
  }
  for (int team = 0; team < table.teams; ++team) table.totals.push_back(IntAt(params, at++));
  return "";
}
