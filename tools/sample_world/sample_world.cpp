#include "tools/sample_world/sample_world.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "client/util/game_values.h"
#include "frontend/options/game_config.h"
#include "platform/os/file.h"
#include "tools/glo_writer/glo_writer.h"
#include "tools/navtool/nav_writer.h"
#include "tools/options_data/sample_cards.h"
#include "tools/sample_sounds/sound_writer.h"
#include "tools/sample_world/mission_scripts.h"
#include "tools/sample_world/hud_fonts.h"
#include "tools/sample_world/hud_pictures.h"
#include "tools/sample_world/cockpit_pictures.h"
#include "tools/sample_world/frontend_files.h"
#include "tools/sample_world/periphery_files.h"
#include "tools/sample_world/shop_files.h"
#include "tools/sample_world/test_picture.h"
#include "tools/sample_world/world_assets.h"
#include "platform/os/file.h"
#include "tools/slb/slb_writer.h"
#include "tools/campaign_files/campaign_files.h"
#include "tools/vrxasm/vrxasm.h"
#include "tools/mission_files/mission_files.h"

namespace sample_world {

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

bool compressedMember(const std::string& name, const std::string& text,
                      std::vector<slb_writer::Member>& members) {
  auto image = slb_writer::buildCompressed(bytesOf(text), 1);
  if (!image) {
    std::fprintf(stderr, "sample_world: cannot compress %s\n", name.c_str());
    return false;
  }
  members.push_back({name, std::move(*image)});
  return true;
}

bool writeLibrary(const std::filesystem::path& dir, const std::string& name,
                  std::vector<slb_writer::Member> members) {
  // The note is named after its library: the front end refuses to run when
  // two of its logged libraries hold one name.
  const std::string stem = std::filesystem::path(name).stem().string();
  for (slb_writer::Member& member : members)
    if (member.name == "readme.txt") member.name = "about" + stem + ".txt";
  const std::string path = (dir / name).string();
  if (!slb_writer::writeLibrary(path, std::move(members))) {
    std::fprintf(stderr, "sample_world: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// The settings a first run of the options screen would save: the front end
// and the client both read them at start. Named as the client names it, so
// a test that writes its own "GAME.CFG" replaces it.
bool writeDefaultConfig(const std::filesystem::path& dir) {
  if (platform::writeFileAtomic((dir / "GAME.CFG").string(), GameConfig().Text())) return true;
  std::fprintf(stderr, "sample_world: cannot write GAME.CFG\n");
  return false;
}

// Every library holds at least a note of what it is for, so an empty one
// never stands in for a broken one.
slb_writer::Member note(const std::string& text) {
  return {"readme.txt", bytesOf(text + "\r\n")};
}

// The node file of the sample city (city 7, map CITY7): a small grid.
// The front end's skirmish choices, for `direct skirmish`: the front end's
// sample, fought in city 9 (the sample city's streets under another
// number). Not in city 7: there both sides are carried to their corners of
// the world by dropship, and nothing in a skirmish flies them in. Written
// as the skirmish screen writes its lists, each value the two-character
// code of its item ("09"), which is what the screen matches when it opens
// on the last choices.
std::string sampleSkirmishCfg() {
  auto entries = mission_files::sampleSkirmish();
  for (auto& [key, value] : entries) {
    if (key == "MAP_NAME") value = "9";
    if (key.rfind("NAME", 0) != 0 && value.size() == 1) value = "0" + value;
  }
  return mission_files::skirmishCfg(entries);
}

slb_writer::Member cityNodeFile(int city = 7) {
  NavGraph graph;
  nav_writer::Grid(graph, 8, 8, 2048);
  return {"CITY" + std::to_string(city) + ".AI", EncodeNodeFile(graph.Nodes(), graph.Links())};
}

// The cities a skirmish map may name (map 0 to 20 of the skirmish
// director's table) other than city 7: each gets the sample city's
// navigation graph, so the director can place both sides.
constexpr int kSkirmishCities[] = {5, 14, 20, 18, 16, 17, 15, 24, 9, 8, 23,
                                   11, 21, 3, 19, 13, 1, 6, 2, 12};

// The rail car's track: a loop round the middle of the city, walked back
// and forth.
slb_writer::Member railPath() {
  return {"rail.pth", bytesOf(nav_writer::PathText("RAIL", {{2048, 0, 2048},
                                                            {12288, 0, 2048},
                                                            {12288, 0, 12288},
                                                            {2048, 0, 12288}}))};
}

bool writeSkirmishCities(const std::filesystem::path& dir) {
  for (int city : kSkirmishCities) {
    const std::string name = "CITY" + std::to_string(city);
    if (!writeLibrary(dir, name + ".SLB",
                      {note("City " + std::to_string(city) + " of the sample world's skirmishes"),
                       cityNodeFile(city)}))
      return false;
  }
  return true;
}

}  // namespace

// The drive values default to 0, which leaves every vehicle standing; the
// sample world gives each class a playable drive.
int32_t sampleValue(const ValueRow& row) {
  static const struct {
    const char* prefix;
    int32_t mk1, mk2, mk3, mk4, htank;
  } kDrive[] = {{"MaxSpeed_", 160, 180, 200, 220, 120},   {"MaxRevSpeed_", 80, 90, 100, 110, 60},
                {"AccelFwd_", 12, 14, 16, 18, 8},          {"AccelRev_", 8, 9, 10, 11, 6},
                {"BreakRate_", 20, 22, 24, 26, 16},        {"MaxTurnRate_", 40, 44, 48, 52, 24},
                {"TurnAccel_", 4, 4, 4, 4, 2},             {"MassFactor_", 2, 2, 3, 3, 4}};
  const std::string name = row.name;
  // Pods keep their sections in the power record; 0 would end them at the first hit.
  if (name == "pod_health") return 8000;
  if (name == "shield_health") return 4000;
  // A tower at 0 falls to the first hit of anything.
  if (name == "tower_health") return 10000;
  for (const auto& d : kDrive) {
    if (name.rfind(d.prefix, 0) != 0) continue;
    const std::string cls = name.substr(std::strlen(d.prefix));
    if (cls == "MKI") return d.mk1;
    if (cls == "MKII") return d.mk2;
    if (cls == "MKIII") return d.mk3;
    if (cls == "MKIV") return d.mk4;
    if (cls == "HTANK") return d.htank;
  }
  return row.defaultValue;
}

std::string defaultValuesText() {
  std::string text = "# Game values of the sample world: the defaults, with playable drives\r\n";
  for (const ValueRow* row = GameValueRows(); row->name; ++row)
    text += std::string(row->name) + " " + std::to_string(sampleValue(*row)) + "\r\n";
  return text;
}

static std::vector<slb_writer::Member> loresMembers() {
  std::vector<slb_writer::Member> lores{note("Low-resolution textures of the sample world"),
                                        {kTestPictureName, encodeTestPicture(testPicture())}};
  for (auto& db : textureDatabases()) lores.push_back(std::move(db));
  return lores;
}

namespace {

bool buildInto(const std::filesystem::path& dir) {
  std::vector<slb_writer::Member> game{note("Game data of the sample world")};
  const std::string values = defaultValuesText();
  if (!compressedMember("values.cmp", values, game)) return false;
  if (!compressedMember("mpvalues.cmp", values, game)) return false;
  for (auto& model : modelFiles()) game.push_back(std::move(model));
  // A network game reads its values from the multi-player library.
  std::vector<slb_writer::Member> multip{note("Multi-player data of the sample world")};
  if (!compressedMember("mpvalues.cmp", values, multip)) return false;

  std::vector<slb_writer::Member> missions{note("Mission scripts of the sample world")};
  for (const auto& [name, source] : {std::pair{"CITY.VRX", cityScript()},
                                     std::pair{"SKIRMISH.VRX", skirmishScript()}}) {
    vrxasm::FileImage image;
    std::string problem;
    if (!vrxasm::assemble(source, image, problem)) {
      std::fprintf(stderr, "sample_world: %s: %s\n", name, problem.c_str());
      return false;
    }
    missions.push_back({name, vrxasm::writeFile(image)});
  }
  // The campaign's item catalogue and pilot names.
  missions.push_back(
      {"Modules.dat", bytesOf(campaign_files::modulesDat(campaign_files::sampleModuleTypes()))});
  missions.push_back({"names.txt", bytesOf(campaign_files::namesTxt())});

  std::vector<slb_writer::Member> sounds{note("Sounds of the sample world")};
  std::vector<slb_writer::Member> art{note("Art of the sample world")};
  std::string fontError;
  std::vector<NamedFile> fonts = hudFonts(&fontError);
  if (fonts.empty()) {
    std::fprintf(stderr, "sample_world: %s\n", fontError.c_str());
    return false;
  }
  for (NamedFile& font : fonts) art.push_back({font.name, std::move(font.bytes)});
  {
    NamedFile menu = menuPicture();
    art.push_back({menu.name, std::move(menu.bytes)});
  }
  for (NamedFile& picture : cockpitPictures()) art.push_back({picture.name, std::move(picture.bytes)});
  for (auto& sound : sound_writer::sampleSounds())
    sounds.push_back({sound.name, std::move(sound.image)});

  std::vector<slb_writer::Member> frontFonts, over;
  for (auto [list, files] : {std::pair{&frontFonts, frontEndFonts(&fontError)},
                             std::pair{&over, overFiles(&fontError)}}) {
    if (files.empty()) {
      std::fprintf(stderr, "sample_world: %s\n", fontError.c_str());
      return false;
    }
    for (NamedFile& file : files) list->push_back({file.name, std::move(file.bytes)});
  }

  std::vector<slb_writer::Member> over2{note("Front-end screens of the sample world")},
      music{note("Music of the sample world")};
  std::vector<NamedFile> screens = screenFiles(&fontError);
  if (screens.empty()) {
    std::fprintf(stderr, "sample_world: %s\n", fontError.c_str());
    return false;
  }
  for (NamedFile& file : screens) over2.push_back({file.name, std::move(file.bytes)});
  std::vector<NamedFile> shop = shopFiles(&fontError);
  if (shop.empty()) {
    std::fprintf(stderr, "sample_world: %s\n", fontError.c_str());
    return false;
  }
  for (NamedFile& file : shop) over2.push_back({file.name, std::move(file.bytes)});
  // Clan 0's campaign: one library a mission, holding its script, its
  // inventory and its briefing.
  std::vector<MissionLibrary> campaign = campaignMissions(&fontError);
  if (campaign.empty()) {
    std::fprintf(stderr, "sample_world: %s\n", fontError.c_str());
    return false;
  }
  for (MissionLibrary& mission : campaign) {
    const std::string name = "terall" + std::to_string(mission.number);
    vrxasm::FileImage image;
    std::string problem;
    if (!vrxasm::assemble(campaignScript(mission.number), image, problem)) {
      std::fprintf(stderr, "sample_world: %s.vrx: %s\n", name.c_str(), problem.c_str());
      return false;
    }
    std::vector<slb_writer::Member> members{note("Mission " + std::to_string(mission.number) +
                                                 " of the sample campaign"),
                                            {name + ".vrx", vrxasm::writeFile(image)}};
    for (NamedFile& file : mission.files) members.push_back({file.name, std::move(file.bytes)});
    if (!writeLibrary(dir, name + ".slb", std::move(members))) return false;
  }
  // Missions of their own that show the city's dressing: a shielded block
  // under a storm, and a block brought down.
  for (const auto& [name, script] :
       {std::pair<std::string, std::string>{"barrier", barrierScript()},
        {"demolish", demolishScript()}}) {
    vrxasm::FileImage image;
    std::string problem;
    if (!vrxasm::assemble(script, image, problem)) {
      std::fprintf(stderr, "sample_world: %s.vrx: %s\n", name.c_str(), problem.c_str());
      return false;
    }
    if (!writeLibrary(dir, name + ".slb",
                      {note("Mission " + name + " of the sample world"),
                       {name + ".vrx", vrxasm::writeFile(image)}}))
      return false;
  }
  for (NamedFile& file : musicFiles()) music.push_back({file.name, std::move(file.bytes)});
  std::vector<NamedFile> periphery = peripheryFiles(&fontError);
  std::vector<NamedFile> videos = videoFiles(&fontError);
  if (periphery.empty() || videos.empty()) {
    std::fprintf(stderr, "sample_world: %s\n", fontError.c_str());
    return false;
  }
  for (NamedFile& file : periphery) over2.push_back({file.name, std::move(file.bytes)});
  // The videos lie loose: the logos play before any library is logged.
  for (const NamedFile& video : videos) {
    if (!platform::writeFileAtomic((dir / video.name).string(), video.bytes)) {
      std::fprintf(stderr, "sample_world: cannot write %s\n", video.name.c_str());
      return false;
    }
  }
  // The version the main screen shows and the marker of the first disc.
  if (!platform::writeFileAtomic((dir / "version.dat").string(), std::string_view("1.0\r\n")) ||
      !platform::writeFileAtomic((dir / "terran.dat").string(),
                                 std::string_view("Vorantis II disc 1\r\n"))) {
    std::fprintf(stderr, "sample_world: cannot write the front end's markers\n");
    return false;
  }
  std::vector<slb_writer::Member> options{
      note("Options screen of the sample world"),
      {"vidcards.dat", bytesOf(options_data::sampleVideoCards())}};
  std::vector<NamedFile> optionPictures = optionsFiles(&fontError);
  if (optionPictures.empty()) {
    std::fprintf(stderr, "sample_world: %s\n", fontError.c_str());
    return false;
  }
  for (NamedFile& file : optionPictures) options.push_back({file.name, std::move(file.bytes)});

  return writeLibrary(dir, "fonts.slb", std::move(frontFonts)) &&
         writeLibrary(dir, "over2.slb", std::move(over2)) &&
         writeLibrary(dir, "overmusic.slb", std::move(music)) &&
         writeLibrary(dir, "over.slb", std::move(over)) &&
         writeLibrary(dir, "SOUNDS.SLB", std::move(sounds)) &&
         writeLibrary(dir, "GAME.SLB", std::move(game)) &&
         writeLibrary(dir, "ART.SLB", std::move(art)) &&
         writeLibrary(dir, "LORES.SLB", loresMembers()) &&
         writeLibrary(dir, "MISSIONS.SLB", std::move(missions)) &&
         writeLibrary(dir, "MULTIP.SLB", std::move(multip)) &&
         writeLibrary(dir, "CITY7.SLB",
                      {note("City 7 of the sample world"), cityNodeFile(), railPath()}) &&
         writeLibrary(dir, "vropt.slb", std::move(options)) && writeSkirmishCities(dir) &&
         writeDefaultConfig(dir) &&
         // The city's glows lie loose, where the glow editor writes them back.
         platform::writeFileAtomic((dir / "city7.glo").string(),
                                   glo_writer::Text(glo_writer::SampleCity())) &&
         platform::writeFileAtomic((dir / "skirmish.cfg").string(), sampleSkirmishCfg());
}

// Every file of a built world, by its path inside the world.
struct WorldImage {
  std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> files;
};

// Every file under the directory; nothing when it cannot be read whole or
// holds no file.
std::optional<WorldImage> readWorld(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  WorldImage read;
  for (auto it = fs::recursive_directory_iterator(dir, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::optional<std::vector<uint8_t>> bytes = platform::readWholeFile(it->path().string());
    if (!bytes) return std::nullopt;
    read.files.emplace_back(fs::relative(it->path(), dir, error), std::move(*bytes));
  }
  if (error || read.files.empty()) return std::nullopt;
  return read;
}

// The world is made once a process, in a scratch folder, and kept: the test
// programs lay it down dozens of times, and making it (fonts drawn glyph by
// glyph, videos encoded frame by frame) takes far longer than writing it.
const WorldImage* builtWorld() {
  static std::mutex lock;
  static std::optional<WorldImage> image;
  std::lock_guard<std::mutex> hold(lock);
  if (image) return &*image;
  namespace fs = std::filesystem;
  std::error_code error;
  // A test run makes the world once, before its tests, and names it here.
  if (const char* made = std::getenv("VORANTIS_SAMPLE_WORLD_IMAGE"); made && *made) {
    if (std::optional<WorldImage> read = readWorld(made)) {
      image = std::move(read);
      return &*image;
    }
  }
  std::string pattern = (fs::temp_directory_path(error) / "sample-world-XXXXXX").string();
  if (error || !::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "sample_world: cannot make a scratch folder\n");
    return nullptr;
  }
  const fs::path scratch(pattern);
  std::optional<WorldImage> made;
  if (buildInto(scratch)) made = readWorld(scratch);
  fs::remove_all(scratch, error);
  if (!made) return nullptr;
  image = std::move(made);
  return &*image;
}

}  // namespace

bool build(const std::string& directory) {
  namespace fs = std::filesystem;
  const fs::path dir(directory);
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "sample_world: cannot create %s\n", directory.c_str());
    return false;
  }
  const WorldImage* world = builtWorld();
  if (!world) return false;
  for (const auto& [name, bytes] : world->files) {
    const fs::path target = dir / name;
    if (name.has_parent_path()) fs::create_directories(target.parent_path(), error);
    // Made again at will from our own writers: no flush to disk.
    if (error || !platform::writeFileWhole(target.string(), bytes)) {
      std::fprintf(stderr, "sample_world: cannot write %s\n", target.string().c_str());
      return false;
    }
  }
  return true;
}

}  // namespace sample_world
