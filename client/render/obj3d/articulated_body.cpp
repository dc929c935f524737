/*
 * Parses keyframe text into tracks of per-frame rotation and position, and poses hierarchy members
 * from them. An ArticulatedBody keeps a list of tracks: keyed tracks own their frames, follower
 * tracks point at another track's keys and reuse the rotation it last computed, and member-only
 * tracks carry just a fixed pose. Pose walks the list in insertion order. AddPart requires its
 * source to exist already, so a source is posed before its followers in the same pass.
 */
#include "client/render/obj3d/articulated_body.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "client/render/obj3d/hierarchy.h"
#include "client/util/token_file.h"

namespace {
int32_t roundAngle(float v) {
  // NaN, infinities and magnitudes that would not fit an int32 give 0 instead of an undefined
  // conversion.
  return std::isfinite(v) && std::fabs(v) < 2.0e9f ? int32_t(std::lround(v)) : 0;
}

KeyframeTrack parse(TokenFile& file) {
  KeyframeTrack t;
  int32_t announced = -1;
  int32_t stored = 0;
  float first[3] = {};
  int tokens;
  while ((tokens = file.NextLine()) > 0) {
    if (tokens == 2 && strcasecmp(file.Token(0), "Frames:") == 0) {
      // A second "Frames:" line is a frame count given again: ignored.
      if (announced >= 0) continue;
      const long n = std::strtol(file.Token(1), nullptr, 10);
      // A non-numeric or non-positive count gives an empty track.
      if (n < 1) return KeyframeTrack{};
      // Counts above kKeyframeMaxFrames are capped; storage is zeroed, so frame 0's position stays
      // zero.
      announced = int32_t(std::min<long>(n, kKeyframeMaxFrames));
      t.rotation.assign(size_t(announced) * 3, 0.0f);
      t.position.assign(size_t(announced) * 3, 0.0f);
      continue;
    }
    // Frame lines before the count, and beyond it, have nowhere to go.
    if (tokens != 6 || announced < 0 || stored >= announced) continue;
    float v[6];
    // Tokens are position x, y, z then rotation x, y, z; unparsable tokens read as 0.
    for (int i = 0; i < 6; ++i) v[i] = std::strtof(file.Token(i), nullptr);
    float* rot = &t.rotation[size_t(stored) * 3];
    // Rotations are scaled by 4, with the second and third axes swapped.
    rot[0] = 4.0f * v[3];
    rot[1] = 4.0f * v[5];
    rot[2] = 4.0f * v[4];
    // The first frame's position, with y and z swapped the same way, becomes the base.
    if (stored == 0) {
      first[0] = v[0];
      first[1] = v[2];
      first[2] = v[1];
      t.base[0] = first[0];
      t.base[1] = first[1];
      t.base[2] = first[2];
    }
    // Frame 0 is the base itself, whatever its tokens hold.
    float* pos = &t.position[size_t(stored) * 3];
    if (stored > 0) {
      // Later frames store offsets from the base, x and z times 8 and y times -12. Example: base
      // tokens (1, 2, 3) and frame tokens (2, 2, 4) give base (1, 3, 2) and offset (8, -12, 0).
      pos[0] = 8.0f * (v[0] - t.base[0]);
      pos[1] = -12.0f * (v[2] - t.base[1]);
      pos[2] = 8.0f * (v[1] - t.base[2]);
    }
    ++stored;
  }
  if (stored == 0) return KeyframeTrack{};
  t.frameCount = stored;
  // Trims to the frames actually read when fewer than announced.
  t.rotation.resize(size_t(stored) * 3);
  t.position.resize(size_t(stored) * 3);
  return t;
}
}  // namespace

KeyframeTrack ParseKeyframes(std::span<const uint8_t> text) {
  TokenFile file;
  file.OpenMemory(text.data(), text.size());
  return parse(file);
}

