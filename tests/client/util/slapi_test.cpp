/*
 * Tests SLAPI, which finds files by name in logged directories and SLB libraries. Init sets the
 * number of library slots and directory slots; the fixture calls Init(4, 2) and shuts down after
 * each test. LogLib returns the slot it took and LogDirectory the number of files it indexed, and
 * each returns -1 and sets LastError on failure. FOPEN, FLOAD and the First/Next/Last/Previous
 * listing then search whatever is logged. The tests build libraries with slb_writer.
 */
#include "client/util/slapi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "client/util/debug_log.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"
#include "tools/slb/slb_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using test_support::TempDir;

Bytes bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

std::string readAll(SLAPI::SlFile& f, int32_t size) {
  std::string out(static_cast<size_t>(size), '\0');
  // read may return fewer bytes than asked, so the string is cut to what arrived.
  out.resize(f.read(out.data(), out.size()));
  return out;
}

// What FOPEN finds for a name, or "" when nothing.
std::string contents(std::string_view name, bool librariesOnly = false) {
  int32_t size = -1;
  SLAPI::SlFilePtr f = SLAPI::FOPEN(name, &size, librariesOnly);
  if (!f) return "";
  std::string out = readAll(*f, size);
  SLAPI::FCLOSE(f);
  return out;
}

void writeFile(const std::filesystem::path& path, const Bytes& data) {
  ASSERT_TRUE(platform::writeFileAtomic(path.string(), data));
}

class SlapiTest : public ::testing::Test {
 protected:
  // Later Init calls within a test start over with their own slot counts, as the error-code loop
  // relies on.
  void SetUp() override { ASSERT_TRUE(SLAPI::Init(4, 2)); }
  void TearDown() override { SLAPI::Shutdown(); }
  std::string lib(const std::string& name, std::vector<slb_writer::Member> members) {
    const std::string path = (dir / name).string();
    EXPECT_TRUE(slb_writer::writeLibrary(path, std::move(members)));
    return path;
  }
  TempDir dir;
  TempDir loose;
};

TEST_F(SlapiTest, LookupPrecedence) {
  writeFile(loose / "Shared.TXT", bytes("loose"));
  writeFile(loose / "onlyloose.txt", bytes("just loose"));
  const std::string first = lib("first.slb", {{"shared.txt", bytes("first")},
                                              {"Dup.Dat", bytes("first dup")},
                                              {"Only1.dat", bytes("one")},
                                              {"maps\\x.dat", bytes("map x")}});
  const std::string second = lib("second.slb", {{"SHARED.TXT", bytes("second")},
                                                {"dup.dat", bytes("second dup")},
                                                {"sounds/boom.wav", bytes("boom")}});
  // LogDirectory returns the two files it indexed, and the libraries take slots 0 and 1 in the
  // order they are logged.
  ASSERT_EQ(SLAPI::LogDirectory(loose.str()), 2);
  ASSERT_EQ(SLAPI::LogLib(first), 0);
  ASSERT_EQ(SLAPI::LogLib(second), 1);

  struct Case {
    const char* name;
    bool librariesOnly;
    const char* expected;
  } cases[] = {
      {"shared.txt", false, "loose"},   // a loose file comes before any library
      {"SHARED.txt", false, "loose"},   // in any case
      {"shared.txt", true, "first"},    // libraries only ignores loose files
      {"DUP.DAT", false, "first dup"},  // the first library logged wins
      {"only1.DAT", true, "one"},      {"OnlyLoose.txt", false, "just loose"},
      {"maps/x.dat", false, "map x"},  // "/" and "\" are one separator
      {"MAPS\\X.DAT", true, "map x"},  {"Sounds\\Boom.WAV", false, "boom"},
      {"onlyloose.txt", true, ""},     {"missing.txt", false, ""},
  };
  // The last case, missing.txt, leaves kErrNotFound as the last error, which is checked next.
  for (const Case& c : cases) EXPECT_EQ(contents(c.name, c.librariesOnly), c.expected) << c.name;
  EXPECT_EQ(SLAPI::LastError(), SLAPI::kErrNotFound);
  EXPECT_TRUE(SLAPI::CheckDuplicates());

  // Unlogging the first library uncovers the second's copy.
  ASSERT_TRUE(SLAPI::UnlogLib(0));
  EXPECT_EQ(contents("dup.dat"), "second dup");
  // Only copies in two libraries count as duplicates. The second library's SHARED.TXT still
  // matches a loose file, yet the result is now false.
  EXPECT_FALSE(SLAPI::CheckDuplicates());
}

