// The card name tables.
#include "tools/assets/cards/card_names.h"

#include <cstdio>

namespace assets {

namespace {

struct SuitLetter {
  Suit suit;
  const char* letter;
};
constexpr SuitLetter kSuits[] = {
    {Suit::kSpades, "s"}, {Suit::kHearts, "h"}, {Suit::kDiamonds, "d"}, {Suit::kClubs, "c"}};

const char* RankName(int rank) {
  switch (rank) {
    case kJack: return "j";
    case kKnight: return "c";
    case kQueen: return "q";
    case kKing: return "k";
    default: break;
  }
  static const char* const kDigits[] = {"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  return rank >= 1 && rank <= 10 ? kDigits[rank] : "";
}

CardSpec Suited(Suit suit, const char* suitLetter, int rank, const char* rankName) {
  CardSpec c;
  c.name = std::string(rankName) + suitLetter;
  c.kind = rank > 10 ? CardKind::kCourt : CardKind::kPips;
  c.suit = suit;
  c.rank = rank;
  return c;
}

}  // namespace

std::vector<CardSpec> BeloteCards() {
  std::vector<CardSpec> cards;
  for (const SuitLetter& s : kSuits) {
    for (int rank : {7, 8, 9, 10, kJack, kQueen, kKing}) cards.push_back(Suited(s.suit, s.letter, rank, RankName(rank)));
    cards.push_back(Suited(s.suit, s.letter, 1, "a"));
    cards.back().ace = true;
  }
  return cards;
}

std::vector<CardSpec> TarotCards() {
  std::vector<CardSpec> cards;
  for (const SuitLetter& s : kSuits) {
    for (int rank = 1; rank <= kKing; ++rank) cards.push_back(Suited(s.suit, s.letter, rank, RankName(rank)));
  }
  for (int n = 1; n <= 21; ++n) {
    CardSpec t;
    char name[8];
    std::snprintf(name, sizeof name, "t%02d", n);
    t.name = name;
    t.kind = CardKind::kTrump;
    t.rank = n;
    cards.push_back(t);
  }
  CardSpec excuse;
  excuse.name = "excuse";
  excuse.kind = CardKind::kExcuse;
  cards.push_back(excuse);
  return cards;
}

std::string IndexText(const CardSpec& card, IndexLanguage language) {
  const bool fr = language == IndexLanguage::kFrench;
  switch (card.kind) {
    case CardKind::kExcuse: return "";
    case CardKind::kTrump: return std::to_string(card.rank);
    case CardKind::kCourt:
      switch (card.rank) {
        case kJack: return fr ? "V" : "J";
        case kKnight: return "C";
        case kQueen: return fr ? "D" : "Q";
        default: return fr ? "R" : "K";
      }
    case CardKind::kPips: break;
  }
  if (card.ace) return "A";
  return std::to_string(card.rank);
}

}  // namespace assets
