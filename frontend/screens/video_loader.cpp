/*
 * Loads the video decoder module at most once per run, under call_once, and opens videos through
 * its VorantisOpenVideo entry point. The module is looked for next to the running executable, then
 * at a path fixed at build time. Any failure is remembered and returned as the reason on every
 * later call.
 */
#include "frontend/screens/video_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

using OpenFn = platform::VideoFile* (*)(std::vector<uint8_t>*, std::string*);

constexpr const char* kModuleName = "frontend_video.so";

struct Module {
  OpenFn open = nullptr;
  std::string failure;
};

void* openModule(std::string* failure) {
  std::vector<std::string> candidates;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) candidates.push_back((self.parent_path() / kModuleName).string());
#ifdef VORANTIS_VIDEO_MODULE
  candidates.emplace_back(VORANTIS_VIDEO_MODULE);
#endif
  for (const std::string& path : candidates) {
    std::error_code missing;
    // Only the first candidate that exists is tried; if it fails to load, later paths are not
    // tried.
    if (!std::filesystem::exists(path, missing)) continue;
    // RTLD_NOW resolves every symbol at load time, so a module missing symbols fails here rather
    // than mid-video.
    if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    const char* why = ::dlerror();
    *failure = "cannot load " + path + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  *failure = std::string("video decoder ") + kModuleName + " not found";
  return nullptr;
}

const Module& module() {
  static Module m;
  static std::once_flag once;
  std::call_once(once, [] {
    void* handle = openModule(&m.failure);
    if (!handle) return;
    // Kept loaded for the rest of the run: videos it made may still live.
    m.open = reinterpret_cast<OpenFn>(::dlsym(handle, "VorantisOpenVideo"));
    if (!m.open) m.failure = "video decoder has no entry point";
  });
  return m;
}

}  // namespace

std::unique_ptr<platform::VideoFile> OpenVideoFile(std::vector<uint8_t> bytes,
                                                   std::string* error) {
  const Module& m = module();
  if (!m.open) {
    if (error) *error = m.failure;
    return nullptr;
  }
  // The module gets the bytes by pointer, and the caller owns the video it returns.
  return std::unique_ptr<platform::VideoFile>(m.open(&bytes, error));
}
