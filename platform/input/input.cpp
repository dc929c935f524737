// Devices over the window layer's keyboard and mouse state and SDL's
// joysticks. SDL's event queue is pumped by the window layer; the keyboard
// reads the key state that the window layer keeps from it, so scripted input
// and real keys reach the game the same way.
#include "platform/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/os/system.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"

namespace platform {
namespace {

// Guards the test factory, which createInputSystem reads and ScopedInputSystemFactory swaps.
std::mutex gFactoryMutex;
InputSystemFactory gFactory;

constexpr int kAxes = static_cast<int>(JoystickAxis::Count);

// Wheel motion arrives only as events; a watch counts it for the mouse.
std::atomic<int32_t> gWheel{0};
// One wheel notch reported by SDL as y = 1 adds 120; the total is shared by every mouse device and
// is taken and zeroed by each mouse read.
int wheelWatch(void*, SDL_Event* e) {
  if (e->type == SDL_MOUSEWHEEL) gWheel.fetch_add(e->wheel.y * 120);
  return 0;
}

bool sdlJoysticks() {
  // Evaluated once: headless runs never get joysticks, and a failed SDL subsystem init is not
  // retried.
  static bool ok = [] {
    if (isHeadless()) return false;
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  }();
  return ok;
}

class Device final : public InputDevice {
 public:
  Device(InputDeviceKind kind, SDL_Joystick* joystick) : kind_(kind), joystick_(joystick) {
    // Each axis starts at the range -1000 to 1000 with no dead zone until setAxisRange and
    // setDeadZone change it.
    for (auto& r : range_) r = {-1000, 1000};
    if (kind_ == InputDeviceKind::Mouse && !isHeadless()) SDL_AddEventWatch(wheelWatch, nullptr);
  }
  ~Device() override {
    unacquire();
    if (joystick_) SDL_JoystickClose(joystick_);
    if (kind_ == InputDeviceKind::Mouse && !isHeadless()) SDL_DelEventWatch(wheelWatch, nullptr);
  }

  InputResult setDataFormat(InputDeviceKind format) override {
    if (format != kind_) return InputResult::Failed;
    formatSet_ = true;
    return InputResult::Ok;
  }

  InputResult setCooperativeLevel(Window window, uint32_t flags) override {
    // Exactly one of exclusive and non-exclusive, and exactly one of foreground and background,
    // must be set; both or neither fail.
    const bool exclusive = flags & kInputExclusive, shared = flags & kInputNonExclusive;
    const bool fore = flags & kInputForeground, back = flags & kInputBackground;
    if (!isWindow(window) || exclusive == shared || fore == back) return InputResult::Failed;
    // An exclusive keyboard in the background would take the keys of every
    // other program: refused as it always was.
    if (kind_ == InputDeviceKind::Keyboard && exclusive && back) return InputResult::Failed;
    window_ = window;
    flags_ = flags;
    return InputResult::Ok;
  }

  // Buffer size is accepted and ignored, since no buffered events are kept.
  InputResult setBufferSize(uint32_t) override { return InputResult::Ok; }

  InputResult setAxisRange(JoystickAxis axis, int32_t minimum, int32_t maximum) override {
    if (kind_ != InputDeviceKind::Joystick || minimum >= maximum) return InputResult::Failed;
    if (!hasAxis(axis)) return InputResult::Unsupported;
    // JoystickAxis::All writes every axis slot, including ones the stick lacks.
    for (int a : axesOf(axis)) range_[a] = {minimum, maximum};
    return InputResult::Ok;
  }

  InputResult setDeadZone(JoystickAxis axis, uint32_t tenThousandths) override {
    // The dead zone is in ten-thousandths of half travel: 10000 swallows every position, 0 none.
    if (kind_ != InputDeviceKind::Joystick || tenThousandths > 10000) return InputResult::Failed;
    if (!hasAxis(axis)) return InputResult::Unsupported;
    for (int a : axesOf(axis)) deadZone_[a] = tenThousandths;
    return InputResult::Ok;
  }

  InputResult deviceInfo(InputDeviceInfo* info) override {
    if (!info) return InputResult::Failed;
    info->kind = kind_;
    info->name = kind_ == InputDeviceKind::Keyboard ? "Keyboard"
                 : kind_ == InputDeviceKind::Mouse  ? "Mouse"
                 : SDL_JoystickName(joystick_)      ? SDL_JoystickName(joystick_)
                                                    : "Joystick";
    return InputResult::Ok;
  }

