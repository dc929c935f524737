// The full-screen video player the screen switcher shows for the logos,
// the intros and the campaign's films: one file found in the data, its
// frames shown centred at the video's own pace, its sound on the sound
// device while the game's sound rests. A key (space, Escape) or a click
// ends it early.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/ui/gadget.h"

namespace platform {
class AudioDevice;
class VideoFile;
}  // namespace platform

class Smacker : public Gadget {
 public:
  static const char* const kClassName;
  Smacker(const char* name, const char* fileName);
  ~Smacker() override;
  bool IsA(const char* className) const override;
  const char* ClassName() const override;

  // Starts playing; false (and done) when the file is missing or no video.
  bool Open();
  bool IsDone() const { return done != 0; }

  void Destroy() override;
  void Draw(const ZVGRect& clip) override;
  void Tick(uint32_t elapsedMs) override;
  void OnKeyUp(const KeyEvent& key) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;

  // Where the frame sits inside the gadget (centred; may stick out).
  ZVGRect FrameRect() const;

  int32_t frameTicks = 0;
  uint32_t clockMs = 0;
  std::string fileName;
  uint8_t done = 1;
  std::unique_ptr<platform::VideoFile> video;
  std::vector<uint32_t> pixels;
  int32_t framesShown = 0;

 private:
  void closeAll();
  void startSound();
  // Where a whole frame at frame goes when written straight into the
  // current DC; null when it has to go through pixels.
  uint32_t* directTarget(const ZVGRect& frame) const;

  bool opened_ = false;
  std::unique_ptr<platform::AudioDevice> audio_;
  int32_t soundHandle_ = 0;
  bool pixelsHeld_ = false;  // pixels hold the frame last decoded
};
