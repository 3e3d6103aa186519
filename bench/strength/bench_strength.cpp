// The strength of the computer seats over duplicate deals: each seeded deal is played twice at
// one table, our computer program (the game folder's scripts) at the seats of one side and an
// opponent at the others, then with the seats swapped, so that both programs hold the same cards
// once each. At four seats the sides are seats 0 and 2 against 1 and 3; at three and five seats
// the first side has the size of a taker's side and turns with the deal so that every seat holds
// each role as often (duplicate_sides.h). The opponents are the reference copy of the earlier
// computer program kept in bench/bidding (<game>_ai_reference.txt) and random legal card play
// (which bids, and discards at tarot, as ours does, and plays any legal card, each as likely). Every seat is a computer, in
// process; each play is the seed's first deal only (a deal nobody takes is thrown in and scores
// nothing).
//
//   bench_strength [--game belote|coinche|tarot|tarot3|tarot5] [--deals N] [--first-deal N] [--seconds S]
//                  [--folder GAME_FOLDER] [--reference FOLDER] [--jobs N]
//                  [--against reference|random|ours] [--versus GAME_FOLDER]
//                  [--deals-out FILE] [--paired-with FILE]
//                  [--contracts-out FILE] [--defence-searches-out FILE] [--rules-only-play]
//                  [--rules-only-side taker|defence] [--first-speaker-takes]
//
// All five games by default, against the reference and random play unless --against names one
// (ours: our program at every seat, whose points difference is naught by construction but whose
// thrown-in deals and contracts are those of a table of our computers), each matchup for N duplicate deals (default 2000,
// seeded from --first-deal on, default 1, so that steps fitted on some deals are checked on others) or until S
// seconds of it have passed (default 30, 0 for no limit), whichever comes first, in N processes
// side by side (default 1; each plays every N-th deal, the time limit counting in each); the goals are
// read over --deals 5000 --seconds 0 (belote, coinche) and --deals 2000 --seconds 0 (the tarots).
// With --versus, a second program (the scripts of another game folder, e.g. another build's)
// plays each matchup too, against the same opponent on the same duplicate deals, and a last line
// gives ours minus the second program per deal, paired deal by deal, with its 95 % interval:
// the small differences between two versions of the program are far narrower paired than the
// two matchups' intervals side by side. A change of the server itself (its sampler, its search)
// plays the same scripts in two builds: --deals-out writes each duplicate deal of our matchups
// (the game, the opponent, the seed, ours minus theirs), and a run of the other build given
// that file with --paired-with ends each matchup with ours minus the file's, paired by seed.
// For the study of tarot's bidding (bench/bidding/fit_bids), --contracts-out appends a line for
// each contract played (ContractLine below); for the study of the tarot defenders' card play,
// --defence-searches-out appends a line for each card a defender's search weighed against the card
// of his rules (DefenceSearchLine below); --rules-only-play has every card search draw no
// deal, so the computers play their cards by their rules (about fifty times faster, the bids and
// the discard searched as ever), --rules-only-side does so for one side of a tarot deal only (the
// taker's seat, or the defence's seats, the other side searching its cards as ever), and
// --first-speaker-takes has the first to speak take at least a petite, so that every deal shows
// how a hand of any strength fares as a petite.
// Per game and opponent it prints:
//   points    each side's points per deal (a belote team's, the sum of a tarot side's
//             seats), and ours minus theirs per duplicate deal with its 95 % interval: an
//             interval above zero means ours is the stronger over these deals;
//   thrown in the plays that nobody took;
//   contracts per side the contracts taken and made (tarot: by level, petite to garde contre);
//   handfuls per side (tarot) the handfuls shown, and of them those of a side that lost the deal
//             (whose bonus went to the other side);
//   slams     per side (tarot) the slams its takers announced, of them those made, and those made
//             unannounced;
//   blunders  per side (belote, coinche) the master plain ace thrown on the partner's trick when
//             void, the ten under the partner's ace while holding a smaller card of its suit,
//             and the ace or ten given to a trick the opponents win when a cheaper card was legal;
//   time      per side the processor time of one decision (bid, discard or card), median and
//             99th percentile, and ours against the opponent's as a ratio of the same run.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/bench_timing.h"
#include "bench/bidding/computer_play_counters.h"
#include "bench/bidding/mixed_programs.h"
#include "bench/strength/duplicate_sides.h"
#include "bench/script_text.h"
#include "server/game.h"
#include "server/random.h"
#include "server/rules.h"

