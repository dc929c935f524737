/*
 * Checks the client text utilities through their public calls. TextWrap subclasses record each
 * emitted line and its number, so tests can compare the wrapped pieces. FpsMeter is fed frame
 * counts and tick values. LineReader reads from memory and from a path that does not exist. The
 * wrap helper sets a width, appends text and calls NewLine to flush the last piece.
 */
#include "client/util/text_wrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/util/fps_meter.h"
#include "client/util/line_reader.h"

namespace {

// Collects every emitLine call in order; lines and numbers stay parallel, so numbers[i] is the
// number given with lines[i].
class Recorder : public TextWrap {
 public:
  void emitLine(const char* text, int32_t lineNumber) override {
    lines.emplace_back(text);
    numbers.push_back(lineNumber);
  }
  std::vector<std::string> lines;
  std::vector<int32_t> numbers;
};

// Measures in "pixels" that never reach the width, as a measure of an empty
// font would.
class NeverWide : public Recorder {
 public:
  int32_t measure(const char*) override { return 0; }
};

std::vector<std::string> wrap(int32_t width, const char* text) {
  Recorder r;
  r.SetWidth(width);
  r.Append(text);
  // NewLine pushes out the unfinished tail; without it "world" below would never reach lines, and
  // the empty input would yield no line at all.
  r.NewLine();
  return r.lines;
}

TEST(TextWrap, BreaksAfterBlanksUnderscoresAndLineFeeds) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(wrap(60, "short"), Lines{"short"});
  // At width 10 the break after "hello " leaves "brave new " (ten characters) as the longest run
  // that still fits, and each blank stays at the end of its piece.
  EXPECT_EQ(wrap(10, "hello brave new world"), (Lines{"hello ", "brave new ", "world"}));
  EXPECT_EQ(wrap(10, "one_two_three"), (Lines{"one_two_", "three"}));
  EXPECT_EQ(wrap(60, "a\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(wrap(60, "tab\there"), Lines{"tab here"});
  EXPECT_EQ(wrap(60, ""), Lines{""});
  // Without a break the line is cut before its last character.
  EXPECT_EQ(wrap(5, "abcdefgh"), (Lines{"abcd", "efgh"}));
}

TEST(TextWrap, ALongWordComesOutInPiecesAndNumbersTheLines) {
  Recorder r;
  // There is no SetWidth call here, so the default width must keep the 300 characters in pieces of
  // at most 59, with none lost.
  r.Append(std::string(300, 'w').c_str());
  r.NewLine();
  size_t total = 0;
  for (const std::string& line : r.lines) {
    EXPECT_LE(line.size(), 59u);
    total += line.size();
  }
  EXPECT_EQ(total, 300u);
  // Lines are numbered from 0 upward with no gap.
  for (size_t i = 0; i < r.numbers.size(); ++i) EXPECT_EQ(r.numbers[i], static_cast<int32_t>(i));

  // SetWidth is expected to reset the emitted-line count to 0.
  r.SetWidth(60);
  EXPECT_EQ(r.linesEmitted(), 0);
}

TEST(TextWrap, AFullBufferIsCutWhateverTheMeasure) {
  NeverWide r;
  r.SetWidth(256);
  // NeverWide measures every piece as 0, so only the fixed buffer of kBufferSize bytes can force a
  // cut, and all 1000 characters must still come out.
  r.Append(std::string(1000, 'x').c_str());
  r.NewLine();
  size_t total = 0;
  for (const std::string& line : r.lines) {
    EXPECT_LT(line.size(), static_cast<size_t>(TextWrap::kBufferSize));
    total += line.size();
  }
  EXPECT_EQ(total, 1000u);
}

TEST(FpsMeter, MeasuresOncePerSecondAndAveragesTheLastFour) {
  FpsMeter meter;
  // Before any measurement the average reports 30.
  EXPECT_EQ(meter.Average(), 30);
  for (int i = 0; i < 50; ++i) meter.countFrame();
  EXPECT_EQ(meter.Update(119), 0);  // nothing new before 120 ticks
  EXPECT_EQ(meter.Average(), 30);
  // Exactly 120 ticks after the start counts as one second, so the 50 frames read as 50 per
  // second.
  EXPECT_EQ(meter.Update(120), 50);
  // The new reading joins three slots that still hold 30: (50 + 90) / 4 = 35 by integer division.
  EXPECT_EQ(meter.Average(), (50 + 30 * 3) / 4);
  for (int i = 0; i < 45; ++i) meter.countFrame();
  EXPECT_EQ(meter.Update(120 + 180), 30);  // 45 frames in 1.5 seconds
  // Four full seconds of 60 frames push every earlier reading out of the four slots, leaving an
  // average of exactly 60.
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 60; ++i) meter.countFrame();
    meter.Update(300 + 120 * (round + 1));
  }
  EXPECT_EQ(meter.Average(), 60);
}

TEST(LineReader, DropsControlCharactersAndAnUnfinishedLastLine) {
  const char text[] = "first\r\n\tsecond\n\nlast";
  LineReader reader(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text), std::strlen(text)));
  EXPECT_STREQ(reader.NextLine(), "first");
  EXPECT_STREQ(reader.NextLine(), "second");
  // The carriage return and the leading tab are dropped, and the empty line still comes back as an
  // empty string; "last" lacks a line feed, so the next call gives null.
  EXPECT_STREQ(reader.NextLine(), "");
  EXPECT_EQ(reader.NextLine(), nullptr);
  // Only the three finished lines count.
  EXPECT_EQ(reader.linesRead(), 3);

  std::string longLine(1500, 'a');
  longLine += '\n';
  LineReader cut(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(longLine.data()), longLine.size()));
  // A 1500-character line is handed out as 999 characters and then the remaining 501.
  EXPECT_EQ(std::strlen(cut.NextLine()), 999u);
  EXPECT_EQ(std::strlen(cut.NextLine()), 501u);

  // A path that cannot be opened gives null on the first call.
  LineReader missing("no such file.txt");
  EXPECT_EQ(missing.NextLine(), nullptr);
}

}  // namespace
