/*
 * Helpers for checking that a file exists, splitting key-value lines, tokenising by delimiter sets
 * and converting angles. VectorAngle and NormalizeAngle both return values in [0, 2*kMapPi).
 */
#include "frontend/screens/campaign/text_utils.h"

#include <cmath>
#include <cstring>

#include "client/util/slapi.h"

bool DataFileExists(const char* path) {
  if (!path || !*path) return false;
  int32_t size = 0;
  // The file is opened only to test for it; the size it reports is not used.
  SLAPI::SlFilePtr file = SLAPI::FOPEN(path, &size);
  if (!file) return false;
  SLAPI::FCLOSE(file);
  return true;
}

std::pair<std::string, std::string> SplitString(const char* line) {
  if (!line) return {};
  std::string text(line);
  text = text.substr(0, text.find_first_of("\r\n"));
  // For "KEY = VALUE", the key ends at 3 and the value starts at 6, after the run of spaces and
  // '='.
  const size_t keyEnd = text.find_first_of(" =\n");
  if (keyEnd == std::string::npos) return {text, {}};
  const size_t valueStart = text.find_first_not_of(" =\n", keyEnd);
  if (valueStart == std::string::npos) return {text, {}};
  return {text.substr(0, keyEnd), text.substr(valueStart)};
}

TokenList::TokenList(const char* text, const char* delimiters) {
  if (!text || !delimiters) return;
  delimiters_ = *delimiters ? delimiters : "\n\r\t";
  const std::string buffer(text);
  size_t at = 0;
  while ((at = buffer.find_first_not_of(delimiters_, at)) != std::string::npos) {
    const size_t end = buffer.find_first_of(delimiters_, at);
    // A token runs to the next delimiter or to the end of the text.
    tokens_.push_back(buffer.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end;
  }
}

const char* TokenList::Get(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return tokens_[size_t(index)].c_str();
}

namespace {
const double kDegreesPerRadian = 180.0 / kMapPi;
}

double VectorAngle(double x0, double y0, double x1, double y1) {
  // y is negated because screen y grows downward. The angle is then shifted from (-pi, pi] into
  // [0, 2 pi).
  const double angle = std::atan2(-(y1 - y0), x1 - x0);
  return angle < 0 ? angle + 2 * kMapPi : angle;
}

double DegreesToRadians(double v) { return v / kDegreesPerRadian; }
double RadiansToDegrees(double v) { return v * kDegreesPerRadian; }

double NormalizeAngle(double a) {
  // NaN and infinities map to 0 instead of spreading through fmod.
  if (!std::isfinite(a)) return 0;
  const double turn = 2 * kMapPi;
  a = std::fmod(a, turn);
  if (a < 0) a += turn;
  // fmod of a tiny negative angle can round up to a whole turn.
  if (a >= turn) a -= turn;
  return a;
}
