// The Glide side of the renderer interface until the Glide back end is
// built: each operation goes to its Glide twin's stand-in (render_least.h),
// or reports itself as a least-layer call and does nothing.
#pragma once

#include "client/render/renderer.h"

Renderer& GlideRendererLeast();
