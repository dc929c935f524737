/*
 * Turns a raw command line into argument words and back, and hands the words to a C-style main. It
 * also breaks one argument into a file name and slash options, reported through the callbacks of
 * an ArgumentSink.
 */
#include "frontend/ui/command_line.h"

#include <cstring>

std::vector<std::string> GF_splitCommandLine(std::string_view programPath,
                                             std::string_view commandLine) {
  std::vector<std::string> args;
  // The program path is always word 0. Reading stops once GF_MAX_ARGS words are held, and the rest
  // of the line is not read.
  args.emplace_back(programPath);
  const std::string_view text = commandLine.substr(0, GF_COMMAND_LINE_SIZE - 1);
  size_t i = 0;
  while (i < text.size() && int32_t(args.size()) < GF_MAX_ARGS) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      i++;
      continue;
    }
    if (c == '"') {
      // Blanks just after an opening quote are skipped and blanks before the closing quote are
      // kept. An unclosed quote runs to the end of the line, and empty quotes give no word, so a "
      // b c" d yields a, "b c" and d.
      i++;
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) i++;
      const size_t end = text.find('"', i);
      const size_t stop = end == std::string_view::npos ? text.size() : end;
      if (stop > i) args.emplace_back(text.substr(i, stop - i));
      i = end == std::string_view::npos ? text.size() : end + 1;
      continue;
    }
    // A quote inside an unquoted word is kept as a character of it.
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') end++;
    args.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return args;
}

std::string GF_joinArguments(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line.push_back(' ');
    // Empty words are quoted too, although GF_splitCommandLine drops an empty quoted word.
    if (w.empty() || w.find_first_of(" \t") != std::string::npos) {
      line += '"' + w + '"';
    } else {
      line += w;
    }
  }
  return line;
}

int GF_parseCommandLine(std::string_view programPath, std::string_view commandLine,
                        GFMainFunction main) {
  std::vector<std::string> words = GF_splitCommandLine(programPath, commandLine);
  std::vector<char*> argv;
  // argv points into words, which lives until main returns; the trailing null is not counted in
  // argc.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return main(int(words.size()), argv.data());
}

namespace {

void splitOptions(const char* text, const ArgumentSink& sink) {
  // text starts at a '/'.
  const size_t n = std::strlen(text);
  size_t start = 0;
  while (start < n) {
    size_t end = start + 1;
    while (end < n && text[end] != '/' && text[end] != '=') end++;
    // Each option name keeps its leading slash: /a/b=c/d gives /a with no value, then /b with the
    // value c/d.
    std::string name(text + start, end - start);
    if (end < n && text[end] == '=') {
      const std::string value(text + end + 1);
      if (sink.option) sink.option(name.c_str(), value.c_str());
      return;
    }
    if (sink.option) sink.option(name.c_str(), nullptr);
    start = end;
  }
}

}  // namespace

void ProcessArgumentText(const char* argument, const ArgumentSink& sink) {
  if (!argument) return;
  // A quoted argument is a whole file name, slashes included, with the opening quote and any
  // closing quote removed.
  if (argument[0] == '"') {
    std::string text(argument);
    if (text.size() > 1 && text.back() == '"') text.pop_back();
    text.erase(0, 1);
    if (sink.fileName) sink.fileName(text.c_str());
    return;
  }
  const char* slash = std::strchr(argument, '/');
  if (!slash) {
    if (sink.fileName) sink.fileName(argument);
    return;
  }
  // Options are reported before the file name part: game.dat/w=2 gives the option /w with value 2,
  // then the file name game.dat.
  splitOptions(slash, sink);
  if (slash != argument && sink.fileName) {
    const std::string before(argument, size_t(slash - argument));
    sink.fileName(before.c_str());
  }
}