TEST_F(SlapiTest, OpenGivesSizeAndLibraryOffsets) {
  const std::string path = lib("a.slb", {{"alpha.bin", bytes("AAAA")}, {"beta.bin", bytes("BB")}});
  ASSERT_EQ(SLAPI::LogLib(path), 0);
  int32_t size = 0;
  SLAPI::SlFilePtr beta = SLAPI::FOPEN("beta.bin", &size);
  ASSERT_TRUE(beta);
  EXPECT_EQ(size, 2);
  // A member starts at its offset within the library file.
  const int64_t start = beta->tell();
  // A 12-byte header and two 29-byte directory entries come first, so beta's data starts past byte
  // 70; tell gives that position in the library file.
  EXPECT_GT(start, 12 + 2 * 29);
  auto image = platform::readWholeFile(path);
  ASSERT_TRUE(image);
  EXPECT_EQ((*image)[static_cast<size_t>(start)], 'B');

  int32_t loaded = 0;
  // FLOAD matches names in any case and adds a zero byte after the data. An unknown name gives
  // null with kErrNotFound.
  auto buffer = SLAPI::FLOAD("ALPHA.BIN", &loaded);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(loaded, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), 4), "AAAA");
  EXPECT_EQ(buffer[4], 0);
  EXPECT_FALSE(SLAPI::FLOAD("gamma.bin", &loaded));
  EXPECT_EQ(SLAPI::LastError(), SLAPI::kErrNotFound);
}

TEST_F(SlapiTest, DirectoryIndexHoldsTheNamesOnDisk) {
  writeFile(loose / "MiXeD.Cfg", bytes("mixed"));
  std::filesystem::create_directory(loose / "subdir");
  writeFile(loose / ".hidden", bytes("h"));
  ASSERT_EQ(SLAPI::LogDirectory(loose.str()), 1);  // no directories, no dot files
  SLAPI::Position p;
  ASSERT_TRUE(SLAPI::First(&p));
  // The index keeps each name's case as it is on disk, while lookups ignore case.
  EXPECT_EQ(SLAPI::NameAt(p), "MiXeD.Cfg");
  EXPECT_EQ(contents("mixed.cfg"), "mixed");
  // The index is a snapshot: files that appear later are not seen.
  writeFile(loose / "later.txt", bytes("later"));
  EXPECT_EQ(contents("later.txt"), "");
}

TEST_F(SlapiTest, ErrorCodes) {
  const std::string good = lib("good.slb", {{"x", bytes("x")}});
  // A file that starts with SLB1 is refused as not being a library.
  writeFile(dir / "bad.slb", bytes("SLB1\0\0\0\0\0\0\0\0"));
  TempDir empty;
  struct Case {
    const char* label;
    std::function<bool()> call;
    int32_t code;
  } cases[] = {
      {"missing library", [] { return SLAPI::LogLib("/nonexistent/lib.slb") >= 0; },
       SLAPI::kErrCannotOpen},
      {"not SLB2", [&] { return SLAPI::LogLib((dir / "bad.slb").string()) >= 0; },
       SLAPI::kErrNotLibrary},
      {"bad library slot", [] { return SLAPI::UnlogLib(4); }, SLAPI::kErrBadSlot},
      {"negative library slot", [] { return SLAPI::UnlogLib(-1); }, SLAPI::kErrBadSlot},
      {"bad directory slot", [] { return SLAPI::UnlogDirectory(2); }, SLAPI::kErrBadSlot},
      {"empty directory", [&] { return SLAPI::LogDirectory(empty.str()) >= 0; },
       SLAPI::kErrDirectoryEmpty},
      {"missing directory", [] { return SLAPI::LogDirectory("/nonexistent/dir") >= 0; },
       SLAPI::kErrDirectoryEmpty},
      {"file not found", [] { return SLAPI::FOPEN("nothing", nullptr) != nullptr; },
       SLAPI::kErrNotFound},
      {"no memory at init", [] { return SLAPI::Init(-1, 0); }, SLAPI::kErrInitNoMemory},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh Init and a cleared error, so the code checked is the one this
    // call set.
    ASSERT_TRUE(SLAPI::Init(4, 2));
    SLAPI::SetLastError(0);
    EXPECT_FALSE(c.call()) << c.label;
    EXPECT_EQ(SLAPI::LastError(), c.code) << c.label;
  }

  // Logged twice: refused (in any case) and the first logging stays.
  ASSERT_TRUE(SLAPI::Init(2, 1));
  ASSERT_EQ(SLAPI::LogLib(good), 0);
  std::string upper = good;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(SLAPI::LogLib(upper), -1);
  EXPECT_EQ(SLAPI::LastError(), SLAPI::kErrLibraryLogged);
  EXPECT_EQ(contents("X"), "x");
  const std::string other = lib("other.slb", {{"y", bytes("y")}});
  const std::string third = lib("third.slb", {{"z", bytes("z")}});
  EXPECT_EQ(SLAPI::LogLib(other), 1);
  // Init(2, 1) leaves two library slots, so the third library finds none free.
  EXPECT_EQ(SLAPI::LogLib(third), -1);
  EXPECT_EQ(SLAPI::LastError(), SLAPI::kErrNoLibrarySlot);

  writeFile(loose / "f", bytes("f"));
  ASSERT_EQ(SLAPI::LogDirectory(loose.str()), 1);
  EXPECT_EQ(SLAPI::LogDirectory(loose.str()), -1);
  EXPECT_EQ(SLAPI::LastError(), SLAPI::kErrDirectoryLogged);
  // There is one directory slot, so a second, different directory is refused with
  // kErrNoDirectorySlot.
  EXPECT_EQ(SLAPI::LogDirectory(dir.str()), -1);
  EXPECT_EQ(SLAPI::LastError(), SLAPI::kErrNoDirectorySlot);

  // Success leaves the last error alone.
  EXPECT_EQ(contents("f"), "f");
  EXPECT_EQ(SLAPI::LastError(), SLAPI::kErrNoDirectorySlot);
}

