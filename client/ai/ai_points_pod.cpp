// The generator's link test through the pod code, apart from the ground
// code whose mesh flags the pod headers also name.
#include "client/ai/ai_points.h"
#include "client/sim/pods/pod_list.h"

namespace {

class PodTester final : public AiConnectionTester {
 public:
  bool Walk(const WorldPoint& from, const WorldPoint& to) override {
    return TestWalkConnection(PlayerRobot(), from, to);
  }
  bool Jump(const WorldPoint& from, const WorldPoint& to) override {
    return TestJumpConnection(PlayerRobot(), from, to, nullptr);
  }
};

}  // namespace

AiConnectionTester& PodConnectionTester() {
  static PodTester tester;
  return tester;
}
