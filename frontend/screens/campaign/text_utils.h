// Small text and angle helpers shared by the campaign files and the
// briefing map.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// True when the file can be opened through the resource library manager
// (a logged library or the disk).
bool DataFileExists(const char* path);

// "KEY VALUE", "KEY=VALUE" and "KEY = VALUE" all give (KEY, VALUE). The
// line is cut at its first CR or LF first; a line without separator or
// without value gives (line, "").
std::pair<std::string, std::string> SplitString(const char* line);

// A text cut into tokens as strtok cuts it: runs of delimiters separate
// tokens and never make empty ones. An empty delimiter set means "\n\r\t";
// a missing text or set gives an empty list.
class TokenList {
 public:
  TokenList(const char* text, const char* delimiters);
  // The token, or null for an index outside the list.
  const char* Get(int32_t index) const;
  int32_t Count() const { return int32_t(tokens_.size()); }

 private:
  std::string delimiters_;
  std::vector<std::string> tokens_;
};

// The angle of the vector from (x0, y0) to (x1, y1) on the screen, whose y
// grows downwards: counter-clockwise from +x with y up, in [0, 2 pi).
double VectorAngle(double x0, double y0, double x1, double y1);
double DegreesToRadians(double v);
double RadiansToDegrees(double v);
// Into [0, 2 pi); a non-finite angle gives 0.
double NormalizeAngle(double a);

// The pi the map's angle arithmetic was tuned with.
inline constexpr double kMapPi = 3.141592654;
