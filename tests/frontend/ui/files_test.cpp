/*
 * Tests for the fatal-error exit, the lookup of data files, and MemTextFile's reading of lines and
 * characters. fatal() runs a callable while a process exit throws ProcessExit instead of ending
 * the test run, captures stderr, and returns the exit code with the text. Recording is a live
 * GameApp that counts how often the fatal path calls OnFatalError. Tests that change the working
 * directory or the drive root set both back before they end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/util/slapi.h"
#include "frontend/gfx/startup.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/mem_text_file.h"
#include "platform/os/path.h"
#include "platform/os/system.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs a fatal path in-process; returns (exit code, what was printed).
template <typename Fn>
std::pair<int, std::string> fatal(Fn&& fn) {
  // While this guard lives, an exit throws ProcessExit. code stays -1 if fn returns without
  // exiting.
  platform::ScopedExitThrows throws;
  testing::internal::CaptureStderr();
  int code = -1;
  try {
    fn();
  } catch (const platform::ProcessExit& e) {
    code = e.code;
  }
  return {code, testing::internal::GetCapturedStderr()};
}

class Recording : public GameApp {
 public:
  Recording() : GameApp("t") {}
  void OnFatalError() override { told++; }
  int told = 0;
};

TEST(FatalError, ShowsTheTextAndEndsWithCodeThree) {
  Recording app;
  app.windowed = 1;
  // FatalError formats the message, prints it after "Error: ", exits with 3, and calls
  // OnFatalError on the live app once.
  auto [code, text] = fatal([] { FatalError("Unable to log '%s' library.", "FONTS.SLB"); });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(text, "Error: Unable to log 'FONTS.SLB' library.\n");
  EXPECT_EQ(app.told, 1);

  // Long texts are cut, never overrun.
  const std::string longText(3000, 'x');
  auto [code2, text2] = fatal([&] { FatalError("%s", longText.c_str()); });
  EXPECT_EQ(code2, 3);
  // A 3000-character message comes out as "Error: " followed by 1023 characters and a newline, so
  // the formatted text is cut at 1023.
  EXPECT_EQ(text2.size(), std::string("Error: ").size() + 1023 + 1);

  // No format: the library's last error, else a fixed text, through the
  // library's own fatal path.
  ZVG_setResult(ZVG_RESULT_OK);
  auto [code3, text3] = fatal([] { FatalError(nullptr); });
  EXPECT_EQ(code3, 1);
  EXPECT_NE(text3.find("Unknown fatal error!"), std::string::npos);
  ZVG_setResult(ZVG_RESULT_INVALID_MODE);
  auto [code4, text4] = fatal([] { FatalError(nullptr); });
  EXPECT_NE(text4.find(ZVG_errorMsg(ZVG_RESULT_INVALID_MODE)), std::string::npos);
  ZVG_setResult(ZVG_RESULT_OK);
}

TEST(FindDataFile, HereFirstThenTheFixedDriveUnderTheDataRoot) {
  test_support::TempDir drive;
  test_support::TempDir here;
  const auto oldCwd = std::filesystem::current_path();
  std::filesystem::current_path(here.path());
  platform::setDriveRoot(drive.path());
  Recording app;

  drive.write("Vorantis2/FONTS.SLB", "x");
  // SetDataRoot adds a trailing backslash only when one is missing, so both spellings store the
  // same root.
  SetDataRoot("Vorantis2");
  EXPECT_EQ(app.dataRoot, "Vorantis2\\");
  SetDataRoot("Vorantis2\\");
  EXPECT_EQ(app.dataRoot, "Vorantis2\\");
  EXPECT_EQ(FindDataFile("fonts.slb"), "C:\\Vorantis2\\fonts.slb");
  here.write("fonts.slb", "y");
  EXPECT_EQ(FindDataFile("fonts.slb"), "fonts.slb");
  EXPECT_EQ(FindDataFile("missing.slb"), "");
  EXPECT_EQ(platform::driveType("C:\\"), platform::DRIVE_FIXED);
  EXPECT_EQ(platform::driveType("E:\\"), platform::DRIVE_UNKNOWN);

  std::filesystem::current_path(oldCwd);
  platform::setDriveRoot("/");
}

std::vector<std::string> lines(MemTextFile& f, int32_t maximum) {
  std::vector<std::string> out;
  // The buffer is filled with '#' and has room for maximum plus 8 bytes, at least 9. Lines are
  // collected until GetLine returns null.
  std::vector<char> buffer(size_t(std::max(maximum, 1)) + 8, '#');
  while (f.GetLine(buffer.data(), maximum)) out.emplace_back(buffer.data());
  return out;
}

TEST(MemTextFile, Lines) {
  using V = std::vector<std::string>;
  // maximum counts the terminating zero. Twenty x's and a line feed with maximum 8 read 7, 7, then
  // 6 characters plus the line feed. Maximum 2 gives one character per line, and 1 or 0 give no
  // lines at all.
  struct Case {
    std::string text;
    int32_t maximum;
    V want;
  } cases[] = {
      {"a\r\nbb\n", 80, V{"a\r\n", "bb\n"}},
      {std::string(20, 'x') + "\n", 8, V{"xxxxxxx", "xxxxxxx", "xxxxxx\n"}},
      {"\n", 80, V{"\n"}},
      {"one\ntwo", 80, V{"one\n", "two"}},        // the last line without a line feed
      {std::string("ab\0cd\n", 6), 80, V{"ab"}},  // a zero byte ends the data
      {"", 80, V{}},
      {"abc\n", 1, V{}},
      {"abc\n", 0, V{}},
      {"abc\n", 2, V{"a", "b", "c", "\n"}},
  };
  for (const Case& c : cases) {
    MemTextFile f(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
    EXPECT_EQ(lines(f, c.maximum), c.want) << c.text << " max " << c.maximum;
  }
  MemTextFile chars(reinterpret_cast<const uint8_t*>("\xffZ"), 2);
  // Bytes come back unsigned, so 0xFF is not sign-extended; past the end, GetChar returns 0.
  EXPECT_EQ(chars.GetChar(), 0xFFu);
  EXPECT_EQ(chars.GetChar(), uint32_t('Z'));
  EXPECT_EQ(chars.GetChar(), 0u);
}

TEST(MemTextFile, ReadsWholeFilesThroughTheLibraryManager) {
  test_support::TempDir dir;
  const auto oldCwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // The library manager is started and told the current directory before MemTextFile opens
  // "names.txt". That name finds the file written as "Names.TXT".
  SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
  SLAPI::LogCurrentDirectory();
  dir.write("Names.TXT", "Ada\nBo\n");
  dir.write("empty.txt", "");
  char buffer[32];
  MemTextFile names("names.txt");
  EXPECT_TRUE(names.IsOpen());
  EXPECT_STREQ(names.GetLine(buffer, sizeof buffer), "Ada\n");
  EXPECT_STREQ(names.GetLine(buffer, sizeof buffer), "Bo\n");
  EXPECT_EQ(names.GetLine(buffer, sizeof buffer), nullptr);
  EXPECT_EQ(names.LineCount(), 2);
  MemTextFile empty("empty.txt");
  EXPECT_EQ(empty.GetLine(buffer, sizeof buffer), nullptr);
  MemTextFile missing("missing.txt");
  // A missing file is not open. GetLine returns null and GetChar returns 0 rather than failing.
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.GetLine(buffer, sizeof buffer), nullptr);
  EXPECT_EQ(missing.GetChar(), 0u);
  SLAPI::Shutdown();
  std::filesystem::current_path(oldCwd);
}

}  // namespace
