// Scripted input devices and a recording sound device, installed below the
// client's input and audio modules.
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/input/input.h"

// What the fake input devices read and how they fail.
struct FakeInput {
  // Indexed by scan code; key() stores 0x80 for down and 0 for up.
  uint8_t keys[256] = {};
  platform::MouseState mouse;
  platform::JoystickState joystick;
  std::vector<std::string> joysticks;
  // Results that the next keyboard reads give before they succeed.
  std::deque<platform::InputResult> keyboardFailures;
  // Counts acquire() calls on keyboard devices only.
  int keyboardAcquires = 0;
  // Makes the factory return no system for requested versions below 0x0500.
  bool failSystem3 = false;
  bool failKeyboardCreate = false;
  bool failMouseCooperation = false;
  // Makes setting the RotationZ range report Unsupported rather than Failed.
  bool failRotationZRange = false;

  void key(uint8_t scan, bool down) { keys[scan] = down ? 0x80 : 0; }
  void releaseAll() { std::memset(keys, 0, sizeof keys); }
};

// A device of one kind reading the shared FakeInput, so a test can change keys or mouse state
// between reads. setDataFormat fails for any format other than the device's own kind.
class FakeInputDevice final : public platform::InputDevice {
 public:
  FakeInputDevice(FakeInput& in, platform::InputDeviceKind kind) : in_(in), kind_(kind) {}
  platform::InputResult setDataFormat(platform::InputDeviceKind f) override {
    return f == kind_ ? ok : platform::InputResult::Failed;
  }
  // Fails only for a mouse, and only while failMouseCooperation is set.
  platform::InputResult setCooperativeLevel(platform::Window, uint32_t) override {
    return kind_ == platform::InputDeviceKind::Mouse && in_.failMouseCooperation
               ? platform::InputResult::Failed
               : ok;
  }
  platform::InputResult setBufferSize(uint32_t) override { return ok; }
  platform::InputResult setAxisRange(platform::JoystickAxis axis, int32_t, int32_t) override {
    return axis == platform::JoystickAxis::RotationZ && in_.failRotationZRange
               ? platform::InputResult::Unsupported
               : ok;
  }
  platform::InputResult setDeadZone(platform::JoystickAxis, uint32_t) override { return ok; }
  platform::InputResult deviceInfo(platform::InputDeviceInfo* info) override {
    info->kind = kind_;
    return ok;
  }
  platform::InputResult acquire() override {
    if (kind_ == platform::InputDeviceKind::Keyboard) ++in_.keyboardAcquires;
    return ok;
  }
  platform::InputResult unacquire() override { return ok; }
  // Each queued failure is used up by one read, filling the buffer with 0xFF and returning that
  // result. Once the queue is empty, the read copies the current keys.
  platform::InputResult readKeyboard(uint8_t (&keys)[256]) override {
    if (!in_.keyboardFailures.empty()) {
      const auto r = in_.keyboardFailures.front();
      in_.keyboardFailures.pop_front();
      std::memset(keys, 0xFF, sizeof keys);  // whatever a failed read leaves
      return r;
    }
    std::memcpy(keys, in_.keys, sizeof keys);
    return ok;
  }
  platform::InputResult readMouse(platform::MouseState* state) override {
    *state = in_.mouse;
    return ok;
  }
  platform::InputResult readJoystick(platform::JoystickState* state) override {
    *state = in_.joystick;
    return ok;
  }

 private:
  static constexpr platform::InputResult ok = platform::InputResult::Ok;
  FakeInput& in_;
  platform::InputDeviceKind kind_;
};

class FakeInputSystem final : public platform::InputSystem {
 public:
  explicit FakeInputSystem(FakeInput& in) : in_(in) {}
  // Returns null for a keyboard while failKeyboardCreate is set, and for a joystick index outside
  // the joysticks list. With two names, indices 0 and 1 get devices and 2 gets null.
  std::unique_ptr<platform::InputDevice> createDevice(platform::InputDeviceKind kind,
                                                      int32_t joystick) override {
    if (kind == platform::InputDeviceKind::Keyboard && in_.failKeyboardCreate) return nullptr;
    if (kind == platform::InputDeviceKind::Joystick &&
        (joystick < 0 || joystick >= static_cast<int32_t>(in_.joysticks.size())))
      return nullptr;
    return std::make_unique<FakeInputDevice>(in_, kind);
  }
  std::vector<std::string> enumerateJoysticks() override { return in_.joysticks; }

 private:
  FakeInput& in_;
};

// Installs the fake input for the lifetime of the object.
class ScopedFakeInput {
 public:
  // The factory captures the FakeInput by reference, so it must outlive this object.
  explicit ScopedFakeInput(FakeInput& in)
      : scope_([&in](uint32_t version) -> std::unique_ptr<platform::InputSystem> {
          if (version < 0x0500 && in.failSystem3) return nullptr;
          return std::make_unique<FakeInputSystem>(in);
        }) {}

 private:
  platform::ScopedInputSystemFactory scope_;
};

// A sound device that records what it is asked. Samples play until halted
// or until the test finishes them.
struct FakeAudio {
  // One loaded or copied sample. sound is the handle of the load it came from, and volume, pan and
  // loops stay -1 until set.
  struct Sample {
    int32_t sound = 0;  // which load it shares
    int32_t status = platform::kSampleDone;
    int32_t volume = -1, pan = -1, loops = -1, startMs = 0;
  };
  std::map<int32_t, Sample> samples;
  // Loads and copies take handles in sequence. A first load is 100, and a copy of it is 101 with
  // sound 100.
  int32_t nextHandle = 100;
  int loads = 0;
  int unloads = 0;
  bool providerOpens = true;
  std::vector<int32_t> samples3D;
  std::map<int32_t, int32_t> status3D;
  int32_t cdTrackCount = 3;
  std::vector<std::pair<uint32_t, uint32_t>> cdPlays;
  std::vector<std::string> calls;

