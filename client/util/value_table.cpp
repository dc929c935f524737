/*
 * Binds a caller-owned row table, ended by a null name, to a "name value" text file: Setup counts
 * the rows and builds the keyword list, Read feeds each raw line to ParseLine, which writes the
 * matched row's destinations, and Save writes every row back.
 */
#include "client/util/value_table.h"

#include <cstdio>
#include <cstring>

#include "client/util/decimal_text.h"
#include "client/util/keyword_table.h"
#include "client/util/token_file.h"
#include "platform/os/file.h"

namespace {

void copyText(const ValueRow& row, const char* text) {
  // Rows without a text destination are skipped; snprintf cuts longer text to textSize minus one
  // characters.
  if (!row.textValue || row.textSize == 0) return;
  std::snprintf(row.textValue, row.textSize, "%s", text ? text : "");
}

}  // namespace

bool ValueTable::Setup(const ValueRow* rows, const char* fileName, bool applyDefaults,
                       bool readFile) {
  rowCount_ = 0;
  keywords_.clear();
  rows_ = rows;
  fileName_ = fileName ? fileName : "";
  if (!rows) return false;
  while (rows[rowCount_].name) ++rowCount_;
  if (rowCount_ == 0) return false;
  keywords_.reserve(static_cast<size_t>(rowCount_) + 1);
  for (int32_t i = 0; i < rowCount_; ++i) keywords_.push_back(rows[i].name);
  // The list is ended by a null like the rows and kept in row order, so the index Find reports is
  // the row's index.
  keywords_.push_back(nullptr);
  if (applyDefaults) {
    for (int32_t i = 0; i < rowCount_; ++i) {
      const ValueRow& row = rows[i];
      copyText(row, row.defaultText);
      if (row.intValue) *row.intValue = row.defaultValue;
    }
  }
  if (readFile) Read(false);
  return true;
}

bool ValueTable::Read(bool compressedOnly) {
  if (fileName_.empty()) return false;
  TokenFile file;
  file.Open(fileName_, compressedOnly);
  while (const char* line = file.ReadLine()) ParseLine(line);
  return true;
}

bool ValueTable::ParseLine(const char* line) {
  if (rowCount_ == 0) return false;
  TokenFile tokens;
  tokens.SetSpaceSeparator();
  if (tokens.SplitLine(line) != 2) return false;
  int32_t index = 0;
  if (KeywordTable::Find(keywords_.data(), tokens.Token(0), &index) != KeywordTable::kKeyword) {
    return false;
  }
  const ValueRow& row = rows_[index];
  int32_t value = 0;
  // A value that does not parse stores 0, yet the text destination still gets the raw token; a '#'
  // line splits to no tokens and fails the count check.
  if (!parseDecimalToken(tokens.Token(1), &value)) value = 0;
  if (row.intValue) *row.intValue = value;
  copyText(row, tokens.Token(1));
  return true;
}

bool ValueTable::Save(const char* fileName) {
  if (fileName) fileName_ = fileName;
  if (fileName_.empty() || !rows_) return false;
  // The file was a text-mode file: CR LF line ends.
  std::string text = "# Configuration file '" + fileName_ + "'\r\n";
  char number[16];
  for (int32_t i = 0; i < rowCount_; ++i) {
    const ValueRow& row = rows_[i];
    text += row.name;
    text += ' ';
    if (row.textValue) {
      // strnlen stops at textSize, so a destination lacking a NUL adds at most textSize bytes.
      text.append(row.textValue, strnlen(row.textValue, row.textSize));
    } else {
      std::snprintf(number, sizeof number, "%d", row.intValue ? *row.intValue : 0);
      text += number;
    }
    text += "\r\n";
  }
  return platform::writeFileAtomic(fileName_, text);
}
