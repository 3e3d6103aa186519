// What a four-seat tarot hand holds for its bid, and a logistic regression of the contracts made
// on it, a chance of making a petite to rank hands by. The contracts are the lines
// bench_strength --contracts-out writes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// One contract as bench_strength wrote it.
struct PlayedContract {
  long seed = 0;
  int play = 0, side = 0, order = 0, bestBefore = 0, contract = 0, made = 0, score = 0;
  std::vector<int> hand;  // group * 100 + value: plain suits 1-4 (king 14), trumps 5, the Excuse 6
};

// The contract of a line, false when the line has another shape: 18 cards of known groups and
// values, a contract from 1 to 4, a place in the bidding from 0 to 3.
inline bool ReadContract(const std::string& line, PlayedContract& c) {
  std::istringstream in(line);
  std::string game;
  if (!(in >> game >> c.seed >> c.play >> c.side >> c.order >> c.bestBefore >> c.contract >> c.made >> c.score))
    return false;
  if (game != "tarot" || c.contract < 1 || c.contract > 4 || c.order < 0 || c.order > 3 || c.made < 0 || c.made > 1)
    return false;
  c.hand.clear();
  for (int card; in >> card;) {
    const int group = card / 100, value = card % 100;
    const bool known = (group >= 1 && group <= 4 && value >= 1 && value <= 14) ||
                       (group == 5 && value >= 1 && value <= 21) || (group == 6 && value >= 0 && value <= 1);
    if (!known) return false;
    c.hand.push_back(card);
  }
  return in.eof() && c.hand.size() == 18;
}

// The counts of a hand the bid reads.
struct HandCounts {
  int trumps = 0, highTrumps = 0, topTrumps = 0, trump21 = 0, petit = 0, excuse = 0;
  int kings = 0, queens = 0, knights = 0, longCards = 0, voids = 0, singletons = 0;
  int handPoints = 0;  // the program's fitted hand points (tarot.pls, handPoints)
  int oudlers() const { return trump21 + petit + excuse; }
  // The Petit with fewer than five other trumps to keep it from being caught.
  int petitShort() const { return petit && trumps < 6 ? 1 : 0; }
};

inline HandCounts CountHand(const std::vector<int>& hand) {
  HandCounts h;
  int suit[5] = {};
  for (int card : hand) {
    const int group = card / 100, value = card % 100;
    if (group == 5) {
      ++h.trumps;
      h.highTrumps += value >= 15 && value <= 20;
      h.topTrumps += value >= 18 && value <= 20;
      h.trump21 += value == 21;
      h.petit += value == 1;
    } else if (group == 6) {
      ++h.excuse;
    } else if (group >= 1 && group <= 4) {
      ++suit[group];
      h.kings += value == 14;
      h.queens += value == 13;
      h.knights += value == 12;
    }
  }
  for (int g = 1; g <= 4; ++g) {
    h.longCards += suit[g] > 4 ? suit[g] - 4 : 0;
    h.voids += suit[g] == 0;
    h.singletons += suit[g] == 1;
  }
  h.handPoints = 6 * h.trumps + 22 * h.trump21 + 14 * h.petit + 20 * h.excuse + (h.trumps > 7 ? h.trumps - 7 : 0) +
                 h.highTrumps + 7 * h.kings + 3 * h.queens + 2 * h.knights + h.longCards;
  return h;
}

// The features of the fitted chance, the constant first; their names, in the same order. The
// trumps from 18 to 20 rank made petites above failed ones better than those from 15 (0.704
// against 0.701 of the pairs of 56-87 hand points, fitted on other deals).
inline std::vector<double> Features(const HandCounts& h) {
  return {1.0,
          static_cast<double>(h.trumps),
          static_cast<double>(h.topTrumps),
          static_cast<double>(h.trump21),
          static_cast<double>(h.petit),
          static_cast<double>(h.excuse),
          static_cast<double>(h.kings),
          static_cast<double>(h.queens),
          static_cast<double>(h.knights),
          static_cast<double>(h.longCards),
          static_cast<double>(h.voids),
          static_cast<double>(h.singletons),
          static_cast<double>(h.petitShort())};
}
inline const std::vector<std::string>& FeatureNames() {
  static const std::vector<std::string> names = {"constant", "trumps",  "topTrumps", "trump21", "petit",
                                                 "excuse",   "kings",   "queens",     "knights", "longCards",
                                                 "voids",    "singletons", "petitShort"};
  return names;
}