namespace {

struct GameBench {
  const char* name;
  CardPlayRule random;  // when the computer is asked for a card, and which cards are legal
  bool teams;           // two teams of two (belote, coinche); else each seat for itself (tarot)
  int seats;
};

// Belote's and coinche's legal cards are judged by the counters' benchTrick and the trick rules'
// legalAt, tarot's by its computer program's own legal.
const CardPlayRule TarotRandom = {"ruleAI.mode==1 && ruleAI.variable1==1", "", "legal(h,k)==1"};
const GameBench Games[] = {
    {"belote", {"ruleAI.mode==1", "benchTrick(h);", "legalAt(h,k)==1"}, true, 4},
    {"coinche", {"ruleAI.mode==1", "benchTrick(h);", "legalAt(h,k)==1"}, true, 4},
    {"tarot", TarotRandom, false, 4},
    {"tarot3", TarotRandom, false, 3},
    {"tarot5", TarotRandom, false, 5},
};


// What one side (ours or the opponent) did over the plays of a matchup.
struct Side {
  long points = 0;
  int taken = 0, made = 0;
  int takenByLevel[5] = {}, madeByLevel[5] = {};
  int blunders[3] = {};
  int handfuls = 0, handfulsLost = 0;
  int slamsAnnounced = 0, slamsAnnouncedMade = 0, slamsUnannounced = 0;
  std::vector<double> decisions;  // seconds of processor time
};

struct Matchup {
  Side side[2];  // 0 ours, 1 the opponent
  std::string contracts;  // ContractLine of every tarot contract played, when asked for
  std::string defenceSearches;  // DefenceSearchLine of every tarot defender's card search, when asked for
  std::vector<double> differences;  // ours minus theirs, a duplicate deal's mean of its two plays
  std::vector<long> deals;          // the seed of each difference's duplicate deal
  int plays = 0, thrownIn = 0;
};

// What a seat held and heard when it first spoke: its place in the bidding (0 the first to
// speak), the best bid before it and its cards, each written as group * 100 + value.
struct FirstWord {
  int order = -1, bestBefore = 0;
  std::vector<int> hand;
};

// A tarot contract's line: the game, the seed, the play (0 or 1), the taker's side (0 ours), his
// place in the bidding, the best bid before his first word, the contract, 1 when made, his score,
// and the cards he held when he first spoke.
std::string ContractLine(const GameBench& game, uint32_t seed, int parity, int side, const FirstWord& word,
                         int contract, bool made, int score) {
  std::string line = std::string(game.name) + ' ' + std::to_string(seed) + ' ' + std::to_string(parity) + ' ' +
                     std::to_string(side) + ' ' + std::to_string(word.order) + ' ' + std::to_string(word.bestBefore) +
                     ' ' + std::to_string(contract) + ' ' + std::to_string(made ? 1 : 0) + ' ' + std::to_string(score);
  for (int card : word.hand) line += ' ' + std::to_string(card);
  return line + '\n';
}

// A card as group * 100 + value, 0 for none.
int CardCode(const Container* hand, int position) {
  if (!hand || position < 0 || position >= static_cast<int>(hand->Cards().size())) return 0;
  const Card* card = hand->Cards()[static_cast<size_t>(position)];
  return card->GetGroup() * 100 + card->GetValue();
}

// Cards of group g (of value v, or any when v is 0) in one of the tarot scripts' containers,
// numbered from the seat count: the trick (seats + 3), the piles of tricks taken (+ 4, + 5, + 7)
// and the discard (+ 6).
int CardsOfGroup(const Game& g, int container, int group, int value = 0) {
  int count = 0;
  if (const Container* cards = g.GetContainer(container))
    for (const Card* card : cards->Cards()) count += card->GetGroup() == group && (value == 0 || card->GetValue() == value);
  return count;
}

int PlayedOfGroup(const Game& g, int seats, int group, int value = 0) {
  int count = 0;
  for (int offset : {3, 4, 5, 7}) count += CardsOfGroup(g, seats + offset, group, value);
  return count;
}

// A tarot defender's card search, as the seat saw the trick: the game, the seed, the play, the
// seat, its place in the trick (1 leads), the suit led (0 when it leads, 5 trumps), the card
// winning the trick so far and who holds it (0 nobody, 1 the taker, 2 a defender), 1 when the
// taker has already played to the trick, the cards the seat holds and of them those of the suit
// led, the rules' card and the search's (0 when the rules' card stands), each written as
// group * 100 + value; then what a trump lead weighs: the trick's number (1 the first), the seats
// from this one round to the taker (1 when he plays next), the seat's trumps, the trumps it has not
// seen, the suits the taker is known void in (bit g for group g, 5 trumps), 1 when the Petit has
// fallen, and last the seat's cards.
std::string DefenceSearchLine(const GameBench& game, const Game& g, uint32_t seed, int parity, const RuleAI& ai,
                              const Container* hand, int rulesCard, int searchedCard) {
  const int place = ai.mainHasPlay + 1;
  int takerPlayed = 0;
  for (int k = 0; k < ai.mainHasPlay; ++k) takerPlayed |= (ai.startPlayer + k) % game.seats == ai.mainPlayer;
  const int winner = ai.playGroup == 0 ? 0 : ai.bestPlayer == ai.mainPlayer ? 1 : 2;
  int held = 0, ofSuitLed = 0, trumps = 0;
  if (hand) {
    for (const Card* card : hand->Cards()) {
      ++held;
      ofSuitLed += ai.playGroup != 0 && card->GetGroup() == ai.playGroup;
      trumps += card->GetGroup() == 5;
    }
  }
  const int best = ai.playGroup == 0 ? 0 : ai.bestCardGroup * 100 + ai.bestCardValue;
  const int dealt = (78 - (game.seats == 5 ? 3 : 6)) / game.seats;
  const int toTaker = (ai.mainPlayer - ai.player + game.seats) % game.seats;
  // The discard's trumps are shown when the chien is turned over, a petite or a garde (FFT rules).
  const int shownAside = ai.contrat < 3 ? CardsOfGroup(g, game.seats + 6, 5) : 0;
  const int unseenTrumps = 21 - trumps - PlayedOfGroup(g, game.seats, 5) - shownAside;
  int takerVoids = 0;
  if (const Player* taker = g.GetPlayer(ai.mainPlayer))
    for (int group = 1; group <= 5; ++group) takerVoids |= taker->HasCoupe(group) ? 1 << group : 0;
  const int petitFallen = PlayedOfGroup(g, game.seats, 5, 1) > 0;
  const int fields[] = {parity, ai.player, place, ai.playGroup, best, winner, takerPlayed, held, ofSuitLed,
                        CardCode(hand, rulesCard), CardCode(hand, searchedCard), dealt - held + 1, toTaker, trumps,
                        unseenTrumps, takerVoids, petitFallen};
  std::string line = std::string(game.name) + ' ' + std::to_string(seed);
  for (int field : fields) line += ' ' + std::to_string(field);
  if (hand)
    for (const Card* card : hand->Cards()) line += ' ' + std::to_string(card->GetGroup() * 100 + card->GetValue());
  return line + '\n';
}

// What a matchup records beside its counts.
struct Records {
  bool contracts = false;        // the ContractLine of every tarot contract
  bool defenceSearches = false;  // the DefenceSearchLine of every tarot defender's card search
};

// Plays the seed's first deal of the script whose seats of side 0 in `sides` are ours; adds it
// to the matchup and returns ours minus theirs, or false when the deal stalls. It adds to the
// matchup's records those that `records` asks for.
bool PlayOnce(const std::string& folder, const std::string& script, const GameBench& game, uint32_t seed,
              const std::vector<int>& sides, int parity, const Records& records, Matchup& m, double& difference) {
  const bool contracts = records.contracts;
  RandomSeed(seed);
  Game g(script.c_str(), "fr", folder);
  if (!g.IsReady()) {
    std::fprintf(stderr, "%s: %s did not compile\n", game.name, script.c_str());
    return false;
  }
  auto sideOf = [&](int seat) { return seat >= 0 && seat < static_cast<int>(sides.size()) ? sides[seat] : 1; };
  double started = 0;
  std::vector<FirstWord> words(static_cast<size_t>(game.seats));
  int spoken = 0;
  g.computerDecisionWatch = [&](int seat, bool done) {
    const RuleAction& table = *g.GetRuleAction();
    const Player* player = g.GetPlayer(seat);
    const Container* hand = player ? g.GetContainer(player->GetContainer()) : nullptr;
    if (!done && contracts && !game.teams && table.action == 2 && seat >= 0 && seat < game.seats && hand &&
        words[static_cast<size_t>(seat)].order < 0) {
      FirstWord& word = words[static_cast<size_t>(seat)];
      word.order = spoken++;
      word.bestBefore = table.contrat;
      for (const Card* card : hand->Cards()) word.hand.push_back(card->GetGroup() * 100 + card->GetValue());
    }
    if (!done) started = CpuSeconds();
    else m.side[sideOf(seat)].decisions.push_back(CpuSeconds() - started);
  };
  if (records.defenceSearches && !game.teams) {
    g.cardSearchWatch = [&](int seat, int rulesCard, int searchedCard) {
      const RuleAI& ai = *g.GetRuleAI();
      if (seat == ai.mainPlayer) return;
      const Player* player = g.GetPlayer(seat);
      const Container* hand = player ? g.GetContainer(player->GetContainer()) : nullptr;
      m.defenceSearches += DefenceSearchLine(game, g, seed, parity, ai, hand, rulesCard, searchedCard);
    };
  }
  g.Init();
  g.StartDeal();
  RuleAction& R = *g.GetRuleAction();
  // Random card play tries cards until the action program accepts one: many calls a deal.
  for (int calls = 0; R.endGame != 2; ++calls) {
    if (calls == 20000) {
      std::string ours;
      for (size_t seat = 0; seat < sides.size(); ++seat)
        if (sides[seat] == 0) ours += (ours.empty() ? "" : " ") + std::to_string(seat);
      std::fprintf(stderr, "%s: deal %u with ours at seats %s stalled: seat %d to play, action %d\n", game.name, seed,
                   ours.c_str(), R.player, R.action);
      return false;
    }
    R.type = 2;
    g.Go(nullptr, -1);
  }
  ++m.plays;
  if (game.teams) {
    for (int team = 0; team < 2; ++team)
      for (int kind = 0; kind < 3; ++kind) m.side[sideOf(team)].blunders[kind] += BeloteBlunders(R.variable4, team, kind);
  }
  difference = 0;
  if (g.scoreRows.empty()) {
    ++m.thrownIn;
    return true;
  }
  const ScoreRow& row = g.scoreRows[0];
  long points[2] = {0, 0};
  for (int t = 0; t < static_cast<int>(row.teamScores.size()); ++t) points[sideOf(t)] += row.teamScores[t];
  for (int s = 0; s < 2; ++s) m.side[s].points += points[s];
  difference = static_cast<double>(points[0] - points[1]);
  if (game.teams) {
    const int takerTeam = g.GetPlayerTeam(R.contrat);
    Side& taker = m.side[sideOf(takerTeam)];
    ++taker.taken;
    if (row.teamScores[takerTeam] > row.teamScores[1 - takerTeam]) ++taker.made;
  } else {
    Side& taker = m.side[sideOf(R.mainPlayer)];
    const bool made = row.teamScores[R.mainPlayer] > 0;
    ++taker.taken;
    taker.made += made;
    if (R.contrat >= 1 && R.contrat <= 4) {
      ++taker.takenByLevel[R.contrat];
      taker.madeByLevel[R.contrat] += made;
    }
    if (contracts && R.mainPlayer >= 0 && R.mainPlayer < game.seats)
      m.contracts += ContractLine(game, seed, parity, sideOf(R.mainPlayer), words[static_cast<size_t>(R.mainPlayer)],
                                  R.contrat, made, row.teamScores[R.mainPlayer]);
    const TarotDealCounts counts = TarotCounts(R.variable3);
    for (int seat = 0; seat < game.seats; ++seat) {
      if (!(counts.handfulSeats >> seat & 1)) continue;
      Side& shower = m.side[sideOf(seat)];
      ++shower.handfuls;
      shower.handfulsLost += row.teamScores[seat] < 0;  // each seat scores with its side
    }
    taker.slamsAnnounced += counts.slamAnnounced;
    taker.slamsAnnouncedMade += counts.slamAnnounced && counts.slamMade;
    taker.slamsUnannounced += !counts.slamAnnounced && counts.slamMade;
  }
  return true;
}

double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 0; }

