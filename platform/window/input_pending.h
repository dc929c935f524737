// Whether the scripted input of VORANTIS_INPUT still holds events for this
// program that are counted in passes. A main loop that paces itself while
// idle keeps full speed while a script drives it, so a script's passes come
// as fast as before; events due at a time ("@ms") let it sleep.
#pragma once

namespace platform {

bool scriptedInputPending();

}  // namespace platform
