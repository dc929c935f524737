// Animates the members of a hierarchy: a list of tracks, each bound to one
// member, that play keyframes from a part .dat file, follow another track's
// rotation or hold a fixed rotation.
//
// Part .dat: text through the token reader. A 2-token line "Frames: N"
// (any case) gives the frame count; each following 6-token line is a frame
// (position t0 t1 t2, rotation t3 t4 t5); other lines are skipped. At most
// N frames are stored.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class Hierarchy;

// Frames above this are not stored (far beyond any walk cycle).
inline constexpr int32_t kKeyframeMaxFrames = 100000;

struct KeyframeTrack {
  int32_t frameCount = 0;
  std::vector<float> rotation;  // 3 per frame
  std::vector<float> position;  // 3 per frame
  float base[3] = {};
  float current[3] = {};
};

// Parses a part file's text; a track without frames when it has no
// positive "Frames:" line or no frame line.
KeyframeTrack ParseKeyframes(std::span<const uint8_t> text);

class ArticulatedBody {
 public:
  struct Track {
    std::unique_ptr<KeyframeTrack> keys;
    const KeyframeTrack* follows = nullptr;
    uint32_t member = 0;
    uint8_t drivesPosition = 0;
    float fixed[3] = {};
    int32_t fixedInt[3] = {};
  };

  bool LoadPart(const char* datName, uint32_t member, bool drivesPosition);
  // The same with the file's text in hand.
  bool LoadPartText(std::span<const uint8_t> text, uint32_t member, bool drivesPosition);
  bool AddPart(uint32_t sourceMember, uint32_t member);
  void AddMember(uint32_t member);
  Track* FindTrack(uint32_t member);
  bool SetPartPose(uint32_t member, int32_t heading, int32_t pitch, int32_t roll);
  void Pose(Hierarchy& hierarchy, int32_t frame, float scale);

  int32_t TrackCount() const { return int32_t(tracks_.size()); }
  const Track& TrackAt(int32_t i) const { return *tracks_[size_t(i)]; }

 private:
  bool addKeys(KeyframeTrack keys, uint32_t member, bool drivesPosition);
  std::vector<std::unique_ptr<Track>> tracks_;
};