  InputResult acquire() override {
    if (!formatSet_ || !window_) return InputResult::Failed;
    // A second acquire succeeds without rechecking focus.
    if (acquired_) return InputResult::Ok;
    if ((flags_ & kInputForeground) && activeWindow() != window_)
      return InputResult::OtherHasPriority;
    acquired_ = true;
    if (kind_ == InputDeviceKind::Mouse) {
      lastCursor_ = cursorPos();
      if (!isHeadless()) {
        if (flags_ & kInputExclusive) SDL_SetRelativeMouseMode(SDL_TRUE);
        // Reading the relative state here and zeroing the wheel discards motion from before the
        // acquire, so the first read reports only movement made since.
        SDL_GetRelativeMouseState(nullptr, nullptr);
        gWheel.store(0);
      }
    }
    return InputResult::Ok;
  }

  InputResult unacquire() override {
    if (!acquired_) return InputResult::Ok;
    acquired_ = false;
    if (kind_ == InputDeviceKind::Mouse && !isHeadless() && (flags_ & kInputExclusive))
      SDL_SetRelativeMouseMode(SDL_FALSE);
    return InputResult::Ok;
  }

  InputResult readKeyboard(uint8_t (&keys)[256]) override {
    if (kind_ != InputDeviceKind::Keyboard) return InputResult::Unsupported;
    if (InputResult r = readable(); r != InputResult::Ok) return r;
    std::fill(std::begin(keys), std::end(keys), uint8_t{0});
    // Key 0 is skipped, and only the high bit of the key state means held. Extended keys land at
    // scan | 0x80, e.g. extended scan 0x1C lands at index 0x9C; scan codes outside 1..0x7F are
    // dropped.
    for (int vk = 1; vk < 256; ++vk) {
      if (!(getAsyncKeyState(vk) & 0x8000)) continue;
      bool extended = false;
      const int scan = scanCodeOfVirtualKey(vk, &extended);
      if (scan > 0 && scan < 0x80) keys[scan | (extended ? 0x80 : 0)] = 0x80;
    }
    return InputResult::Ok;
  }

