/*
 * Exercises TokenFile's line splitting, its raw and tokenised line reading and its resource-file
 * opening, plus StripQuotes and KeywordTable::Find. The split helper feeds one line to SplitLine
 * and collects the tokens. It also checks that Token past the count is null. rawLines reads memory
 * through ReadLine until it returns null and can report LinesRead. Data comes in through
 * OpenMemory or, from a temporary resource directory, through Open.
 */
#include "client/util/token_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/util/keyword_table.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"
#include "tools/slb/slb_writer.h"

namespace {

std::vector<std::string> split(const char* text) {
  TokenFile file;
  std::vector<std::string> tokens;
  int count = file.SplitLine(text);
  for (int i = 0; i < count; ++i) tokens.emplace_back(file.Token(i));
  // The token list ends with a null entry, so Token(count) must be null.
  EXPECT_EQ(file.Token(count), nullptr);
  return tokens;
}

using Tokens = std::vector<std::string>;

TEST(TokenFile, SplitsLikeTheFilesExpect) {
  // Text from '#' onward is a comment, and the line end is not part of any token.
  EXPECT_EQ(split("gravity 12 # heavier\r\n"), (Tokens{"gravity", "12"}));
  // Brackets, commas and semicolons separate tokens just as blanks and tabs do.
  EXPECT_EQ(split("[alpha], beta;gamma"), (Tokens{"alpha", "beta", "gamma"}));
  EXPECT_EQ(split("\t  ,;[]\r\n"), Tokens{});
  EXPECT_EQ(split("#all comment"), Tokens{});
  // Quotes do not group words; each half keeps its quote mark.
  EXPECT_EQ(split("say \"two words\""), (Tokens{"say", "\"two", "words\""}));
  EXPECT_EQ(split(nullptr), Tokens{});
}

TEST(TokenFile, LongWordsAreCutIntoSlotsAndLinesHoldEightyTokens) {
  std::string word(100, 'x');
  Tokens tokens = split(word.c_str());
  ASSERT_EQ(tokens.size(), 2u);
  // A 100-character word fills one 79-character slot, and the other 21 characters become the next
  // token.
  EXPECT_EQ(tokens[0].size(), 79u);
  EXPECT_EQ(tokens[1].size(), 21u);

  std::string many;
  for (int i = 0; i < 90; ++i) many += "w" + std::to_string(i) + " ";
  tokens = split(many.c_str());
  // Tokens beyond the 80th are dropped, so w80 to w89 are lost.
  ASSERT_EQ(tokens.size(), 80u);
  EXPECT_EQ(tokens.back(), "w79");
}

std::vector<std::string> rawLines(std::string_view bytes, int* linesRead = nullptr) {
  TokenFile file;
  file.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::vector<std::string> lines;
  while (const char* line = file.ReadLine()) lines.emplace_back(line);
  if (linesRead) *linesRead = file.LinesRead();
  return lines;
}

TEST(TokenFile, RawLines) {
  int counted = 0;
  // Bare line feeds are skipped but counted; line ends stay on the line.
  EXPECT_EQ(rawLines("a 1\n\n\nb 2\r\n", &counted), (Tokens{"a 1\n", "b 2\r\n"}));
  // Four lines are counted: "a 1", the two bare line feeds and "b 2".
  EXPECT_EQ(counted, 4);
  // The last line is read even without its line feed.
  EXPECT_EQ(rawLines("a 1\nlast 7"), (Tokens{"a 1\n", "last 7"}));
  // A NUL byte ends the data.
  EXPECT_EQ(rawLines(std::string_view("a\nb\0c\n", 6)), (Tokens{"a\n", "b"}));
  EXPECT_EQ(rawLines(""), Tokens{});
  // A long line comes back in pieces of 999 characters.
  std::string longLine(1500, 'q');
  Tokens pieces = rawLines(longLine);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), 999u);
  EXPECT_EQ(pieces[1].size(), 501u);
}

TEST(TokenFile, NextLineSkipsLinesWithoutTokens) {
  const std::string text = "# header\n\n ; \nalpha 1\r\nbeta";
  TokenFile file;
  file.OpenMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // NextLine skips the comment line, the empty line and the line of separators only, then returns
  // the token count of "alpha 1".
  ASSERT_EQ(file.NextLine(), 2);
  EXPECT_STREQ(file.Token(0), "alpha");
  ASSERT_EQ(file.NextLine(), 1);
  EXPECT_STREQ(file.Token(0), "beta");
  // At the end NextLine returns 0 and leaves no tokens.
  EXPECT_EQ(file.NextLine(), 0);
  EXPECT_EQ(file.Token(0), nullptr);
}

TEST(TokenFile, OpensFilesCaseInsensitivelyAndMissingFilesYieldNothing) {
  test_support::TempDir dir;
  dir.write("Game.Cfg", "FullScreen 0\n");
  slb_writer::ScopedResources resources(dir.str());
  TokenFile file;
  // With the temporary directory handed to ScopedResources, Open finds Game.Cfg under the
  // upper-case name GAME.CFG.
  file.Open("GAME.CFG", false);
  ASSERT_TRUE(file.HasLine());
  EXPECT_EQ(file.NextLine(), 2);

  // A missing file leaves nothing to read: no line, a null ReadLine and 0 tokens.
  file.Open("absent.cfg", false);
  EXPECT_FALSE(file.HasLine());
  EXPECT_EQ(file.ReadLine(), nullptr);
  EXPECT_EQ(file.NextLine(), 0);
}

TEST(StripQuotes, Cases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\"quoted\"", "quoted"},
      {"\"open", "open"},
      {"close\"", "close"},
      {"\"", ""},
      {"\"\"", ""},
      {"x", "x"},
      {"", ""},
  };
  // StripQuotes removes a quote at either end independently, so a lone quote and an empty pair
  // both leave an empty string.
  for (const Case& c : cases) {
    std::string buffer = c.in;
    EXPECT_STREQ(StripQuotes(buffer.data()), c.out) << c.in;
  }
  EXPECT_EQ(StripQuotes(nullptr), nullptr);
}

TEST(KeywordTable, Find) {
  const char* const keywords[] = {"gravity", "maxspeed", "jump", nullptr};
  struct Case {
    const char* token;
    int result;
    int32_t value;
  } cases[] = {
      {"-12", 2, -12},
      {"+", 2, 0},
      {"-", 2, 0},
      {"+7", 2, 7},
      {"MAXSPEED", 1, 1},
      {"jump", 1, 2},
      {"12a", 0, 3},
      {"", 0, 3},
      {nullptr, 0, 3},
      {"99999999999", 2, INT32_MAX},
      {"-99999999999", 2, INT32_MIN},
      {"-2147483648", 2, INT32_MIN},
  };
  // Find returns 2 for a number and stores its value, 1 for a keyword and stores its index, and 0
  // otherwise with the keyword count 3 stored. A bare sign counts as the number 0, keywords match
  // regardless of case, and out-of-range numbers are clamped to the int32_t limits.
  for (const Case& c : cases) {
    int32_t value = -1;
    EXPECT_EQ(KeywordTable::Find(keywords, c.token, &value), c.result) << c.token;
    EXPECT_EQ(value, c.value) << c.token;
  }
  // An empty text ends a list as a null pointer does.
  const char* const shortList[] = {"a", "", "b", nullptr};
  KeywordTable table(shortList);
  int32_t value = 0;
  // The list stops at the empty entry, so only "a" is searched: "b" is not found, and value holds
  // that count of 1.
  EXPECT_EQ(table.Find("b", &value), 0);
  EXPECT_EQ(value, 1);
}

}  // namespace
