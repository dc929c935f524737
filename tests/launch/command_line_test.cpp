/*
 * Checks LaunchHelper::ParseCommandLine against a table of command lines. Each row gives the
 * expected success and the game code, hub host, port, hub-mode flag and multi-player-only flag
 * left afterwards. NextCommandToken's splitting is also tested on its own. A fresh LaunchHelper
 * for each row keeps the rows independent, and the fields are checked even when parsing fails.
 */
#include <gtest/gtest.h>

#include "launch/launch_helper.h"

namespace {

struct Case {
  const char* line;
  bool ok;
  const char* game;
  const char* host;
  const char* port;
  bool hubMode;
  bool mpOnly;
};

TEST(LaunchCommandLine, SwitchTable) {
  const char* dh = kDefaultHubHost;
  // Switch names ignore case. "/server" needs "=" or the line fails; with no colon after it, host
  // and port stay at their defaults. Otherwise the value splits at the first colon, so "h:1:2"
  // gives host "h" and port "1:2". Between /dev and /server, the later one decides host and port.
  // A plain word or an unknown switch fails, but flags already set before it stay set.
  const Case cases[] = {
      {"", true, "VRII", dh, "21130", true, false},
      {"   ", true, "VRII", dh, "21130", true, false},
      {"/PROD", true, "VRII", dh, "21130", true, false},
      {"/Prod", true, "VRII", dh, "21130", true, false},
      {"/dev", true, "VRIIDEV", dh, "21132", true, false},
      {"  /demo  ", true, "VRIIDEMO", dh, "21131", true, false},
      {"/dev/mp", true, "VRIIDEV", dh, "21132", true, true},
      {"/mp=anything", true, "VRII", dh, "21130", true, true},
      {"//local", true, "VRII", dh, "21130", false, false},
      {"/LOCAL=yes", true, "VRII", dh, "21130", false, false},
      {"/server", false, "VRII", dh, "21130", true, false},
      {"/server=", true, "VRII", dh, "21130", true, false},
      {"/server=nocolon", true, "VRII", dh, "21130", true, false},
      {"/server=h:1:2", true, "VRII", "h", "1:2", true, false},
      {"/SERVER=game.example:4000", true, "VRII", "game.example", "4000", true, false},
      {"/server=h:99 /dev", true, "VRIIDEV", dh, "21132", true, false},
      {"/dev /server=h:99", true, "VRIIDEV", "h", "99", true, false},
      {"/server=:", true, "VRII", "", "", true, false},
      {"launch.dat", false, "VRII", dh, "21130", true, false},
      {"/local bogus", false, "VRII", dh, "21130", false, false},
      {"/nosuch", false, "VRII", dh, "21130", true, false},
      {"/server=a/b", false, "VRII", dh, "21130", true, false},  // "/b" is a token of its own
      {"/server=a:1/mp", true, "VRII", "a", "1", true, true},
  };
  // Fields are compared even when parsing fails, so the table also pins down what a failed parse
  // leaves behind.
  for (const Case& c : cases) {
    LaunchHelper h;
    EXPECT_EQ(h.ParseCommandLine(c.line), c.ok) << c.line;
    EXPECT_EQ(h.gameCode, c.game) << c.line;
    EXPECT_EQ(h.hubHost, c.host) << c.line;
    EXPECT_EQ(h.hubPort, c.port) << c.line;
    EXPECT_EQ(h.hubMode, c.hubMode) << c.line;
    EXPECT_EQ(h.multiPlayerOnly, c.mpOnly) << c.line;
  }
}

TEST(LaunchCommandLine, Tokens) {
  struct {
    const char* line;
    std::vector<std::string> tokens;
  } cases[] = {
      {"/a/b", {"/a", "/b"}}, {"///a  //b=c d", {"/a", "/b=c", "d"}},
      {"x/y", {"x", "/y"}},   {"/", {"/"}},
      {"\t/a\n", {"/a"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    size_t pos = 0;
    std::string_view tok;
    while (NextCommandToken(c.line, pos, tok)) got.emplace_back(tok);
    EXPECT_EQ(got, c.tokens) << c.line;
  }
}

}  // namespace
