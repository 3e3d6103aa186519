// CLinkedList: the engine's doubly linked list of owned records. It keeps a search cursor that
// FindOrInsert starts from and that First/Next move along, and caches the last index that GetAt
// reached so that nearby indexes are found by a short walk.
#pragma once

#include <cstdint>
#include <new>

template <typename T>
class CLinkedList {
 public:
  struct Node {
    T value;
    Node* next;
    Node* prev;
  };

  CLinkedList() = default;
  CLinkedList(const CLinkedList&) = delete;
  CLinkedList& operator=(const CLinkedList&) = delete;
  ~CLinkedList() { Clear(); }

  int32_t Count() const { return count_; }
  Node* Head() const { return head_; }
  Node* Tail() const { return tail_; }

  // Links a copy of the payload at the tail; null when memory runs out.
  T* Append(const T& payload) {
    Node* node = new (std::nothrow) Node{payload, nullptr, tail_};
    if (!node) return nullptr;
    if (tail_) tail_->next = node;
    else head_ = node;
    tail_ = node;
    ++count_;
    cachedIndex_ = -1;
    return &node->value;
  }

  // Frees every record.
  void Clear() {
    for (Node* node = head_; node;) {
      Node* next = node->next;
      delete node;
      node = next;
    }
    head_ = tail_ = cursor_ = cachedNode_ = nullptr;
    count_ = 0;
    cachedIndex_ = -1;
  }

  // The record at index 0..count-1, reached from the cached record when there is one; null for
  // an empty list or an index outside the list.
  T* GetAt(int32_t index) {
    if (count_ == 0) {
      cachedIndex_ = -1;
      return nullptr;
    }
    if (index < 0 || index >= count_) return nullptr;
    Node* node = head_;
    int32_t at = 0;
    if (cachedIndex_ >= 0 && cachedNode_) {
      node = cachedNode_;
      at = cachedIndex_;
    }
    while (at < index) {
      node = node->next;
      ++at;
    }
    while (at > index) {
      node = node->prev;
      --at;
    }
    cachedNode_ = node;
    cachedIndex_ = index;
    return &node->value;
  }

  // Iteration through the cursor: First moves it to the head, Next one record on.
  T* First() {
    cursor_ = head_;
    return cursor_ ? &cursor_->value : nullptr;
  }
  T* Next() {
    if (cursor_) cursor_ = cursor_->next;
    return cursor_ ? &cursor_->value : nullptr;
  }

  // Records keyed by a member `key` (T value-initialised otherwise). The search starts at the
  // cursor (the head when there is none), runs backwards when the cursor's key is larger and
  // forwards otherwise, and leaves the cursor where it stopped. A missing key gets a new record
  // at the end the search reached: a new head after a backward search, a new tail after a
  // forward one. Null only when memory runs out.
  T* FindOrInsert(uint32_t key) {
    Node* node = cursor_ ? cursor_ : head_;
    if (!node) {
      Node* created = NewKeyed(key, nullptr, nullptr);
      if (!created) return nullptr;
      head_ = tail_ = cursor_ = created;
      return &created->value;
    }
    if (node->value.key > key) {
      for (; node; node = node->prev) {
        cursor_ = node;
        if (node->value.key == key) return &node->value;
      }
      Node* created = NewKeyed(key, nullptr, head_);
      if (!created) return nullptr;
      head_->prev = created;
      head_ = cursor_ = created;
      return &created->value;
    }
    for (; node; node = node->next) {
      cursor_ = node;
      if (node->value.key == key) return &node->value;
    }
    Node* created = NewKeyed(key, tail_, nullptr);
    if (!created) return nullptr;
    tail_->next = created;
    tail_ = cursor_ = created;
    return &created->value;
  }

 private:
  Node* NewKeyed(uint32_t key, Node* prev, Node* next) {
    Node* node = new (std::nothrow) Node{T{}, next, prev};
    if (!node) return nullptr;
    node->value.key = key;
    ++count_;
    cachedIndex_ = -1;
    return node;
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  Node* cursor_ = nullptr;
  int32_t count_ = 0;
  int32_t cachedIndex_ = -1;
  Node* cachedNode_ = nullptr;
};
