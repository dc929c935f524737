// Shared set-up of the 3D asset tests: a directory of asset files logged as
// the resource directory, a recording renderer and render fatal paths that
// throw.
#pragma once

#include <string>
#include <vector>

#include "client/render/render_fatal.h"
#include "client/render/renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_writers/asset_writers.h"

namespace obj3d_test {

struct Fatal {
  std::string shortText;
  std::string detail;
};

inline void throwFatal(const char* shortText, const char* detail, const char*, int) {
  throw Fatal{shortText ? shortText : "", detail ? detail : ""};
}

inline std::string text(const std::vector<uint8_t>& b) {
  return std::string(b.begin(), b.end());
}

class RenderFixture {
 public:
  RenderFixture() {
    SetRenderFatal(throwFatal);
    SetRendererForTest(&renderer);
  }
  ~RenderFixture() {
    SetRendererForTest(nullptr);
    SetRenderFatal(nullptr);
  }
  RenderFixture(const RenderFixture&) = delete;
  RenderFixture& operator=(const RenderFixture&) = delete;

  test_support::TempDir dir;
  RecordingRenderer renderer;
};

}  // namespace obj3d_test