// The q-th quantile (0..1) of the values, in milliseconds.
double QuantileMs(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(q * values.size()));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
  return 1000 * values[at];
}

// The mean of the values and the half width of its 95 % interval.
void MeanAndInterval(const std::vector<double>& values, double& mean, double& interval) {
  const double n = static_cast<double>(values.size());
  double spread = 0;
  mean = 0;
  for (double d : values) mean += d;
  mean = n > 0 ? mean / n : 0;
  for (double d : values) spread += (d - mean) * (d - mean);
  interval = n > 1 ? 1.96 * std::sqrt(spread / (n - 1) / n) : 0;
}

void Report(const GameBench& game, const char* opponent, const Matchup& m, double seconds, const char* ours) {
  const int deals = static_cast<int>(m.differences.size());
  double mean = 0, interval = 0;
  MeanAndInterval(m.differences, mean, interval);
  const char* names[2] = {ours, opponent};
  std::printf("%s, %s against %s: %d duplicate deals (%d plays) in %.0f s\n", game.name, ours, opponent, deals, m.plays,
              seconds);
  std::printf("  points per deal: %s %.1f, %s %.1f; %s minus %s %+.1f, 95 %% interval [%+.1f, %+.1f]\n", ours,
              m.plays ? static_cast<double>(m.side[0].points) / m.plays : 0, opponent,
              m.plays ? static_cast<double>(m.side[1].points) / m.plays : 0, ours, opponent, mean, mean - interval,
              mean + interval);
  std::printf("  thrown in: %d of %d plays (%.1f %%)\n", m.thrownIn, m.plays, Percent(m.thrownIn, m.plays));
  for (int s = 0; s < 2; ++s) {
    const Side& side = m.side[s];
    std::printf("  %s: took %d, made %d (%.1f %%)", names[s], side.taken, side.made, Percent(side.made, side.taken));
    if (!game.teams) {
      std::printf("; petite %d of %d, garde %d of %d, garde sans %d of %d, garde contre %d of %d", side.madeByLevel[1],
                  side.takenByLevel[1], side.madeByLevel[2], side.takenByLevel[2], side.madeByLevel[3],
                  side.takenByLevel[3], side.madeByLevel[4], side.takenByLevel[4]);
      std::printf("; handfuls shown %d (%d by a side that lost the deal); slams announced %d, made %d, made"
                  " unannounced %d",
                  side.handfuls, side.handfulsLost, side.slamsAnnounced, side.slamsAnnouncedMade,
                  side.slamsUnannounced);
    } else {
      std::printf("; blunders %d master aces on the partner's trick, %d tens under the partner's ace, %d aces or tens"
                  " given to the opponents",
                  side.blunders[0], side.blunders[1], side.blunders[2]);
    }
    std::printf("\n");
  }
  double median[2], p99[2];
  for (int s = 0; s < 2; ++s) {
    median[s] = QuantileMs(m.side[s].decisions, 0.5);
    p99[s] = QuantileMs(m.side[s].decisions, 0.99);
    std::printf("  %s: %zu decisions, median %.3f ms, p99 %.3f ms\n", names[s], m.side[s].decisions.size(), median[s],
                p99[s]);
  }
  std::printf("  time per decision, %s against %s: median %.2fx, p99 %.2fx\n", ours, opponent,
              median[1] > 0 ? median[0] / median[1] : 0, p99[1] > 0 ? p99[0] / p99[1] : 0);
}