TEST_F(SlapiTest, CurrentDirectoryThatIsGoneFails) {
  const auto home = std::filesystem::current_path();
  {
    // The directory is removed when gone goes out of scope, leaving the process in a directory
    // that no longer exists.
    TempDir gone;
    ASSERT_EQ(::chdir(gone.str().c_str()), 0);
  }
  EXPECT_EQ(SLAPI::LogCurrentDirectory(), -1);
  EXPECT_EQ(SLAPI::LastError(), SLAPI::kErrNoCurrentDirectory);
  std::filesystem::current_path(home);

  writeFile(loose / "here.txt", bytes("here"));
  std::filesystem::current_path(loose.path());
  // The count is one file, and the index still serves lookups after the directory changes back.
  EXPECT_EQ(SLAPI::LogCurrentDirectory(), 1);
  std::filesystem::current_path(home);
  EXPECT_EQ(contents("HERE.TXT"), "here");
}

TEST_F(SlapiTest, UnlogEverySlotAndAll) {
  const std::string a = lib("a.slb", {{"a", bytes("a")}});
  const std::string b = lib("b.slb", {{"b", bytes("b")}});
  const std::string c = lib("c.slb", {{"c", bytes("c")}});
  ASSERT_EQ(SLAPI::LogLib(a), 0);
  ASSERT_EQ(SLAPI::LogLib(b), 1);
  ASSERT_EQ(SLAPI::LogLib(c), 2);
  // Unlogging slot 1 hides b's member; a second unlog fails because the slot is already empty.
  ASSERT_TRUE(SLAPI::UnlogLib(1));
  EXPECT_EQ(contents("b"), "");
  EXPECT_FALSE(SLAPI::UnlogLib(1));
  // The freed slot is taken first.
  EXPECT_EQ(SLAPI::LogLib(b), 1);
  // UnlogAll frees every slot, so the next library takes slot 0.
  SLAPI::UnlogAll();
  for (const char* name : {"a", "b", "c"}) EXPECT_EQ(contents(name), "");
  EXPECT_EQ(SLAPI::LogLib(c), 0);
}

TEST_F(SlapiTest, ListingStepsBothWays) {
  writeFile(loose / "L1", bytes("1"));
  ASSERT_EQ(SLAPI::LogDirectory(loose.str()), 1);
  ASSERT_EQ(
      SLAPI::LogLib(lib("x.slb", {{"beta.txt", bytes("b")}, {"alphabetical.text", bytes("a")}})),
      0);
  std::vector<std::string> forward;
  SLAPI::Position p;
  // The listing goes through directories first and then libraries in slot order. Within a library,
  // names come in name order rather than the order given to the writer.
  for (bool ok = SLAPI::First(&p); ok; ok = SLAPI::Next(&p)) forward.push_back(SLAPI::NameAt(p));
  EXPECT_EQ(forward, (std::vector<std::string>{"L1", "alphabetical.text", "beta.txt"}));
  std::vector<std::string> backward;
  for (bool ok = SLAPI::Last(&p); ok; ok = SLAPI::Previous(&p))
    backward.push_back(SLAPI::NameAt(p));
  EXPECT_EQ(backward, (std::vector<std::string>{"beta.txt", "alphabetical.text", "L1"}));
  ASSERT_TRUE(SLAPI::First(&p));
  ASSERT_TRUE(SLAPI::Next(&p));
  // With the second argument true, NameAt gives an upper-case short form: eight characters of stem
  // and three of extension.
  EXPECT_EQ(SLAPI::NameAt(p, true), "ALPHABET.TEX");
  // MatchPattern ignores case; * matches any run of characters and ? matches one.
  EXPECT_TRUE(SLAPI::MatchPattern("Alphabetical.Text", "alpha*.t?xt"));
  EXPECT_FALSE(SLAPI::MatchPattern("beta.txt", "alpha*"));
}

