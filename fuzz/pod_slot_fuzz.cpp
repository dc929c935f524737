// A pod-slot file read against a world of a few pods.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/sim/inventory.h"

namespace {

// The record every Robot pointer handed to the inventory actually points at.
struct Pod {
  std::string name;
  bool filled = false;
};

// A single-player world of four pods reached by position; no file exists and every team is 0.
class FuzzWorld : public InventoryWorld {
 public:
  bool Multiplayer() override { return false; }
  int32_t SkirmishFlag() override { return 0; }
  int32_t PlayerTeam() override { return 0; }
  bool FileExists(const std::string&) override { return false; }
  // The player is pods[0], the first other pod pods[1]; NextPod steps by index and gives null
  // after pods[3], which ends a walk.
  Robot* PlayerPod() override { return at(0); }
  Robot* FirstOtherPod() override { return at(1); }
  Robot* NextPod(Robot* pod) override { return at(index(pod) + 1); }
  // Pilot names are read and written in the pod's record, starting as "Player", "random", "Hawk"
  // and "full".
  const char* PilotName(Robot* pod) override { return rec(pod).name.c_str(); }
  void SetPilotName(Robot* pod, const char* name) override { rec(pod).name = name; }
  int32_t PodTeam(Robot*) override { return 0; }
  void EmptyBays(Robot*) override {}
  void SetPilotValues(Robot*, const int32_t*) override {}
  void SetSlotFilled(Robot* pod) override { rec(pod).filled = true; }
  bool SlotFilled(Robot* pod) override { return rec(pod).filled; }
  // Only pod types 195 to 197 pass.
  void SetPodType(Robot*, int32_t type) override {
    if (type < 195 || type > 197) __builtin_trap();
  }
  void AddModule(Robot*, int32_t) override {}
  void RemovePod(Robot*) override {}
  // Raven and tank counts must lie from 0 to the inventory's own maxima.
  void SetRavenCount(int32_t n) override {
    if (n < 0 || n > Inventory::kMaxRavens) __builtin_trap();
  }
  void SetTankCount(int32_t n) override {
    if (n < 0 || n > Inventory::kMaxTanks) __builtin_trap();
  }
  Pod pods[4] = {{"Player"}, {"random"}, {"Hawk"}, {"full"}};

 private:
  // Positions 0 to 3 give the pod's address as a Robot pointer, and others give null; rec casts
  // back, and index is the pointer difference, so pods[2] gives 2.
  Robot* at(size_t i) { return i < 4 ? reinterpret_cast<Robot*>(&pods[i]) : nullptr; }
  Pod& rec(Robot* pod) { return *reinterpret_cast<Pod*>(pod); }
  size_t index(Robot* pod) { return static_cast<size_t>(&rec(pod) - pods); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorld world;
  Inventory inventory("fuzz", &world);
  inventory.ReadPodSlotText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
