/*
 * Drives the launch program. It parses command-line switches into a LaunchHelper, settles program
 * paths from the working directory or the registry, and then runs a state loop. That loop starts
 * the front end, moves into multi-player through the hub program or the direct client, and may
 * open a web page. Each child is started with StartProcess and followed with WaitForExit, which
 * polls until the child ends and leaves its exit code in gLastExitCode; RunMultiPlayer reads that
 * code to decide whether to quit or to follow a game. The programs talk through files: launch.dat,
 * hubproc.dat and web.dat in the install directory, and mp.go in the current directory.
 */
#include "launch/launch_helper.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/os/file.h"
#include "platform/os/message_box.h"
#include "platform/os/path.h"
#include "platform/os/registry.h"
#include "platform/os/shell.h"
#include "platform/os/system.h"

// WaitForExit sets this back to -1 before each wait, so a process whose exit code cannot be read
// leaves it at -1.
int32_t gLastExitCode = -1;

namespace {

// The debug trace of the launch program writes nowhere.
__attribute__((format(printf, 1, 2))) void Trace(const char*, ...) {}

// States of the loop in Run. kEnd stops the loop; quit stops it from any state.
enum State { kSinglePlayer = 0, kMultiPlayer = 1, kWebBrowser = 2, kEnd = 3 };

constexpr const char* kInstallKey = "SOFTWARE\\Ostravane\\VRII32";
constexpr const char* kHubKey = "SOFTWARE\\Ostravane\\Launcher";
constexpr size_t kHubDirectoryBuffer = 260;
// 250 attempts with 40 ms between them give the hub about 10 seconds to write hubproc.dat.
constexpr int kHubProcAttempts = 250;
constexpr uint32_t kHubProcRetryMs = 40;
constexpr uint32_t kExitPollMs = 100;
// Exit codes: 1 from the hub ends the launcher, 2 from the hub means no game was started, and 9
// from a followed game ends the launcher.
constexpr int kQuitHubCode = 1;
constexpr int kNoGameHubCode = 2;
constexpr int kQuitGameCode = 9;

bool IsFileReadable(const std::string& name) {
  return platform::File::open(name, "rb").isOpen();
}

// Decimal text to a number as the C runtime reads it (leading white space,
// optional sign, digits up to the first non-digit), saturating at the
// limits of an int.
int32_t DecimalValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // Only one sign is taken, so "+-5" gives 0, because '-' is then not a digit.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping at INT32_MAX + 1 keeps the sum small while still letting "-2147483648" come out as
    // INT32_MIN. For example, "99999999999" stops at 2147483648, and the check after the sign
    // lowers it to 2147483647.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         platform::equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool NextCommandToken(std::string_view text, size_t& pos, std::string_view& token) {
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  if (pos >= text.size()) return false;
  size_t start = pos;
  // A leading run of slashes gives one slash that stays in the token, so "//mp" gives "/mp".
  // Because a token also stops at the next slash, "/mp/local" splits into "/mp" and "/local".
  if (text[pos] == '/') {
    while (pos + 1 < text.size() && text[pos + 1] == '/') ++pos;
    start = pos++;
  }
  while (pos < text.size() && text[pos] != '/' &&
         !std::isspace(static_cast<unsigned char>(text[pos])))
    ++pos;
  token = text.substr(start, pos - start);
  return true;
}

std::string GetWorkingDirectory() {
  // The buffer the program reads the directory into holds 1024 characters.
  auto dir = platform::currentDirectory();
  if (!dir || dir->size() >= 1024)
    LaunchHelper::FatalError("Failed to get current working directory");
  Trace("Working Directory: %s\n", dir->c_str());
  return *dir;
}

bool OpenWebPage(std::string_view address) {
  // web.dat is written by another program: it may name a web page, never a
  // local file or a program to run.
  if (!StartsWithIgnoreCase(address, "http://") && !StartsWithIgnoreCase(address, "https://"))
    return false;
  return platform::openWebAddress(address);
}

LaunchHelper::LaunchHelper() {
  // Preset 1 is the default, the same one that /prod selects.
  SetGame(1);
}

void LaunchHelper::SetGame(int preset) {
  static constexpr struct {
    const char* code;
    const char* port;
  } kPresets[] = {{"VRIIDEV", "21132"}, {"VRII", "21130"}, {"VRIIDEMO", "21131"}};
  // Each preset also resets hubHost and hubPort, so a /server switch given before /dev, /prod or
  // /demo is overwritten by it.
  gameCode = kPresets[preset].code;
  hubPort = kPresets[preset].port;
  hubHost = kDefaultHubHost;
}

