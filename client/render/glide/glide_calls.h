// Calls into the bound libraries: the entry point of a name, as its type.
// A name outside the version's list does not compile.
#pragma once

#include "client/util/glide_binding.h"

#define GR3(Type, name) glide3Proc<platform::glide::Type>(glide3Index(name))
#define GR2(Type, name) glide2Proc<platform::glide::Type>(glide2Index(name))
// A name both versions export, of the version in use.
#define GRV(version2, Type, name) ((version2) ? GR2(Type, name) : GR3(Type, name))
