/*
 * Reads paths from text and walks a point along them. Parse steps a Reader cursor through the
 * "path PATH_NAME = // N" header and then N "(x,y,z)" triples. PathWalker keeps a reference to a
 * Path and, on each Advance, steers its own position toward a current target in 32 re-aimed
 * sub-steps, moving to the next target on arrival and turning back at either end.
 */
#include "client/ai/path.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "client/render/sin_cos_tables.h"
#include "client/util/slapi.h"

namespace {

// A cursor over the text with the conversions the path reader needs.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  void SkipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  // A run of non-space characters, at least one.
  bool Word() {
    const size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    return pos_ > start;
  }
  // A decimal integer after optional space, in the range of int32_t.
  bool Int(int32_t* out) {
    SkipSpace();
    bool negative = false;
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) negative = text_[pos_++] == '-';
    const size_t start = pos_;
    int64_t v = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      v = v * 10 + (text_[pos_++] - '0');
      if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    }
    if (pos_ == start) return false;
    v = negative ? -v : v;
    if (v > std::numeric_limits<int32_t>::max()) return false;
    *out = static_cast<int32_t>(v);
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Saturates to the int32_t range, so a walker far from the origin cannot wrap around.
int32_t Clamp(int64_t v) {
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

}  // namespace

Path Path::Parse(std::string_view text) {
  Reader r(text);
  int32_t count = 0;
  r.SkipSpace();
  if (!r.Literal("path")) return {};
  r.SkipSpace();
  // Word takes everything up to the next space, so the name needs white space before "=":
  // "PATH_A=" swallows the "=" and the header fails.
  if (!r.Literal("PATH_") || !r.Word()) return {};
  r.SkipSpace();
  if (!r.Literal("=")) return {};
  r.SkipSpace();
  if (!r.Literal("//") || !r.Int(&count) || count < 0) return {};
  Path path;
  for (int32_t i = 0; i < count; ++i) {
    WorldPoint p{};
    r.SkipSpace();
    if (!r.Literal("(") || !r.Int(&p.x) || !r.Literal(",") || !r.Int(&p.y) || !r.Literal(",") ||
        !r.Int(&p.z) || !r.Literal(")")) {
      return {};
    }
    path.points_.push_back(p);
  }
  return path;
}

Path Path::Load(std::string_view fileName) {
  int32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = SLAPI::FLOAD(fileName, &size);
  if (!bytes || size < 0) return {};
  return Parse({reinterpret_cast<const char*>(bytes.get()), static_cast<size_t>(size)});
}

PathWalker::PathWalker(const Path& path) : path_(path) {
  const int32_t count = path_.Count();
  if (count > 0) {
    position_ = path_.Point(0);
    target_ = path_.Point(count - 1);
  }
  // With more than two points this moves the target from the last point to point 1, so the walk
  // starts along the first segment.
  NextTarget();
}

void PathWalker::NextTarget() {
  const int32_t count = path_.Count();
  if (count <= 2) return;  // the target stays the last point
  // Example with 4 points: the targets go 1, 2, 3; index 4 turns the walk back to 2, then 1, 0;
  // index -1 turns it forward to 1 again, so neither end point is targeted twice in a row.
  if (forward_) {
    if (++index_ >= count) {
      forward_ = false;
      index_ = count - 2;
    }
  } else if (--index_ < 0) {
    index_ = 1;
    forward_ = true;
  }
  target_ = path_.Point(index_);
}

void PathWalker::Aim(int32_t subStep) {
  heading_ = HeadingTo(position_, target_);
  const float s = static_cast<float>(subStep);
  dx_ = TableSinScale(heading_, 0.0f, s);
  dz_ = TableCosScale(heading_, 0.0f, s);
}

int32_t PathWalker::Advance(int32_t distance, WorldPoint* position, bool* forward) {
  if (distance != 0 && path_.Count() > 0) {
    // Re-aiming before every sub-step keeps the walker homing in on the target instead of running
    // on along its first heading.
    const int32_t s = distance / 32;
    for (int i = 0; i < 32; ++i) {
      Aim(s);
      position_.x = Clamp(int64_t{position_.x} + dx_);
      position_.z = Clamp(int64_t{position_.z} + dz_);
      distance_ = IntDistance({position_.x, 0, position_.z}, {target_.x, 0, target_.z});
      if (distance_ < 40) {
        NextTarget();
        Aim(s);
      }
    }
  }
  if (position) *position = position_;
  if (forward) *forward = forward_;
  // A heading is 4096 units to the turn, so 2048 is half a turn: heading 100 while walking
  // backward returns 2148.
  return forward_ ? heading_ : (heading_ - 2048) & 0xFFF;
}
