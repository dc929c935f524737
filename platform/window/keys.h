// Virtual keys by name, and the PC set-1 scan code each one sends.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// "ESCAPE", "RETURN", "F1", "A", "1", "SHIFT" ...: the virtual-key name
// without its "VK_" prefix, compared without regard to case; a decimal
// number is taken as the key code itself.
std::optional<int> virtualKeyFromName(std::string_view name);

// The set-1 scan code of a virtual key, 0 when it has none; extended keys
// (the cursor block, right Ctrl and Alt ...) set *extended.
int scanCodeOfVirtualKey(int vk, bool* extended = nullptr);
// The virtual key that a set-1 scan code stands for, 0 when none.
int virtualKeyOfScanCode(int scanCode, bool extended);

}  // namespace platform
