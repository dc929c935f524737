// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Writes a file below the directory (creating its folders); returns its path.
  std::filesystem::path write(std::string_view name, std::string_view contents,
                              bool executable = false) const;

 private:
  std::filesystem::path path_;
};

std::string readText(const std::filesystem::path& file);

// The test's environment with the "NAME=value" entries put in place.
std::vector<std::string> environmentWith(const std::vector<std::string>& env);

// Runs a program as a child with argv, in dir, with extra environment
// entries ("NAME=value"); collects its exit code and standard error.
struct RunResult {
  int exitCode = -1;
  std::string stderrText;
};
RunResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& dir, const std::vector<std::string>& env);

// Where the build put the programs (bin/) and the source tree.
std::filesystem::path binDir();

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace test_support
