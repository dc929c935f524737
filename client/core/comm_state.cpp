/*
 * Both values start clear: the radio is unblocked and the help text is empty.
 */
#include "client/core/comm_state.h"

bool gRadioBlocked = false;
char gHelpText[kHelpTextSize] = "";
