/*
 * Picks the span and rows functions for a colour format and state: the eight-pixel AVX2 loops when
 * the wide path is on, the per-format four-pixel loops otherwise. One atomic flag holds the
 * choice; it is set on first use from the processor's AVX2 support unless the environment asks for
 * sse2, and setWideSpans can change it later. The flag is read on each selection, so a change
 * affects only later selections.
 */
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/raster3d/raster_internal.h"
#include "platform/raster3d/span_select.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The wide loops are declared and called only on x86-64 builds with GCC or Clang, which provide
// __builtin_cpu_supports.
#define VORANTIS_RASTER_WIDE 1
#endif

namespace platform::raster3d::detail {

SpanFns selectSpan565(int texMode, DepthFormat depth, bool blend, bool fog, bool plain);
SpanFns selectSpan555(int texMode, DepthFormat depth, bool blend, bool fog, bool plain);
SpanFns selectSpan8888(int texMode, DepthFormat depth, bool blend, bool fog, bool plain);
#if defined(VORANTIS_RASTER_WIDE)
SpanFns selectSpanWide565(int texMode, DepthFormat depth, bool blend, bool fog, bool plain);
SpanFns selectSpanWide555(int texMode, DepthFormat depth, bool blend, bool fog, bool plain);
SpanFns selectSpanWide8888(int texMode, DepthFormat depth, bool blend, bool fog, bool plain);
#endif

namespace {

bool processorHasWide() {
#if defined(VORANTIS_RASTER_WIDE)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool wideByDefault() {
  const char* simd = std::getenv("VORANTIS_RASTER_SIMD");
  // Any other value, or none, leaves the choice to the processor.
  if (simd && std::strcmp(simd, "sse2") == 0) return false;
  return processorHasWide();
}

std::atomic<bool>& wideFlag() {
  // A function-local static, so it is initialised once, on the first call.
  static std::atomic<bool> flag{wideByDefault()};
  return flag;
}

}  // namespace

bool wideSpansEnabled() {
  return wideFlag().load(std::memory_order_relaxed);
}

bool setWideSpans(bool on) {
  // Asking for the wide loops on a processor without AVX2 leaves them off; the return value tells
  // the caller which took effect.
  const bool now = on && processorHasWide();
  wideFlag().store(now, std::memory_order_relaxed);
  return now;
}

SpanFns selectSpan(ColorFormat format, int texMode, DepthFormat depth, bool blend, bool fog,
                   bool plain) {
#if defined(VORANTIS_RASTER_WIDE)
  if (wideSpansEnabled()) {
    switch (format) {
      case ColorFormat::Rgb565:
        return selectSpanWide565(texMode, depth, blend, fog, plain);
      case ColorFormat::Rgb555:
        return selectSpanWide555(texMode, depth, blend, fog, plain);
      case ColorFormat::Xrgb8888:
        return selectSpanWide8888(texMode, depth, blend, fog, plain);
    }
  }
#endif
  switch (format) {
    case ColorFormat::Rgb565:
      return selectSpan565(texMode, depth, blend, fog, plain);
    case ColorFormat::Rgb555:
      return selectSpan555(texMode, depth, blend, fog, plain);
    case ColorFormat::Xrgb8888:
      return selectSpan8888(texMode, depth, blend, fog, plain);
  }
  // A format outside the enum gets empty SpanFns.
  return {};
}

}  // namespace platform::raster3d::detail