void LaunchHelper::FatalError(std::string_view message) {
  const std::string text = "Fatal Error: " + std::string(message);
  const std::string caption = std::string(kLaunchTitle) + ": Fatal Error";
  platform::messageBox(text, caption, platform::MessageBoxButtons::Ok,
                       platform::MessageBoxIcon::Error);
  // Never returns: the process ends with code 1 once the box is closed.
  platform::exitProcess(1);
}

bool LaunchHelper::ParseCommandLine(std::string_view commandLine) {
  // Tokens are views into this copy, so ParseToken copies any value it keeps.
  const std::string copy(commandLine);
  // Every token is parsed even after one fails, and a single failure fails the whole line;
  // LaunchMain treats that as fatal.
  bool ok = true;
  size_t pos = 0;
  std::string_view token;
  while (NextCommandToken(copy, pos, token)) {
    if (!ParseToken(token)) ok = false;
  }
  return ok;
}

bool LaunchHelper::ParseToken(std::string_view token) {
  if (token.empty() || token[0] != '/') return false;
  const size_t eq = token.find('=');
  // Without '=' the switch gets a null value; otherwise the token splits at its first '='. A
  // switch that takes no value ignores one, so "/mp=1" still counts as /mp.
  if (eq == std::string_view::npos) return ParseSwitch(token, nullptr);
  const std::string value(token.substr(eq + 1));
  return ParseSwitch(token.substr(0, eq), &value);
}

bool LaunchHelper::ParseSwitch(std::string_view name, const std::string* value) {
  using platform::equalsIgnoreCase;
  if (equalsIgnoreCase(name, "/mp")) {
    multiPlayerOnly = true;
  } else if (equalsIgnoreCase(name, "/dev")) {
    SetGame(0);
  } else if (equalsIgnoreCase(name, "/prod")) {
    SetGame(1);
  } else if (equalsIgnoreCase(name, "/demo")) {
    SetGame(2);
  } else if (equalsIgnoreCase(name, "/local")) {
    hubMode = false;
  } else if (equalsIgnoreCase(name, "/server")) {
    if (!value) return false;
    // The split is at the first colon, so "a:b:c" gives host "a" and port "b:c". A value with no
    // colon is accepted but changes nothing.
    const size_t colon = value->find(':');
    if (colon != std::string::npos) {
      hubHost = value->substr(0, colon);
      hubPort = value->substr(colon + 1);
    }
  } else {
    return false;
  }
  return true;
}

void LaunchHelper::SetPaths() {
  const std::string cwd = GetWorkingDirectory();
  // In hub mode a missing hub program only marks multi-player unavailable; RunMultiPlayer then
  // fails and Run reports it as fatal. Any old hubproc.dat is removed so the game id read later
  // comes from this run.
  if (hubMode) {
    FindInstallDir();
    if (!FindHubProgram()) multiPlayerAvailable = false;
    platform::deleteFile(installDirectory + "\\hubproc.dat");
  } else {
    installDirectory = cwd;
    multiPlayerProgram = cwd + "\\direct.fun";
  }
  // An old web.dat is removed, so only a page written during this run is opened.
  platform::deleteFile(installDirectory + "\\web.dat");
  frontEndDirectory = cwd;
  frontEndProgram = cwd + "\\frontend.fun";
  frontEndArguments.clear();
  // The first front-end start runs without /NI; RunSinglePlayer adds it for later starts.
  firstRun = true;
}

void LaunchHelper::FindInstallDir() {
  auto key = platform::RegistryKey::open(platform::RegistryRoot::LocalMachine, kInstallKey);
  platform::RegistryValue value;
  if (!key || key->query("Directory", &value, key->maxValueDataSize()) !=
                  platform::RegistryResult::Success) {
    // With no registry entry, the working directory serves as the install directory.
    installDirectory = GetWorkingDirectory();
    return;
  }
  const auto& data = value.data;
  // A value ending in 0 is read up to its first 0 byte; otherwise every byte is taken as it is.
  if (!data.empty() && data.back() == 0) {
    installDirectory.assign(reinterpret_cast<const char*>(data.data()));
  } else {
    installDirectory.assign(data.begin(), data.end());
  }
}