// Solves a x = b by Gaussian elimination with partial pivoting; false when a is singular.
inline bool Solve(std::vector<std::vector<double>> a, std::vector<double> b, std::vector<double>& x) {
  const size_t n = b.size();
  for (size_t col = 0; col < n; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < n; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    if (std::fabs(a[pivot][col]) < 1e-12) return false;
    std::swap(a[pivot], a[col]);
    std::swap(b[pivot], b[col]);
    for (size_t r = col + 1; r < n; ++r) {
      const double f = a[r][col] / a[col][col];
      for (size_t k = col; k < n; ++k) a[r][k] -= f * a[col][k];
      b[r] -= f * b[col];
    }
  }
  x.assign(n, 0.0);
  for (size_t r = n; r-- > 0;) {
    double sum = b[r];
    for (size_t k = r + 1; k < n; ++k) sum -= a[r][k] * x[k];
    x[r] = sum / a[r][r];
  }
  return true;
}

// The weights of the logistic regression of the outcomes (0 or 1) on the rows, by Newton's
// method from naught for a fixed count of steps, with a light ridge (not on the constant) that
// keeps a feature no outcome separates finite. Empty when the rows cannot be fitted. The same
// rows in the same order give the same weights, bit for bit.
inline std::vector<double> FitLogistic(const std::vector<std::vector<double>>& rows, const std::vector<int>& outcomes,
                                       double ridge = 1.0, int steps = 25) {
  if (rows.empty() || rows.size() != outcomes.size()) return {};
  const size_t n = rows[0].size();
  std::vector<double> w(n, 0.0);
  for (int step = 0; step < steps; ++step) {
    std::vector<std::vector<double>> hessian(n, std::vector<double>(n, 0.0));
    std::vector<double> gradient(n, 0.0);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].size() != n) return {};
      double z = 0;
      for (size_t k = 0; k < n; ++k) z += w[k] * rows[i][k];
      const double p = 1.0 / (1.0 + std::exp(-z));
      const double spread = p * (1 - p);
      for (size_t k = 0; k < n; ++k) {
        gradient[k] += (outcomes[i] - p) * rows[i][k];
        for (size_t l = 0; l < n; ++l) hessian[k][l] += spread * rows[i][k] * rows[i][l];
      }
    }
    for (size_t k = 1; k < n; ++k) {
      gradient[k] -= ridge * w[k];
      hessian[k][k] += ridge;
    }
    std::vector<double> move;
    if (!Solve(hessian, gradient, move)) return {};
    for (size_t k = 0; k < n; ++k) w[k] += move[k];
  }
  return w;
}

// The chance the weights give a row.
inline double Chance(const std::vector<double>& w, const std::vector<double>& row) {
  double z = 0;
  for (size_t k = 0; k < w.size() && k < row.size(); ++k) z += w[k] * row[k];
  return 1.0 / (1.0 + std::exp(-z));
}

// The share of (made, failed) pairs that the scores order rightly, ties counted half: 0.5 for a
// ranking no better than chance, 1 for one that puts every made contract above every failed one.
// Sorted once, so that a long file takes no longer than its sort.
inline double RankingArea(const std::vector<double>& scores, const std::vector<int>& outcomes) {
  std::vector<std::pair<double, int>> ranked;
  for (size_t i = 0; i < scores.size() && i < outcomes.size(); ++i) ranked.emplace_back(scores[i], outcomes[i] ? 1 : 0);
  std::sort(ranked.begin(), ranked.end());
  double right = 0, failedBelow = 0, made = 0;
  for (size_t from = 0; from < ranked.size();) {
    size_t to = from;
    double madeHere = 0, failedHere = 0;
    for (; to < ranked.size() && ranked[to].first == ranked[from].first; ++to)
      (ranked[to].second ? madeHere : failedHere) += 1;
    right += madeHere * (failedBelow + failedHere / 2);
    failedBelow += failedHere;
    made += madeHere;
    from = to;
  }
  const double pairs = made * failedBelow;
  return pairs > 0 ? right / pairs : 0.5;
}
