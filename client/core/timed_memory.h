// A memory of object ids that forgets each id when its time runs out; the AI
// and the scripts use it to ignore or remember objects for a while.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class TimedMemory {
 public:
  struct Entry {
    int32_t id = 0;
    uint32_t expiry = 0;
    int32_t value = 0;
  };
  static constexpr uint32_t kPermanent = 0x7FFFFFFF;

  static TimedMemory* Create() { return new TimedMemory(); }
  static void Destroy(TimedMemory* memory) { delete memory; }

  // Remembers the id until now + duration; a new entry has value 0.
  void Set(int32_t id, int32_t duration);
  // Remembers the id for good; an existing entry keeps its value.
  void SetPermanent(int32_t id, int32_t value);
  bool Get(int32_t id, int32_t* value) const;
  // False when the id was not remembered.
  bool Remove(int32_t id);
  // Whether the id is remembered and its time has not run out; an expired
  // entry is forgotten.
  bool IsAlive(int32_t id);
  // Ticks left, 0 (forgetting the entry) when they have run out.
  int32_t Remaining(int32_t id);
  void Dump() const;

  size_t size() const { return entries_.size(); }

 private:
  std::map<int32_t, Entry> entries_;
};
