// The one client process the front end starts and watches. The real layer
// spawns through platform/os; tests put a fake in its place so the life of
// a launch runs without a program and without waiting.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ClientProcessLayer {
 public:
  virtual ~ClientProcessLayer() = default;
  // Starts the command line ("\"program\" arguments") in the folder; false
  // when nothing could be started.
  virtual bool Start(const std::string& commandLine, const std::string& directory) = 0;
  // True while a started process is watched.
  virtual bool Watching() const = 0;
  // 259 while it runs, then its exit code; nullopt when it cannot be learned.
  virtual std::optional<uint32_t> ExitCode() = 0;
  // Stops watching (the process, if any, is reaped when it ends).
  virtual void Forget() = 0;
  // The pause after the client has ended.
  virtual void Sleep(uint32_t milliseconds) = 0;
};

// The layer over platform/os processes and sleep.
std::unique_ptr<ClientProcessLayer> MakeSystemProcessLayer();
