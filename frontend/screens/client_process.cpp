#include "frontend/screens/client_process.h"

#include "platform/os/process.h"
#include "platform/os/system.h"

namespace {

class SystemProcessLayer : public ClientProcessLayer {
 public:
  bool Start(const std::string& commandLine, const std::string& directory) override {
    int error = 0;
    process_ = platform::Process::start(commandLine, directory, &error);
    return process_.valid();
  }
  bool Watching() const override { return process_.valid(); }
  std::optional<uint32_t> ExitCode() override { return process_.exitCode(); }
  void Forget() override {
    // An ended child has been collected by exitCode already; one that runs
    // on is left to the system.
    process_.close();
  }
  void Sleep(uint32_t milliseconds) override { platform::sleepMs(milliseconds); }

 private:
  platform::Process process_;
};

}  // namespace

std::unique_ptr<ClientProcessLayer> MakeSystemProcessLayer() {
  return std::make_unique<SystemProcessLayer>();
}