bool ArticulatedBody::addKeys(KeyframeTrack keys, uint32_t member, bool drivesPosition) {
  if (keys.frameCount < 1) return false;
  auto track = std::make_unique<Track>();
  // Keys live in their own heap object, so a follower's pointer to them stays valid as tracks_
  // grows.
  track->keys = std::make_unique<KeyframeTrack>(std::move(keys));
  track->member = member;
  track->drivesPosition = drivesPosition ? 1 : 0;
  tracks_.push_back(std::move(track));
  return true;
}

bool ArticulatedBody::LoadPart(const char* datName, uint32_t member, bool drivesPosition) {
  TokenFile file;
  file.Open(datName ? datName : "", false);
  return addKeys(parse(file), member, drivesPosition);
}

bool ArticulatedBody::LoadPartText(std::span<const uint8_t> text, uint32_t member,
                                   bool drivesPosition) {
  return addKeys(ParseKeyframes(text), member, drivesPosition);
}

bool ArticulatedBody::AddPart(uint32_t sourceMember, uint32_t member) {
  // FindTrack gives the first track for the member; a follower or member-only source has no keys
  // and is refused, so followers never chain.
  Track* source = FindTrack(sourceMember);
  if (!source || !source->keys) return false;
  auto track = std::make_unique<Track>();
  track->follows = source->keys.get();
  track->member = member;
  tracks_.push_back(std::move(track));
  return true;
}

void ArticulatedBody::AddMember(uint32_t member) {
  auto track = std::make_unique<Track>();
  track->member = member;
  tracks_.push_back(std::move(track));
}

ArticulatedBody::Track* ArticulatedBody::FindTrack(uint32_t member) {
  for (auto& t : tracks_)
    if (t->member == member) return t.get();
  return nullptr;
}

bool ArticulatedBody::SetPartPose(uint32_t member, int32_t heading, int32_t pitch, int32_t roll) {
  Track* t = FindTrack(member);
  if (!t) return false;
  const int32_t v[3] = {heading, pitch, roll};
  for (int i = 0; i < 3; ++i) {
    // Only the first track for the member changes; the int copy lets unchanged components skip the
    // float conversion.
    if (t->fixedInt[i] == v[i]) continue;
    t->fixedInt[i] = v[i];
    t->fixed[i] = float(v[i]);
  }
  return true;
}

void ArticulatedBody::Pose(Hierarchy& hierarchy, int32_t frame, float scale) {
  for (auto& tp : tracks_) {
    Track& t = *tp;
    const int32_t member = int32_t(t.member);
    if (t.keys) {
      KeyframeTrack& k = *t.keys;
      // An out-of-range frame leaves the member and k.current as they were, so followers then
      // reuse the source's previous rotation.
      if (frame < 0 || frame >= k.frameCount) continue;
      const float* pos = &k.position[size_t(frame) * 3];
      const float* rot = &k.rotation[size_t(frame) * 3];
      if (t.drivesPosition)
        hierarchy.SetMemberPosition(member, scale * pos[0], scale * pos[1], scale * pos[2]);
      // scale multiplies the keyed rotation as well as the position, while the fixed offset is
      // added unscaled; current is stored on the keys for followers to read.
      for (int i = 0; i < 3; ++i) k.current[i] = scale * rot[i] + t.fixed[i];
      hierarchy.SetMemberRotation(member, roundAngle(k.current[0]), roundAngle(k.current[1]),
                                  roundAngle(k.current[2]));
    } else if (t.follows) {
      // A follower adds its own fixed offset to the source's last rotation and never sets a
      // position.
      hierarchy.SetMemberRotation(member, roundAngle(t.follows->current[0] + t.fixed[0]),
                                  roundAngle(t.follows->current[1] + t.fixed[1]),
                                  roundAngle(t.follows->current[2] + t.fixed[2]));
    } else {
      hierarchy.SetMemberRotation(member, roundAngle(t.fixed[0]), roundAngle(t.fixed[1]),
                                  roundAngle(t.fixed[2]));
    }
  }
}
