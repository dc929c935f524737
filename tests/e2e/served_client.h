// A network run: the test server on the script in the folder's server.txt
// and, once it listens, `direct` logging on to it as "alpha".
#pragma once

#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"

namespace e2e {

struct ServedRun {
  test_support::RunResult client, server;
};

// Both programs' results once both have ended; the server's lines are in
// server.log. Each caller takes its own portOffset, so that runs at once
// never share a port.
inline ServedRun serveDirect(const test_support::TempDir& dir, int portOffset,
                             const std::vector<std::string>& clientEnv) {
  ServedRun run;
  const std::string port = std::to_string(20000 + (getpid() * 2 + portOffset) % 30000);
  const std::string server = (test_support::binDir() / "testserver").string() + " --port " + port +
                             " --quiet 8 --script server.txt > server.log 2>&1";
  std::atomic<bool> served = false;
  std::thread serving([&] {
    run.server = test_support::runProgram("/bin/sh", {"-c", server}, dir.path(), {});
    served = true;
  });
  // The client starts once the server listens (or has given up).
  test_support::pollUntil(
      [&] {
        return served ||
               test_support::readText(dir / "server.log").find("serving on") != std::string::npos;
      },
      120000);
  run.client = test_support::runProgram(test_support::binDir() / "direct",
                                        {"host", "127.0.0.1", "port", port, "key", "alpha"},
                                        dir.path(), clientEnv);
  serving.join();
  return run;
}

}  // namespace e2e
