// Writes seed inputs for the campaign fuzz targets.
//   campaign_seeds modules|campaign|events|skirmish DIR
// Campaign seeds start with the catalogue's size in bytes (two bytes, low
// first) followed by the catalogue and the campaign file.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/os/file.h"
#include "tools/campaign_files/campaign_files.h"

namespace {

using namespace campaign_files;

// Joins the parts as filesystem paths and names the file on stderr when the write fails.
bool put(const std::filesystem::path& dir, const char* name, const std::string& bytes) {
  if (platform::writeFileAtomic((dir / name).string(), bytes)) return true;
  std::fprintf(stderr, "campaign_seeds: cannot write %s\n", name);
  return false;
}

// The prefix is the catalogue's size in two bytes, low byte first; a 2500-byte catalogue gives C4
// 09. The 0xFF masks keep only 16 bits, so the catalogue must stay under 65536 bytes for the
// prefix to be exact.
std::string withCatalogue(const std::string& campaign) {
  const std::string catalogue = modulesDat(sampleModuleTypes());
  std::string out;
  out += char(catalogue.size() & 0xFF);
  out += char((catalogue.size() >> 8) & 0xFF);
  return out + catalogue + campaign;
}

bool moduleSeeds(const std::filesystem::path& dir) {
  const auto types = sampleModuleTypes();
  // Here ok = ok && put stops writing at the first failure, unlike meshtool's &=.
  bool ok = put(dir, "sample.dat", modulesDat(types));
  ModuleType spill = types[0];
  // A ten-digit price fills columns 89 to 98 exactly and meets the letter at column 99 with no
  // space between.
  spill.price = 1234567890;
  ok = ok && put(dir, "spill.dat", moduleLine(spill) + "*\r\n");
  // Two lines without the closing "*". short.dat follows with a cut-off line, a bare id, a
  // comment, and a "*" with no line end.
  ok = ok && put(dir, "no_end.dat", moduleLine(types[0]) + moduleLine(types[1]));
  ok = ok && put(dir, "short.dat", "1        Stub\r\n2\r\n;\r\n*");
  return ok;
}

bool campaignSeeds(const std::filesystem::path& dir) {
  bool ok = put(dir, "script.txt", withCatalogue(sampleCampaignScript()));
  ok = ok && put(dir, "results.txt",
                 withCatalogue(crlf("PRIMARY_END_GAME=1\nSET_SALVAGE_BEGIN\n0,2\nE_POD_MK1,1\n"
                                    "SET_SALVAGE_END\nADD_PILOT_TO_SALVAGE=Ivo Holt,1.0,1,2,3,4,"
                                    "5,6,1\nADD_MONEY=5000\nEND_GAMESOUT.CFG\n")));
  // This seed combines extreme and negative counts, an unknown etype, unclosed POD_SLOT_BEGIN
  // blocks and a backslash path.
  ok = ok && put(dir, "hostile.txt",
                 withCatalogue(crlf("TANKS=2147483647\nRAVENS=-5\nSET_STORAGE_BEGIN\n"
                                    "99999,5\n0,99999999999\nE_NONE,1\nSET_STORAGE_END\n"
                                    "POD_SLOT_BEGIN\nMODEL=9\nPILOT=a,b\nE_POD_MK1,0\n"
                                    "POD_SLOT_BEGIN\nPOD_SLOT_BEGIN\nSCRIPTFILE=..\\x y\n")));
  return ok;
}

bool eventSeeds(const std::filesystem::path& dir) {
  bool ok = put(dir, "briefing.txt", sampleEvents());
  ok = ok && put(dir, "commands.txt",
                 crlf("EVENT :30 for 1:00\nADD HOVERTANK t2 LEADER t1 10 -4 ANGLE 0 COLOR 0 0 0\n"
                      "FOLLOW t1 WITH t2\nBREAKOFF t2\nPLAY boom.wav\nSETFONT big.fnt\n"
                      "BLINKOFF t1\nHIGHLIGHT h 5 6 RADIUS 1 2 COLOR 1 2 3\nZOOM TO 5 6\n"
                      "ENDEVENT\n"));
  // A time with no colon, and no ENDEVENT.
  ok = ok && put(dir, "bad_time.txt", "EVENT 90\r\n");
  return ok;
}

// "skirmish.dat", then a NUL and the last "skirmish.cfg".
bool skirmishSeeds(const std::filesystem::path& dir) {
  std::string cfg;
  // Twenty-two lines cycling "KEY 00" to "KEY 03", one per combo of the full skirmishDat.
  for (int i = 0; i < 22; ++i) cfg += "KEY 0" + std::to_string(i % 4) + "\r\n";
  bool ok = put(dir, "full.dat", skirmishDat());
  ok = ok && put(dir, "with_cfg.dat", skirmishDat() + std::string(1, '\0') + cfg);
  ok = ok && put(dir, "ten.dat", skirmishDat(10));
  ok = ok && put(dir, "unclosed.dat", "NEW_COMBO A\r\n00 one\r\n01 two");
  ok = ok && put(dir, "closed_first.dat", "END_COMBO\r\n");
  // An empty and a bare key, a two-word key, an eleven-digit item and "NEW_COMBOX" on the list
  // side. The cfg side holds an out-of-range value, a key with no value and an empty line.
  ok = ok && put(dir, "odd.dat",
                 crlf("NEW_COMBO\n\n0\nEND_COMBO\nNEW_COMBO B C\n99999999999 x\n"
                      "NEW_COMBOX\nEND_COMBO\n") +
                     std::string(1, '\0') + crlf("B 99\nNAME0\n\n"));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: campaign_seeds modules|campaign|events|skirmish DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[2];
  std::error_code error;
  // The error_code overload reports failure instead of throwing. The error is not read, so a
  // missing directory shows up as failed writes and exit status 1.
  std::filesystem::create_directories(dir, error);
  if (std::strcmp(argv[1], "modules") == 0) return moduleSeeds(dir) ? 0 : 1;
  if (std::strcmp(argv[1], "campaign") == 0) return campaignSeeds(dir) ? 0 : 1;
  if (std::strcmp(argv[1], "events") == 0) return eventSeeds(dir) ? 0 : 1;
  if (std::strcmp(argv[1], "skirmish") == 0) return skirmishSeeds(dir) ? 0 : 1;
  std::fprintf(stderr, "campaign_seeds: unknown kind %s\n", argv[1]);
  return 2;
}
