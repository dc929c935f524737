// The launch program: starts the front end, carries the player into online
// play through the hub program (or straight into the client in local mode),
// follows the game and opens the web page the hub leaves behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/process.h"

// Host of the hub server, used with the ports of the game presets.
inline constexpr const char* kDefaultHubHost = "hub.vorantis.net";
inline constexpr const char* kLaunchTitle = "VRII launch";

// Exit code of the process that LaunchHelper::WaitForExit last waited for,
// -1 until one is known.
extern int32_t gLastExitCode;

struct ProcessRecord {
  platform::Process process;  // the process handle; empty when none
  int32_t processId = 0;
};

class LaunchHelper {
 public:
  LaunchHelper();

  bool ParseCommandLine(std::string_view commandLine);
  void SetPaths();
  void Run();

  [[noreturn]] static void FatalError(std::string_view message);

  bool StartProcess(ProcessRecord& record, const std::string& workingDirectory,
                    const std::string& program, const std::string& arguments);
  bool WaitForExit(ProcessRecord& record);

  // Fields, in their order.
  std::string gameCode;
  std::string hubHost;
  std::string hubPort;
  std::string webAddress;
  bool hubMode = true;
  bool multiPlayerAvailable = true;
  std::string installDirectory;
  std::string multiPlayerProgram;
  std::string multiPlayerArguments;
  std::string frontEndDirectory;
  std::string frontEndProgram;
  std::string frontEndArguments;
  bool multiPlayerOnly = false;
  bool firstRun = false;
  bool quit = false;
  ProcessRecord frontEndProcess;
  ProcessRecord multiPlayerProcess;

 private:
  void SetGame(int preset);
  bool ParseToken(std::string_view token);
  bool ParseSwitch(std::string_view name, const std::string* value);
  void FindInstallDir();
  bool FindHubProgram();
  bool RunSinglePlayer();
  bool ConsumeMpGo();
  bool RunMultiPlayer();
  bool ReadWebFile();
};

// Splits the next token off text at pos: white space is skipped, a token
// runs to the next white space, the next "/" or the end, and a run of
// slashes counts as one. Returns false when nothing is left.
bool NextCommandToken(std::string_view text, size_t& pos, std::string_view& token);

// Opens a web address in the browser; only http and https addresses.
bool OpenWebPage(std::string_view address);

// Reads the current directory; fatal when it cannot be read.
std::string GetWorkingDirectory();

int LaunchMain(std::string_view commandLine);
