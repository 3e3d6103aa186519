// Lists of owned objects made copies of another list in the room they already have: a copy of a
// game is made again at every deal's start, and its seats, boxes and places rarely change in
// number, so that nothing need be allocated again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Each object becomes a copy of the one at its place in `originals` through copyInPlace(mine,
// original); the objects past the originals' count are deleted, the missing ones copy-built.
template <typename T, typename CopyInPlace>
void CopyOwnedList(std::vector<std::unique_ptr<T>>& mine, const std::vector<std::unique_ptr<T>>& originals,
                   CopyInPlace copyInPlace) {
  mine.resize(std::min(mine.size(), originals.size()));
  for (size_t i = 0; i < mine.size(); ++i) copyInPlace(*mine[i], *originals[i]);
  for (size_t i = mine.size(); i < originals.size(); ++i) mine.emplace_back(new T(*originals[i]));
}

// Each element becomes a copy of the one at its place in `originals` by assignment, in the room
// it has; the elements past the originals' count are dropped, the missing ones appended, so that
// a list that grows by one between two copies takes only that one's room (a plain assignment
// makes the whole list again once it outgrows the room it was made with).
template <typename T>
void CopyListInPlace(std::vector<T>& mine, const std::vector<T>& originals) {
  if (mine.size() > originals.size()) mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(originals.size()), mine.end());
  for (size_t i = 0; i < mine.size(); ++i) mine[i] = originals[i];
  for (size_t i = mine.size(); i < originals.size(); ++i) mine.push_back(originals[i]);
}

// The text becomes the original's; one that already reads the same is not written again (a copy
// made again mostly holds the names it held).
inline void CopyText(std::string& mine, const std::string& original) {
  if (mine != original) mine = original;
}

// The same for a list of texts, in the room the list has.
inline void CopyTexts(std::vector<std::string>& mine, const std::vector<std::string>& originals) {
  mine.resize(originals.size());
  for (size_t i = 0; i < originals.size(); ++i) CopyText(mine[i], originals[i]);
}
