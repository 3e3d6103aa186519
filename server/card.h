// A playing card on the server: its name (the base name of its face image), id, group (suit),
// value and two flags. The server never draws it; it only numbers and orders it.
#pragma once

#include <cstdint>
#include <string>

#include "server/owned_copies.h"

constexpr int CardNameMax = 63;  // longer names are cut

class Card {
 public:
  Card(int id, const char* name, int visible, int group, int value);

  int GetId() const { return id; }
  int GetGroup() const { return group; }
  int GetValue() const { return value; }
  // The group and value as one word, group in the low half: one compare tells a card apart.
  uint64_t GetGroupAndValue() const { return GroupAndValue(group, value); }
  static uint64_t GroupAndValue(int group, int value) {
    return uint64_t{static_cast<uint32_t>(group)} | uint64_t{static_cast<uint32_t>(value)} << 32;
  }
  int GetVisible() const { return visible; }
  int SetVisible(int v) {
    visible = v;
    return 0;
  }
  int GetSelected() const { return selected; }
  void SetSelected(int s) { selected = s; }
  const char* GetName() const { return name.c_str(); }

  // The seats that know where the card lies, one bit a seat (seat k is bit k, seats from 64 on
  // are never counted): they saw it there, or saw it go there.
  uint64_t GetKnownTo() const { return knownTo; }
  void SetKnownTo(uint64_t seats) { knownTo = seats; }
  // The seats that have seen the card this deal, even those that lost track of where it went
  // since: the moves they saw it make are moves of that card.
  uint64_t GetSeenBy() const { return seenBy; }
  // A new deal: the seats that know the card now are the ones that have seen it.
  void StartKnowledge(uint64_t seats) { knownTo = seenBy = seats; }
  // Those seats lose the card altogether: they know neither where it lies nor that they saw it
  // this deal (it went into a pack shuffled or cut out of their sight).
  void LoseSight(uint64_t seats) {
    knownTo &= ~seats;
    seenBy &= ~seats;
  }
  // Those seats now know where the card lies.
  void ShowTo(uint64_t seats) {
    knownTo |= seats;
    seenBy |= seats;
  }
  // The card becomes a copy of the other in its own room.
  void CopyFrom(const Card& other) {
    CopyText(name, other.name);
    visible = other.visible;
    id = other.id;
    group = other.group;
    value = other.value;
    selected = other.selected;
    knownTo = other.knownTo;
    seenBy = other.seenBy;
  }
  // The card becomes the other card: its id, name, group and value; where it lies, its face and
  // selection and who knows it stay.
  void TakeFaceOf(const Card& other) {
    id = other.id;
    name = other.name;
    group = other.group;
    value = other.value;
  }

 private:
  std::string name;
  int visible;
  int id;
  int group;
  int value;
  int selected = 0;
  uint64_t knownTo = 0;
  uint64_t seenBy = 0;
};

// The card order as one number: by group, then by value.
inline int64_t CardOrder(const Card* card) {
  return int64_t{card->GetGroup()} * (int64_t{1} << 32) + (int64_t{card->GetValue()} - INT32_MIN);
}

// The card order: by group, then by value. -1, 0 or 1.
inline int CompareCards(const Card* a, const Card* b) {
  const int64_t orderA = CardOrder(a), orderB = CardOrder(b);
  return (orderA > orderB) - (orderA < orderB);
}
