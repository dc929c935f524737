// Which span loops the rasterizer compiles states with: the eight-pixel
// AVX2 loops where the processor has them, else the four-pixel SSE2 ones.
// VORANTIS_RASTER_SIMD=sse2 keeps the SSE2 loops on any machine.
#pragma once

namespace platform::raster3d::detail {

// Whether states compiled from now on use the AVX2 loops.
bool wideSpansEnabled();
// Turns the AVX2 loops off, or back on where the processor has them, for
// states compiled from now on; for tests that compare the two. Answers
// whether they are now on.
bool setWideSpans(bool on);

}  // namespace platform::raster3d::detail
