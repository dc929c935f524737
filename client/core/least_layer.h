// The least-layer seam lives in client/util, so that the front end, which
// does not link the client core, reports through the same seam.
#pragma once

#include "client/util/least_layer.h"