  InputResult readMouse(MouseState* state) override {
    if (kind_ != InputDeviceKind::Mouse) return InputResult::Unsupported;
    if (InputResult r = readable(); r != InputResult::Ok) return r;
    *state = MouseState{};
    // Without SDL there is no relative motion or wheel, so motion is the cursor delta since the
    // previous read and z stays 0.
    if (isHeadless()) {
      const Point now = cursorPos();
      state->x = now.x - lastCursor_.x;
      state->y = now.y - lastCursor_.y;
      lastCursor_ = now;
    } else {
      int x = 0, y = 0;
      SDL_GetRelativeMouseState(&x, &y);
      state->x = x;
      state->y = y;
      state->z = gWheel.exchange(0);
    }
    static constexpr int kButtons[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    for (int i = 0; i < 3; ++i)
      if (getAsyncKeyState(kButtons[i]) & 0x8000) state->buttons[i] = 0x80;
    return InputResult::Ok;
  }

  InputResult readJoystick(JoystickState* state) override {
    if (kind_ != InputDeviceKind::Joystick) return InputResult::Unsupported;
    if (InputResult r = readable(); r != InputResult::Ok) return r;
    *state = JoystickState{};
    // A detached stick reports InputLost with a zeroed state, but stays acquired.
    if (!joystick_ || !SDL_JoystickGetAttached(joystick_)) return InputResult::InputLost;
    SDL_JoystickUpdate();
    const int count = SDL_JoystickNumAxes(joystick_);
    for (int a = 0; a < kAxes; ++a) {
      const int sdlAxis = sdlAxisOf(a);
      if (sdlAxis >= count) continue;
      state->axes[a] = scaleAxis(a, SDL_JoystickGetAxis(joystick_, sdlAxis));
    }
    // At most 32 buttons are reported, the size the state holds.
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
    for (int b = 0; b < buttons; ++b)
      if (SDL_JoystickGetButton(joystick_, b)) state->buttons[b] = 0x80;
    return InputResult::Ok;
  }

 private:
  struct Range {
    int32_t minimum, maximum;
  };

  // SDL's axis order for the axes we name: x, y, throttle/z, twist, then
  // the further ones.
  static int sdlAxisOf(int axis) {
    static constexpr int kMap[kAxes] = {0, 1, 2, 3, 4, 5, 6};
    return kMap[axis];
  }

  bool hasAxis(JoystickAxis axis) const {
    if (axis == JoystickAxis::All) return true;
    // An axis exists when its SDL index is below the stick's axis count; All always counts as
    // present.
    return joystick_ && sdlAxisOf(static_cast<int>(axis)) < SDL_JoystickNumAxes(joystick_);
  }

  static std::vector<int> axesOf(JoystickAxis axis) {
    if (axis != JoystickAxis::All) return {static_cast<int>(axis)};
    std::vector<int> all;
    for (int a = 0; a < kAxes; ++a) all.push_back(a);
    return all;
  }

  int32_t scaleAxis(int axis, int16_t raw) const {
    // Travel is the distance from centre in ten-thousandths: -32768 and 32767 both give 10000, and
    // 16384 gives 5000.
    const int64_t travel = raw < 0 ? -int64_t{raw} * 10000 / 32768 : int64_t{raw} * 10000 / 32767;
    // Inside the dead zone the result is the range midpoint: 0 for the default -1000..1000.
    if (travel <= deadZone_[axis])
      return static_cast<int32_t>((int64_t{range_[axis].minimum} + range_[axis].maximum) / 2);
    const int64_t lo = range_[axis].minimum, hi = range_[axis].maximum;
    // Outside the dead zone, raw values map linearly over the whole range, not from the dead zone
    // edge: -32768 gives lo, 32767 gives hi, and 0 gives -1000 + 65536000/65535, which truncates
    // to 0.
    return static_cast<int32_t>(lo + (int64_t{raw} + 32768) * (hi - lo) / 65535);
  }

  InputResult readable() {
    if (!acquired_) return InputResult::NotAcquired;
    // Losing focus with the foreground flag set unacquires the device, so later reads return
    // NotAcquired until the game acquires it again.
    if ((flags_ & kInputForeground) && activeWindow() != window_) {
      unacquire();
      return InputResult::InputLost;
    }
    return InputResult::Ok;
  }

  InputDeviceKind kind_;
  SDL_Joystick* joystick_;
  bool formatSet_ = false;
  bool acquired_ = false;
  Window window_ = nullptr;
  uint32_t flags_ = 0;
  Point lastCursor_;
  Range range_[kAxes];
  uint32_t deadZone_[kAxes] = {};
};

class System final : public InputSystem {
 public:
  explicit System(bool joysticks) : joysticks_(joysticks) {}

  std::unique_ptr<InputDevice> createDevice(InputDeviceKind kind, int32_t joystick) override {
    // Keyboard and mouse devices are always created; their format and window are checked later, in
    // acquire.
    if (kind != InputDeviceKind::Joystick) return std::make_unique<Device>(kind, nullptr);
    // Joysticks need an input version of at least 0x0500, a working SDL joystick subsystem and an
    // index within the sticks SDL currently sees.
    if (!joysticks_ || !sdlJoysticks() || joystick < 0 || joystick >= SDL_NumJoysticks())
      return nullptr;
    SDL_Joystick* j = SDL_JoystickOpen(joystick);
    if (!j) return nullptr;
    return std::make_unique<Device>(kind, j);
  }

  std::vector<std::string> enumerateJoysticks() override {
    std::vector<std::string> names;
    if (!joysticks_ || !sdlJoysticks()) return names;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      const char* name = SDL_JoystickNameForIndex(i);
      names.emplace_back(name ? name : "Joystick");
    }
    return names;
  }

 private:
  bool joysticks_;
};

}  // namespace

std::unique_ptr<InputSystem> createInputSystem(uint32_t version) {
  {
    std::lock_guard lock(gFactoryMutex);
    // The factory runs while the lock is held, so it must not call createInputSystem itself; the
    // mutex is not recursive.
    if (gFactory) return gFactory(version);
  }
  return std::make_unique<System>(version >= 0x0500);
}

ScopedInputSystemFactory::ScopedInputSystemFactory(InputSystemFactory factory) {
  std::lock_guard lock(gFactoryMutex);
  // The previous factory is kept so nested scopes restore in reverse order of creation.
  previous_ = std::move(gFactory);
  gFactory = std::move(factory);
}

ScopedInputSystemFactory::~ScopedInputSystemFactory() {
  std::lock_guard lock(gFactoryMutex);
  gFactory = std::move(previous_);
}

}  // namespace platform
