// A fixed-capacity table from object ids to pointers: open addressing with
// linear probing and backward-shift removal, sized once to at least twice
// the number of entries it will hold, so a lookup is a hash and a short run
// of neighbouring slots.
#pragma once

#include <cstdint>
#include <vector>

template <typename T>
class IdTable {
 public:
  explicit IdTable(int32_t capacity) {
    size_t n = 8;
    while (n < static_cast<size_t>(capacity > 0 ? capacity : 0) * 2) n <<= 1;
    slots_.assign(n, Slot{});
    mask_ = n - 1;
  }

  T* Find(int32_t id) const {
    for (size_t i = Home(id);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (!s.value) return nullptr;
      if (s.id == id) return s.value;
    }
  }
  // Adds or replaces; the caller keeps the count within the capacity.
  void Put(int32_t id, T* value) {
    for (size_t i = Home(id);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (!s.value || s.id == id) {
        s.id = id;
        s.value = value;
        return;
      }
    }
  }
  void Erase(int32_t id) {
    size_t i = Home(id);
    for (;; i = (i + 1) & mask_) {
      if (!slots_[i].value) return;
      if (slots_[i].id == id) break;
    }
    // Pull back every later entry of the run that may sit at or before the hole.
    for (size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
      Slot& s = slots_[j];
      if (!s.value) break;
      const size_t home = Home(s.id);
      if (((j - home) & mask_) >= ((j - i) & mask_)) {
        slots_[i] = s;
        i = j;
      }
    }
    slots_[i] = Slot{};
  }
  void Clear() { slots_.assign(slots_.size(), Slot{}); }

 private:
  struct Slot {
    int32_t id = 0;
    T* value = nullptr;
  };
  size_t Home(int32_t id) const {
    return (static_cast<uint32_t>(id) * 2654435761u >> 7) & mask_;
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
};
