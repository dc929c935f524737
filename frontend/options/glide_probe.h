// Whether a Glide library is present: the client's Glide binders, which the
// front end calls once while it lists the display devices. Non-zero when the
// library loaded and offered every entry point the renderer binds.
#pragma once

int LoadGlide3();
int LoadGlide2();
