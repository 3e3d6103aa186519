// The table as the server announced it, kept from INIT_CONTAINER, INIT_CARD and MOVE_CARD with
// the server's insertion rule, and checked at every step: each card known and in exactly one
// container, every destination and position possible.
#pragma once

#include <string>

#include "tools/headless/frame_reader.h"
#include "tools/rules/table.h"

class TableMirror {
 public:
  // Each returns an empty text, or what is wrong with the message.
  std::string InitContainer(const Frame& f);
  std::string InitCard(const Frame& f);
  // Applies a MOVE_CARD {id, container, position, ...}.
  std::string MoveCard(const Frame& f);
  // A FLIP_SELECTION {seat, container, id}.
  std::string FlipSelection(const Frame& f) const;

  // Every card in exactly one container, and as many as were announced. Empty or the fault.
  std::string CheckConservation() const;
  // Empty when the other mirror holds the same cards in the same places and the same faces.
  std::string Compare(const TableMirror& other) const;

  Table& table() { return table_; }
  const Table& table() const { return table_; }

 private:
  Table table_;
};