// The writer refuses names the manager could not tell apart, so no member
// of a library shadows another.
TEST_F(SlapiTest, WriterRefusesNamesTheManagerCannotTellApart) {
  for (auto [a, b] : {std::pair{"maps/x.dat", "MAPS\\X.DAT"}, std::pair{"a.dat", "A.Dat"}}) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(slb_writer::buildLibrary({{a, bytes("1")}, {b, bytes("2")}}).empty());
  }
  EXPECT_FALSE(
      slb_writer::buildLibrary({{"maps/x.dat", bytes("1")}, {"maps/y.dat", bytes("2")}}).empty());
  // CompareNames orders names as if case and separator did not matter, so "a/b" sorts before
  // "A\C".
  EXPECT_LT(SLAPI::CompareNames("a/b", "A\\C"), 0);
  EXPECT_EQ(SLAPI::CompareNames("Dir/File", "dir\\file"), 0);
}

// Library images with one field broken each; every one fails with its code
// and leaves no slot behind.
TEST_F(SlapiTest, MalformedLibrariesFailCleanly) {
  const Bytes good =
      slb_writer::buildLibrary({{"first.dat", bytes("12345")}, {"second.dat", bytes("678")}});
  auto patch32 = [](Bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  // The image is a 12-byte header, one 29-byte entry per member, then the block of long names.
  // Each case patches one 32-bit little-endian field at these offsets.
  const size_t e0 = 12, e1 = 12 + 29;
  const uint32_t namesStart = 12 + 2 * 29;
  struct Case {
    const char* label;
    Bytes image;
    int32_t code;
  } cases[] = {
      {"empty file", {}, SLAPI::kErrNotLibrary},
      {"header cut after the magic", Bytes(good.begin(), good.begin() + 6), SLAPI::kErrRead},
      {"count past the file", patch32(good, 4, 1000), SLAPI::kErrRead},
      {"count that would overflow", patch32(good, 4, 0xFFFFFFFF), SLAPI::kErrRead},
      {"directory cut short", Bytes(good.begin(), good.begin() + 40), SLAPI::kErrRead},
      {"long name before the block", patch32(good, e1, 3), SLAPI::kErrNotLibrary},
      {"long name past the block", patch32(good, e1, 5000), SLAPI::kErrNotLibrary},
      {"block inside the directory", patch32(good, e0, 20), SLAPI::kErrNotLibrary},
      {"block ends before it starts", patch32(good, e0 + 17, namesStart - 1),
       SLAPI::kErrNotLibrary},
      {"block past the file", patch32(good, e0 + 17, 100000), SLAPI::kErrNotLibrary},
      {"data past the file", patch32(good, e1 + 21, 4), SLAPI::kErrNotLibrary},
      {"offset and size wrap", patch32(patch32(good, e1 + 17, 0xFFFFFFF0), e1 + 21, 0x20),
       SLAPI::kErrNotLibrary},
  };
  Bytes noShortEnd = good;
  // The 13 bytes from offset 4 of the first entry hold its short name; filling them with 'A'
  // removes the terminator.
  for (size_t i = 0; i < 13; ++i) noShortEnd[e0 + 4 + i] = 'A';
  Bytes noNameEnd = good;
  // The last long name loses its terminator: the block ends inside it.
  noNameEnd[namesStart + 10 + 10] = 'x';
  for (const auto& [label, image] : {std::pair{"short name without terminator", noShortEnd},
                                     std::pair{"long name without terminator", noNameEnd}}) {
    SCOPED_TRACE(label);
    writeFile(dir / "broken.slb", image);
    EXPECT_EQ(SLAPI::LogLib((dir / "broken.slb").string()), -1);
    EXPECT_EQ(SLAPI::LastError(), SLAPI::kErrNotLibrary);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(dir / "broken.slb", c.image);
    EXPECT_EQ(SLAPI::LogLib((dir / "broken.slb").string()), -1);
    EXPECT_EQ(SLAPI::LastError(), c.code);
  }
  // No failed library kept a slot, so the listing is empty and the intact image then takes slot 0.
  SLAPI::Position p;
  EXPECT_FALSE(SLAPI::First(&p));
  writeFile(dir / "fine.slb", good);
  EXPECT_EQ(SLAPI::LogLib((dir / "fine.slb").string()), 0);
  EXPECT_EQ(contents("second.dat"), "678");
}

// Both builds keep one position per open file.
TEST_F(SlapiTest, MembersOpenAtOnceKeepTheirOwnPositions) {
  for (SLAPI::Variant variant : {SLAPI::Variant::Client, SLAPI::Variant::FrontEnd}) {
    // Each pass picks the Client or FrontEnd build and starts over with two library slots and one
    // directory slot.
    ASSERT_TRUE(SLAPI::Init(2, 1, variant));
    ASSERT_EQ(SLAPI::LogLib(lib("two.slb", {{"one", bytes("abcdef")}, {"two", bytes("UVWXYZ")}})),
              0);
    int32_t s1 = 0, s2 = 0;
    SLAPI::SlFilePtr one = SLAPI::FOPEN("one", &s1);
    SLAPI::SlFilePtr two = SLAPI::FOPEN("two", &s2);
    ASSERT_TRUE(one && two);
    char buf[3] = {};
    std::string got;
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(one->read(buf, 2), 2u);
      got.append(buf, 2);
      ASSERT_EQ(two->read(buf, 2), 2u);
      got.append(buf, 2);
    }
    EXPECT_EQ(got, "abUVcdWXefYZ");
    // Three two-byte reads moved the position by six, so this is the member's start. seek takes
    // the same library-file positions that tell gives.
    const int64_t start = two->tell() - 6;
    ASSERT_TRUE(two->seek(start + 1, SEEK_SET));
    ASSERT_EQ(two->read(buf, 1), 1u);
    EXPECT_EQ(buf[0], 'V');
    SLAPI::FCLOSE(one);
    // Closing one leaves the shared library handle working for the other.
    ASSERT_EQ(two->read(buf, 1), 1u);
    EXPECT_EQ(buf[0], 'W');
  }
}

