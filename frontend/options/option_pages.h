// The option pages other than video, and the help display: frames the
// options screen shows under its tabs. Their controls come with their own
// pages; until then they are empty frames with their gadget names.
#pragma once

#include <string>

#include "frontend/ui/frame.h"

struct GameConfig;

// A help text the options screen can show under a tab of its name.
struct HelpTopic {
  std::string title;
  std::string text;
};

#define VORANTIS_OPTION_PAGE(Name)                   \
  class Name : public Frame {                        \
   public:                                           \
    static const char* const kClassName;             \
    explicit Name(const char* name) : Frame(name) {} \
    bool IsA(const char* className) const override;  \
    const char* ClassName() const override;          \
    void SetConfig(GameConfig* config);              \
  };

VORANTIS_OPTION_PAGE(InputOptions)
VORANTIS_OPTION_PAGE(KeyboardMouseOptions)
VORANTIS_OPTION_PAGE(SoundOptions)
VORANTIS_OPTION_PAGE(GameOptions)

#undef VORANTIS_OPTION_PAGE

class HelpDisplay : public Frame {
 public:
  static const char* const kClassName;
  explicit HelpDisplay(const char* name) : Frame(name) {}
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Clear();
  void Build(const HelpTopic& topic);
};