bool LaunchHelper::FindHubProgram() {
  auto key = platform::RegistryKey::open(platform::RegistryRoot::LocalMachine, kHubKey);
  platform::RegistryValue value;
  // Only a string value that fits in kHubDirectoryBuffer (260) bytes names the hub's folder;
  // anything else means there is no hub program.
  if (!key ||
      key->query("Directory", &value, kHubDirectoryBuffer) != platform::RegistryResult::Success ||
      value.type != platform::kRegSz)
    return false;
  // The value is read as a C string: it ends at its first 0 byte.
  value.data.push_back(0);
  multiPlayerProgram =
      std::string(reinterpret_cast<const char*>(value.data.data())) + "\\launcher.exe";
  return true;
}

bool LaunchHelper::StartProcess(ProcessRecord& record, const std::string& workingDirectory,
                                const std::string& program, const std::string& arguments) {
  // A program whose attributes cannot be read is not started, and the record's old handle is
  // closed.
  if (!platform::fileAttributes(program)) {
    record.process.close();
    return false;
  }
  // The program path is quoted so a path with spaces stays one argument; the arguments follow as
  // given.
  const std::string commandLine = "\"" + program + "\" " + arguments;
  Trace("CmdLine : %s\n", commandLine.c_str());
  record.process = platform::Process::start(commandLine, workingDirectory);
  if (!record.process.valid()) return false;
  record.processId = record.process.pid();
  return true;
}

bool LaunchHelper::WaitForExit(ProcessRecord& record) {
  // Polls every 100 ms while the process reports kStillActive. A failed exit-code query closes the
  // handle and leaves -1. The result is always true.
  gLastExitCode = -1;
  while (record.process.valid()) {
    const auto code = record.process.exitCode();
    if (!code) {
      record.process.close();
      break;
    }
    if (*code == platform::kStillActive) {
      platform::sleepMs(kExitPollMs);
      continue;
    }
    gLastExitCode = static_cast<int32_t>(*code);
    record.process.close();
  }
  Trace("Last Exit Code = %d\n", gLastExitCode);
  return true;
}

void LaunchHelper::Run() {
  // With no readable front end, only the multi-player side runs.
  if (!IsFileReadable(frontEndProgram)) multiPlayerOnly = true;
  int state = multiPlayerOnly ? kMultiPlayer : kSinglePlayer;
  while (!quit && state != kEnd) {
    switch (state) {
      case kSinglePlayer:
        if (!RunSinglePlayer()) FatalError("Fatal Error in Single Player module");
        // The front end asks for online play by leaving mp.go; a successful delete both consumes
        // that request and signals it.
        state = ConsumeMpGo() ? kMultiPlayer : kEnd;
        break;
      case kMultiPlayer:
        if (!RunMultiPlayer()) FatalError("Fatal Error in multi-player module");
        // A web.dat left by the multi-player side leads to the browser and then the end; otherwise
        // control returns to the front end unless it is multi-player only.
        if (ReadWebFile())
          state = kWebBrowser;
        else
          state = multiPlayerOnly ? kEnd : kSinglePlayer;
        break;
      case kWebBrowser:
        if (!OpenWebPage(webAddress))
          FatalError("Unable to launch web browser.  Please open " + webAddress + " manually.");
        state = kEnd;
        break;
      default:
        FatalError("Unknown state");
    }
  }
}

bool LaunchHelper::RunSinglePlayer() {
  const bool started =
      StartProcess(frontEndProcess, frontEndDirectory, frontEndProgram, frontEndArguments);
  if (started) WaitForExit(frontEndProcess);
  // firstRun is cleared whether or not the start worked, so every later start gets "/NI" prepended
  // once.
  if (firstRun) {
    frontEndArguments = "/NI" + frontEndArguments;
    firstRun = false;
  }
  return started;
}

bool LaunchHelper::ConsumeMpGo() {
  Trace("MpFile in Post-Launch: %s\n", "mp.go");
  return platform::deleteFile("mp.go");
}

