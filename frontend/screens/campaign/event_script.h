// An Events file: the animated briefing of one mission (text pages, sound,
// map image, labelled paths and timed map commands) and the spoken
// debriefing pages. The parser is strict: every syntax error it finds ends
// the program through FatalError with the line number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MemTextFile;

// Command kinds.
enum EventCommandKind : int32_t {
  EVENT_ADD = 1,
  EVENT_ZOOM = 2,
  EVENT_PLAY = 3,
  EVENT_TRACK = 4,
  EVENT_HIGHLIGHT = 5,
  EVENT_DELETE = 6,
  EVENT_NEXTPAGE = 7,
  EVENT_FOLLOW = 8,
  EVENT_BREAKOFF = 9,
  EVENT_BLINKON = 10,
  EVENT_BLINKOFF = 11,
  EVENT_SETFONT = 12,
};

// One map command; fields a command does not set stay 0 or empty.
struct EventCommand {
  int32_t kind = 0;
  int32_t a = 0, b = 0, c = 0, d = 0;
  std::string icon, name, target;
  // The ZOOM scale; 0 keeps the map's current scale.
  int32_t parameter = 0;
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t flag = 0;
  std::string text;
};

class MapEvent {
 public:
  const EventCommand* FirstCommand() {
    cursor_ = 0;
    return NextCommand();
  }
  const EventCommand* NextCommand() {
    return cursor_ < commands.size() ? &commands[cursor_++] : nullptr;
  }

  uint32_t start = 0;     // ms
  uint32_t duration = 0;  // ms
  std::vector<EventCommand> commands;

 private:
  size_t cursor_ = 0;
};

struct EventPath {
  std::string label;
  std::vector<std::pair<int32_t, int32_t>> points;
  // (-1, -1) past the end.
  std::pair<int32_t, int32_t> Point(size_t index) const {
    return index < points.size() ? points[index] : std::pair<int32_t, int32_t>{-1, -1};
  }
};

struct TimedPage {
  uint32_t start = 0;     // ms
  uint32_t duration = 0;  // ms
  std::string text;
};

struct DebriefingBlock {
  std::string soundFile;
  std::vector<TimedPage> pages;
  const TimedPage* GetPage(int32_t index) const {
    return index >= 0 && size_t(index) < pages.size() ? &pages[size_t(index)] : nullptr;
  }
  int32_t PageCount() const { return int32_t(pages.size()); }
};

class EventScript {
 public:
  // Reads the file through the resource library manager; a file found
  // nowhere reads as empty. Events end up sorted by start time, ties in
  // file order.
  bool Open(const char* fileName);
  // The same over bytes in memory.
  bool OpenBytes(const uint8_t* data, size_t size);

  // The path with this label (without regard to case); a second path of
  // the same label is fatal.
  EventPath* FindPath(const char* label);
  MapEvent* FirstEvent();
  MapEvent* NextEvent();
  const DebriefingBlock* GetDebriefingBlock(int32_t index) const;
  int32_t DebriefingBlockCount() const { return int32_t(blocks.size()); }
  int32_t EventCount() const { return int32_t(events.size()); }
  int32_t PathCount() const { return int32_t(paths.size()); }

  // Parses one time token ("m:ss.s" or ":ss") into milliseconds; fatal
  // when the colon is missing.
  uint32_t ParseTime(const char* token) const;

  std::vector<std::string> briefingPages;
  std::string soundFile;
  std::string mapFile;
  std::vector<std::unique_ptr<EventPath>> paths;
  std::vector<std::unique_ptr<MapEvent>> events;
  std::vector<std::unique_ptr<DebriefingBlock>> blocks;
  int32_t completedPages = 0;

 private:
  class Parser;
  void Read(MemTextFile& file);
  void ParseLine(char* line);

  int32_t state_ = 0;
  int32_t lineNumber_ = 0;
  EventPath* currentPath_ = nullptr;
  MapEvent* currentEvent_ = nullptr;
  DebriefingBlock* currentBlock_ = nullptr;
  TimedPage* currentPage_ = nullptr;
  size_t eventCursor_ = 0;
};