TEST_F(SlapiTest, FrontEndVariant) {
  // This second Init replaces the fixture's, giving three library slots and one directory slot in
  // the FrontEnd build.
  ASSERT_TRUE(SLAPI::Init(3, 1, SLAPI::Variant::FrontEnd));
  std::filesystem::create_directory(loose / "Sub");
  writeFile(loose / "Sub" / "Deep.TXT", bytes("deep"));
  writeFile(loose / "top.txt", bytes("top"));
  ASSERT_GT(SLAPI::LogDirectory(loose.str()), 0);
  ASSERT_EQ(SLAPI::LogLib(lib("m.slb", {{"top.txt", bytes("member")}, {"inlib", bytes("in")}})), 0);
  // Names with a separator are disk paths, resolved without regard to case.
  EXPECT_EQ(contents(loose.str() + "\\SUB\\deep.txt"), "deep");
  EXPECT_EQ(contents(loose.str() + "/sub/DEEP.TXT"), "deep");
  // With a separator the name is taken as a disk path, here relative to the current directory,
  // where no sub exists, so the logged directory is not searched.
  EXPECT_EQ(contents("sub\\deep.txt"), "");
  // Directories are tried at each open, so new files are seen.
  EXPECT_EQ(contents("TOP.TXT"), "top");
  writeFile(loose / "Later.txt", bytes("later"));
  EXPECT_EQ(contents("later.TXT"), "later");
  EXPECT_EQ(contents("INLIB"), "in");
  // Only one library is logged, so there is no pair to report.
  EXPECT_FALSE(SLAPI::CheckDuplicates());

  // Logging reports nothing; the one report after the libraries names each
  // pair once.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  debugLogReset();
  gLogFile = 1;
  ASSERT_EQ(SLAPI::LogLib(lib("n.slb", {{"INLIB", bytes("again")}})), 1);
  ASSERT_EQ(SLAPI::LogLib(lib("o.slb", {{"other", bytes("o")}})), 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "bug.lst"));
  EXPECT_TRUE(SLAPI::CheckDuplicates());
  debugLogReset();
  gLogFile = 0;
  std::filesystem::current_path(old);
  // The report names the shared member once, in lowercase, with both library paths in slot order
  // and CRLF line endings.
  EXPECT_EQ(test_support::readText(dir / "bug.lst"),
            "Duplicate file name located.\r\nFile is inlib\r\nLocated in library " +
                (dir / "m.slb").string() + " and " + (dir / "n.slb").string() + "\r\n");
}

}  // namespace