bool LaunchHelper::RunMultiPlayer() {
  if (!multiPlayerAvailable) return false;
  if (hubMode) {
    const std::string launchDat = installDirectory + "\\launch.dat";
    // Written whole or not at all, with the line ends of a text-mode file:
    // the hub program reads it.
    const std::string text = "UPPORT=5535\r\n"
                             "GAME=" + gameCode + "\r\n"
                             "FULLGAMENAME=Vorantis II\r\n"
                             "GAMEFILE=DIRECT.FUN\r\n"
                             "GAMEHOST=" + hubHost + "\r\n"
                             "GAMEPORT=" + hubPort + "\r\n"
                             "GAMEPARAM=/W\r\n";
    // errno is cleared so a failed write that sets no errno reports EIO's text rather than an
    // older error.
    errno = 0;
    if (!platform::writeFileAtomic(launchDat, text))
      FatalError(launchDat + ":" + std::strerror(errno ? errno : EIO));
    // The hub program's whole argument is the path of launch.dat.
    multiPlayerArguments = launchDat;

    const std::string hubProc = installDirectory + "\\hubproc.dat";
    if (!platform::writeFileAtomic(hubProc, std::string_view()))
      FatalError("Unable to write data file " + hubProc);
  } else {
    // The direct client gets host and port as switches, e.g. "/host=h /port=5".
    multiPlayerArguments = "/host=" + hubHost + " /port=" + hubPort;
  }

  if (!StartProcess(multiPlayerProcess, installDirectory, multiPlayerProgram, multiPlayerArguments))
    return false;
  WaitForExit(multiPlayerProcess);
  // In local mode the client's exit code is not looked at.
  if (!hubMode) return true;

  if (gLastExitCode == kQuitHubCode) {
    quit = true;
    return true;
  }
  if (gLastExitCode == kNoGameHubCode) return true;

  // The hub started a game and writes its process id into hubproc.dat.
  FindInstallDir();
  const std::string hubProc = installDirectory + "\\hubproc.dat";
  char line[256] = {};
  platform::File in;
  bool found = false;
  bool openedLast = false;
  for (int attempt = 0; attempt < kHubProcAttempts; ++attempt) {
    line[0] = '\0';
    in = platform::File::open(hubProc, "r");
    openedLast = in.isOpen();
    // Only a line ending in '\n' counts as written in full; a partial line is retried after a
    // sleep.
    if (in && in.gets(line, sizeof line) && std::strchr(line, '\n')) {
      found = true;
      break;
    }
    in.close();
    platform::sleepMs(kHubProcRetryMs);
  }
  // Without a complete line, what the last attempt read stands; when even
  // that attempt could not open the file, no game is known. An empty line
  // gives id 0, which opens no process: the game counts as already ended.
  if (!found && !openedLast) return false;
  in.close();
  platform::deleteFile(hubProc);

  // Reads the leading number of the line, e.g. "1234\n" gives 1234.
  const int32_t gameId = DecimalValue(line);
  ProcessRecord game;
  // Up to ten attempts to open the game, sleeping 90 ms down to 0 after each failure, 450 ms in
  // all.
  static constexpr uint32_t kOpenRetrySleeps[] = {90, 80, 70, 60, 50, 40, 30, 20, 10, 0};
  for (uint32_t sleep : kOpenRetrySleeps) {
    game.process = platform::Process::open(gameId);
    if (game.process.valid()) break;
    platform::sleepMs(sleep);
  }
  if (game.process.valid()) {
    game.processId = gameId;
    WaitForExit(game);
    // Following the game ends the launcher only on exit code 9; otherwise Run goes on to web.dat
    // or the front end.
    if (gLastExitCode == kQuitGameCode) quit = true;
    game.process.close();
  }
  return true;
}

bool LaunchHelper::ReadWebFile() {
  const std::string webDat = installDirectory + "\\web.dat";
  platform::File in = platform::File::open(webDat, "r");
  if (!in) return false;
  webAddress.clear();
  char piece[256];
  size_t n;
  while ((n = in.read(piece, 255)) > 0) webAddress.append(piece, n);
  in.close();
  // The file is deleted once read, so each page it names is opened once.
  platform::deleteFile(webDat);
  // The address is the first line; a 0 byte ends it as it ended the text.
  const size_t end = webAddress.find_first_of(std::string_view("\r\n\0", 3));
  if (end != std::string::npos) webAddress.resize(end);
  return true;
}

int LaunchMain(std::string_view commandLine) {
  // The hub program leaves the game running when it exits; adopting it lets
  // us wait for it and learn its exit code.
  platform::becomeChildSubreaper();
  LaunchHelper helper;
  // A bad command line is fatal before any path is set or file is touched.
  if (!helper.ParseCommandLine(commandLine)) LaunchHelper::FatalError("invalid command line");
  helper.SetPaths();
  helper.Run();
  return 0;
}
