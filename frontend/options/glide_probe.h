// Whether a Glide library is present: the client's Glide binders, which the
// front end calls once while it lists the display devices. True when the
// library loaded and offered every entry point the renderer binds.
#pragma once

#include "client/util/glide_binding.h"