// The mixed scripts of a matchup, two a rotation: names[2 * (deal % Rotations) + parity].
using ScriptNames = std::vector<std::string>;

// The duplicate deals of a matchup: seeds first..first+count-1.
struct DealRange {
  long first = 1, count = 2000;
};

// Plays the duplicate deals of the range whose place in it is `shard` modulo `shards`, until the
// count or the time is reached; false when a deal stalls.
bool PlayDeals(const GameBench& game, const ScriptNames& names, const std::string& folder, const DealRange& deals,
               double seconds, int shard, int shards, const Records& records, Matchup& m) {
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  for (long deal = deals.first + shard; deal < deals.first + deals.count && (seconds <= 0 || elapsed < seconds);
       deal += shards) {
    double difference[2];
    const int rotation = deal % Rotations(game.seats);
    for (int parity = 0; parity < 2; ++parity) {
      if (!PlayOnce(folder, names[2 * rotation + parity], game, static_cast<uint32_t>(deal),
                    SidesOf(game.seats, deal, parity), parity, records, m, difference[parity]))
        return false;
    }
    m.differences.push_back((difference[0] + difference[1]) / 2);
    m.deals.push_back(deal);
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return true;
}

// A matchup's counts as whitespace-separated numbers, for a shard's process to hand to the parent.
void WriteMatchup(const Matchup& m, std::ostream& out) {
  out.precision(17);
  out << m.plays << ' ' << m.thrownIn << ' ' << m.differences.size();
  for (double d : m.differences) out << ' ' << d;
  for (long deal : m.deals) out << ' ' << deal;
  for (const Side& side : m.side) {
    out << ' ' << side.points << ' ' << side.taken << ' ' << side.made;
    for (int i = 0; i < 5; ++i) out << ' ' << side.takenByLevel[i] << ' ' << side.madeByLevel[i];
    for (int blunders : side.blunders) out << ' ' << blunders;
    out << ' ' << side.handfuls << ' ' << side.handfulsLost << ' ' << side.slamsAnnounced << ' '
        << side.slamsAnnouncedMade << ' ' << side.slamsUnannounced;
    out << ' ' << side.decisions.size();
    for (double d : side.decisions) out << ' ' << d;
  }
  out << '\n';
}

// Adds a shard's counts written by WriteMatchup; false when the text is cut short.
bool AddMatchup(std::istream& in, Matchup& m) {
  int plays = 0, thrownIn = 0;
  size_t count = 0;
  if (!(in >> plays >> thrownIn >> count)) return false;
  m.plays += plays;
  m.thrownIn += thrownIn;
  for (size_t k = 0; k < count && in; ++k) {
    double d = 0;
    in >> d;
    m.differences.push_back(d);
  }
  for (size_t k = 0; k < count && in; ++k) {
    long deal = 0;
    in >> deal;
    m.deals.push_back(deal);
  }
  for (Side& side : m.side) {
    long points = 0;
    int taken = 0, made = 0;
    if (!(in >> points >> taken >> made)) return false;
    side.points += points;
    side.taken += taken;
    side.made += made;
    for (int i = 0; i < 5; ++i) {
      int t = 0, k = 0;
      in >> t >> k;
      side.takenByLevel[i] += t;
      side.madeByLevel[i] += k;
    }
    for (int& blunders : side.blunders) {
      int b = 0;
      in >> b;
      blunders += b;
    }
    for (int* count : {&side.handfuls, &side.handfulsLost, &side.slamsAnnounced, &side.slamsAnnouncedMade,
                       &side.slamsUnannounced}) {
      int c = 0;
      in >> c;
      *count += c;
    }
    if (!(in >> count)) return false;
    for (double d; count > 0 && in >> d; --count) side.decisions.push_back(d);
  }
  return static_cast<bool>(in);
}

// Plays the matchup's deals in `jobs` processes side by side (one shard each) and adds up their
// counts; with one job, in this process.
bool PlayShards(const GameBench& game, const ScriptNames& names, const std::string& folder, const DealRange& deals,
                double seconds, int jobs, const Records& records, Matchup& m) {
  if (jobs == 1) return PlayDeals(game, names, folder, deals, seconds, 0, 1, records, m);
  std::vector<pid_t> children;
  for (int shard = 0; shard < jobs; ++shard) {
    const pid_t child = fork();
    if (child == 0) {
      Matchup part;
      const bool ok = PlayDeals(game, names, folder, deals, seconds, shard, jobs, records, part);
      std::ofstream out(folder + "/shard_" + std::to_string(shard), std::ios::binary);
      WriteMatchup(part, out);
      out.close();
      std::ofstream lines(folder + "/contracts_" + std::to_string(shard), std::ios::binary);
      lines << part.contracts;
      lines.close();
      std::ofstream searches(folder + "/searches_" + std::to_string(shard), std::ios::binary);
      searches << part.defenceSearches;
      searches.close();
      std::_Exit(ok && out && lines && searches ? 0 : 1);
    }
    if (child < 0) return false;
    children.push_back(child);
  }
  bool ok = true;
  for (size_t shard = 0; shard < children.size(); ++shard) {
    int status = 0;
    const bool waited = waitpid(children[shard], &status, 0) == children[shard];
    if (waited && WIFSIGNALED(status))
      std::fprintf(stderr, "%s: the process of shard %zu was ended by signal %d\n", game.name, shard, WTERMSIG(status));
    ok = waited && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    std::ifstream in(folder + "/shard_" + std::to_string(shard), std::ios::binary);
    ok = AddMatchup(in, m) && ok;
    std::ifstream lines(folder + "/contracts_" + std::to_string(shard), std::ios::binary);
    m.contracts += std::string(std::istreambuf_iterator<char>(lines), std::istreambuf_iterator<char>());
    std::ifstream searches(folder + "/searches_" + std::to_string(shard), std::ios::binary);
    m.defenceSearches += std::string(std::istreambuf_iterator<char>(searches), std::istreambuf_iterator<char>());
  }
  return ok;
}

const char* OpponentName(SeatProgram opponent) {
  return opponent == ReferenceProgram ? "the reference" : opponent == OurProgram ? "ours" : "random play";
}

// One matchup of a program of ours, named `ours` in the report: the mixed scripts written, then
// duplicate deals until the count or the time is reached. False when the script or the reference
// has another shape, or a deal stalls.
bool RunMatchup(const GameBench& game, const std::string& script, const std::string& reference, SeatProgram opponent,
                const std::string& folder, const DealRange& deals, double seconds, int jobs, const Records& records,
                const char* ours, Matchup& m) {
  const char* opponentName = OpponentName(opponent);
  ScriptNames names;
  for (int rotation = 0; rotation < Rotations(game.seats); ++rotation) {
    for (int parity = 0; parity < 2; ++parity) {
      std::vector<SeatProgram> seats;
      for (int side : SidesOf(game.seats, rotation, parity)) seats.push_back(side == 0 ? OurProgram : opponent);
      std::string mixed = script;
      if (!MixPrograms(mixed, reference, game.random, seats) || !OneCountedDeal(mixed, game.name)) {
        std::fprintf(stderr, "%s: the script or its reference has another shape\n", game.name);
        return false;
      }
      names.push_back(std::string(game.name) + "_" + (ours == std::string("ours") ? "a" : "b") + "_" +
                      std::to_string(opponent) + "_" + std::to_string(rotation) + "_" + std::to_string(parity));
      std::ofstream(folder + "/games/fr/" + names.back() + ".pl", std::ios::binary) << mixed;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  if (!PlayShards(game, names, folder, deals, seconds, jobs, records, m)) {
    std::fprintf(stderr, "%s: a deal against %s stalled, did not compile or its process ended (above)\n", game.name,
                 opponentName);
    return false;
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Report(game, opponentName, m, elapsed, ours);
  return true;
}

// Ours minus the second program per duplicate deal, over the deals both matchups played.
void ReportPaired(const GameBench& game, SeatProgram opponent, const Matchup& ours, const Matchup& second,
                  const std::string& secondFolder) {
  std::vector<double> paired;
  for (size_t k = 0; k < ours.deals.size(); ++k) {
    const auto at = std::find(second.deals.begin(), second.deals.end(), ours.deals[k]);
    if (at != second.deals.end()) paired.push_back(ours.differences[k] - second.differences[at - second.deals.begin()]);
  }
  double mean = 0, interval = 0;
  MeanAndInterval(paired, mean, interval);
  std::printf("%s, ours minus the second program (%s), each against %s on %zu duplicate deals: %+.2f a deal, 95 %%"
              " interval [%+.2f, %+.2f]\n",
              game.name, secondFolder.c_str(), OpponentName(opponent), paired.size(), mean, mean - interval,
              mean + interval);
}

// Appends each duplicate deal of the matchup to the file: the game, the opponent's option, the
// seed and ours minus theirs, a line each.
void WriteDeals(const std::string& path, const GameBench& game, const char* opponentOption, const Matchup& m) {
  std::ofstream out(path, std::ios::app);
  out.precision(17);
  for (size_t k = 0; k < m.deals.size(); ++k)
    out << game.name << ' ' << opponentOption << ' ' << m.deals[k] << ' ' << m.differences[k] << '\n';
}

// The duplicate deals of the game and opponent that a --deals-out file holds; lines of another
// shape are passed over.
Matchup ReadDeals(const std::string& path, const GameBench& game, const char* opponentOption) {
  Matchup m;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, opponent;
    long deal = 0;
    double difference = 0;
    if (!(fields >> name >> opponent >> deal >> difference) || name != game.name || opponent != opponentOption)
      continue;
    m.deals.push_back(deal);
    m.differences.push_back(difference);
  }
  return m;
}

// Appends the text to the file; false, said on the error stream, when it cannot be written.
bool AppendText(const std::string& path, const std::string& text, const GameBench& game, const char* what) {
  std::ofstream out(path, std::ios::app);
  out << text;
  out.close();
  if (out) return true;
  std::fprintf(stderr, "%s: cannot write %s to %s\n", game.name, what, path.c_str());
  return false;
}

// The seats whose card searches draw no deal, so that they play their cards by their rules.
enum class RulesOnly { None, All, Taker, Defence };

// The script with the card searches of its programs asked for no deal at the seats `who` names
// (a tarot taker is ruleAI.mainPlayer): their deals drawn are multiplied by naught there, the
// factor 1 at the taker's seat and 0 elsewhere written in whole-number arithmetic (the scripts
// write their comparisons in conditions). False when it searches no card.
bool WithRulesOnlyPlay(std::string& script, RulesOnly who) {
  const std::string call = "searchCard(";
  const std::string distance = "abs(ruleAI.player-ruleAI.mainPlayer)";
  const std::string atTaker = "((" + distance + "+2)/(" + distance + "+1)-1)";
  const std::string factor = who == RulesOnly::Taker     ? "(1-" + atTaker + ")*"
                             : who == RulesOnly::Defence ? atTaker + "*"
                                                         : std::string("0*");
  bool found = false;
  for (size_t at = script.find(call); at != std::string::npos; at = script.find(call, at + call.size())) {
    script.insert(at + call.size(), factor);
    found = true;
  }
  return found;
}

// The tarot script whose computer program has the first to speak take at least a petite. False
// when the program asks its bid otherwise.
bool WithFirstSpeakerTaking(std::string& script) {
  const std::string bid = "if (ruleAI.mode==2) ruleAI.variable5=bidFor(h);\r\n";
  const size_t at = script.rfind(bid);
  if (at == std::string::npos) return false;
  script.insert(at + bid.size(),
                "if (ruleAI.mode==2)\r\n{\r\nif (ruleAI.contrat==0)\r\n{\r\nif (ruleAI.variable5==0) "
                "ruleAI.variable5=1;\r\n}\r\n}\r\n");
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_strength [--game belote|coinche|tarot|tarot3|tarot5] [--deals N] [--first-deal N] [--seconds S] [--folder GAME_FOLDER]"
               " [--reference FOLDER] [--jobs N] [--against reference|random|ours] [--versus GAME_FOLDER]"
               " [--deals-out FILE] [--paired-with FILE] [--contracts-out FILE] [--defence-searches-out FILE]"
               " [--rules-only-play]"
               " [--rules-only-side taker|defence] [--first-speaker-takes]\n");
  return 2;
}

// A whole number in [low, high] from the text; false when it is none.
bool ReadNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string gameFolder = GAME_FOLDER, referenceFolder = REFERENCE_FOLDER, only, against, secondFolder;
  std::string dealsOut, pairedWith, contractsOut, defenceSearchesOut;
  DealRange deals;
  long seconds = 30, jobs = 1;
  RulesOnly rulesOnly = RulesOnly::None;
  bool firstSpeakerTakes = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--rules-only-play" || option == "--first-speaker-takes") {
      if (option == "--rules-only-play") rulesOnly = RulesOnly::All;
      else firstSpeakerTakes = true;
      continue;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return Usage();
    ++i;
    if (option == "--game") {
      only = value;
    } else if (option == "--folder") {
      gameFolder = value;
    } else if (option == "--reference") {
      referenceFolder = value;
    } else if (option == "--deals") {
      if (!ReadNumber(value, 1, 1000000, deals.count)) return Usage();
    } else if (option == "--first-deal") {
      if (!ReadNumber(value, 1, 1000000000, deals.first)) return Usage();
    } else if (option == "--against") {
      against = value;
      if (against != "reference" && against != "random" && against != "ours") return Usage();
    } else if (option == "--versus") {
      secondFolder = value;
    } else if (option == "--deals-out") {
      dealsOut = value;
    } else if (option == "--paired-with") {
      pairedWith = value;
    } else if (option == "--rules-only-side") {
      const std::string side = value;
      if (side != "taker" && side != "defence") return Usage();
      rulesOnly = side == "taker" ? RulesOnly::Taker : RulesOnly::Defence;
    } else if (option == "--contracts-out") {
      contractsOut = value;
    } else if (option == "--defence-searches-out") {
      defenceSearchesOut = value;
    } else if (option == "--jobs") {
      if (!ReadNumber(value, 1, 64, jobs)) return Usage();
    } else if (option == "--seconds") {
      if (!ReadNumber(value, 0, 1000000, seconds)) return Usage();
    } else {
      return Usage();
    }
  }
  if (!only.empty() && std::none_of(std::begin(Games), std::end(Games),
                                    [&](const GameBench& g) { return only == g.name; }))
    return Usage();
  char name[] = "/tmp/bench_strength_XXXXXX";
  if (!mkdtemp(name)) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  const std::string folder = name;
  mkdir((folder + "/games").c_str(), 0755);
  mkdir((folder + "/games/fr").c_str(), 0755);
  bool ok = true;
  for (const GameBench& game : Games) {
    if (!only.empty() && only != game.name) continue;
    std::string script = ReadText(gameFolder + "/games/fr/" + game.name + ".pl");
    const std::string reference = ReadText(referenceFolder + "/" + game.name + "_ai_reference.txt");
    std::string secondScript = secondFolder.empty() ? "" : ReadText(secondFolder + "/games/fr/" + game.name + ".pl");
    bool changed = true;
    for (std::string* text : {&script, &secondScript}) {
      if (text->empty()) continue;
      if (rulesOnly != RulesOnly::None)
        changed = (rulesOnly == RulesOnly::All || !game.teams) && WithRulesOnlyPlay(*text, rulesOnly) && changed;
      if (firstSpeakerTakes) changed = !game.teams && WithFirstSpeakerTaking(*text) && changed;
    }
    if (!changed) {
      std::fprintf(stderr, "%s: the script searches no card, has no taker or asks its bid otherwise\n", game.name);
      ok = false;
      continue;
    }
    if (!secondFolder.empty() && secondScript.empty()) {
      std::fprintf(stderr, "%s: no script in %s\n", game.name, secondFolder.c_str());
      ok = false;
      continue;
    }
    if (script.empty() || reference.empty()) {
      std::fprintf(stderr, "%s: no script in %s or no reference in %s\n", game.name, gameFolder.c_str(),
                   referenceFolder.c_str());
      ok = false;
      continue;
    }
    for (SeatProgram opponent : {ReferenceProgram, RandomCardPlay, OurProgram}) {
      const char* opponentOption =
          opponent == ReferenceProgram ? "reference" : opponent == OurProgram ? "ours" : "random";
      if (against.empty() ? opponent == OurProgram : against != opponentOption) continue;
      Matchup ours, second;
      Records records;
      records.contracts = !contractsOut.empty();
      records.defenceSearches = !defenceSearchesOut.empty();
      const bool played = RunMatchup(game, script, reference, opponent, folder, deals, static_cast<double>(seconds),
                                     static_cast<int>(jobs), records, "ours", ours);
      ok = played && ok;
      if (played && !dealsOut.empty()) WriteDeals(dealsOut, game, opponentOption, ours);
      if (played && records.contracts) ok = AppendText(contractsOut, ours.contracts, game, "the contracts") && ok;
      if (played && records.defenceSearches)
        ok = AppendText(defenceSearchesOut, ours.defenceSearches, game, "the defence's searches") && ok;
      if (played && !pairedWith.empty() && opponent != OurProgram)
        ReportPaired(game, opponent, ours, ReadDeals(pairedWith, game, opponentOption), pairedWith);
      if (!played || secondScript.empty() || opponent == OurProgram) continue;
      if (!RunMatchup(game, secondScript, reference, opponent, folder, deals, static_cast<double>(seconds),
                      static_cast<int>(jobs), Records(), "the second program", second)) {
        ok = false;
        continue;
      }
      ReportPaired(game, opponent, ours, second, secondFolder);
    }
    std::fflush(stdout);
  }
  std::system(("rm -rf '" + folder + "'").c_str());
  return ok ? 0 : 1;
}
