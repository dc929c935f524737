// Splitting the program's command line into words, and one argument into
// options, as the front end's entry and its application read them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t GF_MAX_ARGS = 19;  // the program path included
inline constexpr size_t GF_COMMAND_LINE_SIZE = 512;

// Splits `commandLine` (at most 511 characters are read) into at most 18
// words after `programPath`. Quoted words keep their blanks.
std::vector<std::string> GF_splitCommandLine(std::string_view programPath,
                                             std::string_view commandLine);

// Joins words into one command line, quoting words that hold a blank.
std::string GF_joinArguments(const std::vector<std::string>& words);

// The front end's main function.
using GFMainFunction = int (*)(int argc, char** argv);
// Splits and calls `main` with (argc, argv); returns its result.
int GF_parseCommandLine(std::string_view programPath, std::string_view commandLine,
                        GFMainFunction main);

struct ArgumentSink {
  std::function<void(const char* name, const char* value)> option;  // value null without '='
  std::function<void(const char* text)> fileName;
};
// One argument: a quoted text or a text before the first '/' is a file
// name; from the first '/' on the text is split into options at every
// further '/' and each at its first '='. Once a piece holds '=', its value
// runs to the end of the argument, so paths keep their slashes.
void ProcessArgumentText(const char* argument, const ArgumentSink& sink);
