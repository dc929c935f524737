// Recording stand-ins for the client's other modules, with a clock the test
// moves by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/client_services.h"

// Installs itself as the client services when constructed and clears that on destruction. Most
// calls append a formatted line to calls, and others return fields the test sets.
class FakeServices : public ClientServices {
 public:
  FakeServices() { setClientServices(this); }
  ~FakeServices() override { setClientServices(nullptr); }

  // The clock only moves when the test changes ticks, which starts at 1000.
  uint32_t GameTicks() override { return ticks; }
  bool Multiplayer() override { return multiplayer; }
  const char* PlayerName() override { return playerName.c_str(); }
  bool MenuOpen() override { return menuOpen; }
  void ConsoleCommand(const char* line, bool privileged) override {
    calls.push_back(std::string("console ") + line + (privileged ? " privileged" : ""));
  }
  // Shifts x by anchor * 1000, so anchor 2 at x 5 gives 2005, and keeps y.
  void HudPanelPoint(int32_t anchor, int32_t x, int32_t y, int32_t* outX, int32_t* outY) override {
    *outX = x + anchor * 1000;
    *outY = y;
  }
  void LocalDate(int32_t* m, int32_t* d) override {
    *m = month;
    *d = day;
  }
  void MessageHudAddLine(const char* text, int32_t colour) override {
    calls.push_back("line " + std::to_string(colour) + " " + text);
  }
  // Records the text, or "edit null", and returns 1 only for text longer than editLimit.
  int32_t MessageHudSetEditLine(const char* text) override {
    calls.push_back(text ? std::string("edit ") + text : "edit null");
    return text && static_cast<int32_t>(std::string(text).size()) > editLimit ? 1 : 0;
  }
  void MessageHudInvalidate() override { ++invalidations; }
  // Returns the name pointer itself as the image, which DrawScreenQuad reads back as a string into
  // quads.
  const void* TextureDbFind(const char* name) override {
    textures.emplace_back(name);
    return name;
  }
  void DrawScreenQuad(const void* image, int32_t x, int32_t y, int32_t w, int32_t h,
                      uint32_t colour) override {
    quads.push_back({static_cast<const char*>(image), x, y, w, h, colour});
  }
  void SfxPlay2D(int32_t index, int32_t volume) override {
    calls.push_back("sound " + std::to_string(index) + " " + std::to_string(volume));
  }
  void SendChat(int32_t recipient, int32_t type, const char* text) override {
    calls.push_back("chat " + std::to_string(recipient) + " " + std::to_string(type) + " " + text);
  }
  void SendDamage(int32_t id, int32_t value, int32_t kind) override {
    calls.push_back("net damage " + std::to_string(id) + " " + std::to_string(value) + " " +
                    std::to_string(kind));
  }
  int32_t PodTicksSincePacket(int32_t) override { return podTicks; }
  void PerfStatsCountKill(int32_t victim, int32_t killer) override {
    calls.push_back("kill " + std::to_string(victim) + " " + std::to_string(killer));
  }
  void PerfStatsCountDamage(int32_t victim, int32_t attacker, int32_t kind,
                            int32_t amount) override {
    calls.push_back("stat damage " + std::to_string(victim) + " " + std::to_string(attacker) + " " +
                    std::to_string(kind) + " " + std::to_string(amount));
  }
  void ToggleTeamPodModel() override { calls.push_back("skelepod"); }

  struct Quad {
    std::string image;
    int32_t x, y, w, h;
    uint32_t colour;
  };

  uint32_t ticks = 1000;
  bool multiplayer = false;
  bool menuOpen = false;
  std::string playerName = "Ace";
  int32_t month = 1;
  int32_t day = 1;
  int32_t editLimit = 1000;
  int32_t podTicks = 0;
  int32_t invalidations = 0;
  std::vector<std::string> calls;
  std::vector<std::string> textures;
  std::vector<Quad> quads;
};
