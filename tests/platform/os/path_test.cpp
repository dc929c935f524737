/*
 * Tests how drive-letter and backslash paths are mapped onto the host file system. resolvePath
 * matches each existing component without regard to case and keeps the caller's spelling from the
 * first missing component on. setDriveRoot chooses where drive letters point, while baseName and
 * wildcardMatch work on names alone. Each resolve test builds its tree in a TempDir, so the real
 * case on disk is known.
 */
#include "platform/os/path.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using test_support::TempDir;

TEST(ResolvePath, MatchesEachComponentIgnoringCase) {
  TempDir dir;
  dir.write("Data/Maps/City1.SLB", "x");
  const std::string root = dir.str();
  struct Case {
    std::string in;
    std::string want;
  } cases[] = {
      {root + "/data/maps/city1.slb", root + "/Data/Maps/City1.SLB"},
      {root + "\\DATA\\MAPS\\CITY1.slb", root + "/Data/Maps/City1.SLB"},
      {root + "\\Data\\.\\Maps\\City1.SLB", root + "/Data/Maps/City1.SLB"},
      // Missing components keep the caller's case from there on.
      {root + "\\data\\NewDir\\File.TXT", root + "/Data/NewDir/File.TXT"},
      {root + "\\data\\maps\\new.cfg", root + "/Data/Maps/new.cfg"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::resolvePath(c.in).string(), c.want) << c.in;
}

TEST(ResolvePath, DriveAndRelativeForms) {
  TempDir dir;
  dir.write("Games/VR/web.dat", "x");
  // The drive root is process-wide, so it is set back to / once the drive checks are done and
  // later tests see host absolute paths.
  platform::setDriveRoot(dir.path());
  EXPECT_EQ(platform::resolvePath("c:\\games\\vr\\WEB.DAT").string(),
            dir.str() + "/Games/VR/web.dat");
  // Any drive letter maps to the same root here, so D: resolves just as C: does.
  EXPECT_EQ(platform::resolvePath("D:games/vr").string(), dir.str() + "/Games/VR");
  // A bare drive is its root; a name straight after the drive lies in it.
  EXPECT_EQ(platform::resolvePath("C:").string(), dir.str());
  EXPECT_EQ(platform::resolvePath("c:GAMES").string(), dir.str() + "/Games");
  platform::setDriveRoot("/");

  const auto cwd = std::filesystem::current_path();
  // The working directory is process-wide too; relative inputs stay relative and are matched
  // against it, and it is restored afterwards.
  std::filesystem::current_path(dir.path() / "Games");
  EXPECT_EQ(platform::resolvePath(".\\vr\\Web.dat").string(), "VR/web.dat");
  EXPECT_EQ(platform::resolvePath("vr").string(), "VR");
  // An empty path resolves to the current directory, written as a dot.
  EXPECT_EQ(platform::resolvePath("").string(), ".");
  std::filesystem::current_path(cwd);
}

TEST(BaseName, LastComponentAfterEitherSeparatorOrTheDrive) {
  const struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"C:FILE.DAT", "FILE.DAT"},
      {"c:\\games\\vr\\web.dat", "web.dat"},
      {"maps/x.dat", "x.dat"},
      {"plain.txt", "plain.txt"},
      {"C:", ""},
      {"dir\\", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::baseName(c.in), c.want) << c.in;
}

TEST(ResolvePath, PrefersExactCase) {
  TempDir dir;
  dir.write("readme", "lower");
  dir.write("README", "upper");
  // With both spellings on disk, the exact-case match wins over any case-insensitive one.
  EXPECT_EQ(platform::resolvePath(dir.str() + "/README").filename(), "README");
  EXPECT_EQ(platform::resolvePath(dir.str() + "/readme").filename(), "readme");
}

TEST(Wildcard, MatchesAsTheFileSystemDid) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.slb", "GAME.SLB", true},
      {"*.slb", "game.slbx", false},
      {"*.*", "noext", true},
      {"g?me.*", "Game.cfg", true},
      {"*", "", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"?", "", false},
      {"SAVE*.SAV", "save01.sav", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