  int32_t playingCount() const {
    int32_t n = 0;
    for (const auto& [h, s] : samples) n += s.status == platform::kSamplePlaying;
    return n;
  }
};

class FakeAudioDevice final : public platform::AudioDevice {
 public:
  explicit FakeAudioDevice(FakeAudio& a) : a_(a) {}
  // Images under 4 bytes fail with 0 and are not counted as loads.
  int32_t quickLoad(std::span<const uint8_t> image) override {
    if (image.size() < 4) return 0;
    ++a_.loads;
    const int32_t h = a_.nextHandle++;
    a_.samples[h].sound = h;
    return h;
  }
  // Copying an unknown handle gives 0; a copy shares its source's sound.
  int32_t quickCopy(int32_t sample) override {
    if (!a_.samples.count(sample)) return 0;
    const int32_t h = a_.nextHandle++;
    a_.samples[h].sound = a_.samples[sample].sound;
    return h;
  }
  void quickUnload(int32_t sample) override {
    // Adds only what was actually erased, so unloading an unknown or already unloaded handle
    // counts 0.
    a_.unloads += static_cast<int>(a_.samples.erase(sample));
  }
  bool quickPlay(int32_t sample, int32_t loops) override {
    auto* s = find(sample);
    if (!s) return false;
    s->status = platform::kSamplePlaying;
    s->loops = loops;
    return true;
  }
  void quickHalt(int32_t sample) override {
    if (auto* s = find(sample)) s->status = platform::kSampleDone;
  }
  void quickSetVolume(int32_t sample, int32_t volume, int32_t pan) override {
    if (auto* s = find(sample)) {
      s->volume = volume;
      s->pan = pan;
    }
  }
  // Unknown handles report 0.
  int32_t quickStatus(int32_t sample) override {
    auto* s = find(sample);
    return s ? s->status : 0;
  }
  int32_t quickMsPosition(int32_t sample) override {
    auto* s = find(sample);
    return s ? s->startMs : 0;
  }
  // Every known sample is 1000 ms long.
  int32_t quickMsLength(int32_t sample) override { return find(sample) ? 1000 : 0; }
  void quickSetSpeed(int32_t, int32_t) override {}
  void quickSetMsPosition(int32_t sample, int32_t ms) override {
    if (auto* s = find(sample)) s->startMs = ms;
  }
  std::vector<platform::Audio3DProvider> providers3D() override { return {{1, "Fake 3D"}}; }
  // Returns 0 only for provider 1 while providerOpens is set, otherwise 7.
  int32_t open3DProvider(int32_t number) override {
    return a_.providerOpens && number == 1 ? 0 : 7;
  }
  std::string errorText() override { return "fake"; }
  // Hands out at most 20 handles, 5000 to 5019; the next request gets 0.
  int32_t allocate3DSample() override {
    if (a_.samples3D.size() >= 20) return 0;
    const int32_t h = 5000 + static_cast<int32_t>(a_.samples3D.size());
    a_.samples3D.push_back(h);
    return h;
  }
  int32_t openListener() override { return 1; }
  // Records the position truncated to whole numbers, as "listener x y z".
  void setListenerPosition(int32_t, float x, float y, float z) override {
    a_.calls.push_back("listener " + std::to_string(static_cast<int>(x)) + " " +
                       std::to_string(static_cast<int>(y)) + " " +
                       std::to_string(static_cast<int>(z)));
  }
  // Records the pairing and succeeds only when the quick sample is known.
  bool set3DSampleSound(int32_t s3d, int32_t quick) override {
    a_.calls.push_back("sound3d " + std::to_string(s3d) + " " + std::to_string(quick));
    return find(quick) != nullptr;
  }
  void set3DSamplePosition(int32_t, float, float, float) override {}
  void set3DSampleDistances(int32_t, float, float) override {}
  void set3DSampleLoopCount(int32_t, int32_t) override {}
  void start3DSample(int32_t s3d) override { a_.status3D[s3d] = platform::kSamplePlaying; }
  // A 3D sample reports kSampleFree until start3DSample has run for it.
  int32_t status3DSample(int32_t s3d) override {
    auto it = a_.status3D.find(s3d);
    return it == a_.status3D.end() ? platform::kSampleFree : it->second;
  }
  int32_t cdTracks() override { return a_.cdTrackCount; }
  // Track n spans (n - 1) * 60000 to n * 60000, so track 2 spans 60000 to 120000; tracks outside 1
  // to cdTrackCount fail.
  bool cdTrackInfo(int32_t track, uint32_t* start, uint32_t* end) override {
    if (track < 1 || track > a_.cdTrackCount) return false;
    *start = static_cast<uint32_t>(track - 1) * 60000;
    *end = static_cast<uint32_t>(track) * 60000;
    return true;
  }
  bool cdPlay(uint32_t start, uint32_t end) override {
    a_.cdPlays.emplace_back(start, end);
    return true;
  }
  void cdStop() override {}

 private:
  FakeAudio::Sample* find(int32_t h) {
    auto it = a_.samples.find(h);
    return it == a_.samples.end() ? nullptr : &it->second;
  }
  FakeAudio& a_;
};
