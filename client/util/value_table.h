// Named integer and text values read from and written to "name value" text
// files: the game values and the player's settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One row of a value table; a table ends with a row whose name is null. A row
// with a text destination is a text value, the others integer values.
struct ValueRow {
  const char* name;
  int32_t* intValue;  // or null
  char* textValue;    // or null
  size_t textSize;    // bytes of the text destination, NUL included
  int32_t defaultValue;
  const char* defaultText;
};

class ValueTable {
 public:
  // Counts the rows (false when there are none), builds the keyword list, and
  // when asked applies the defaults and then reads the file.
  bool Setup(const ValueRow* rows, const char* fileName, bool applyDefaults, bool readFile);
  // Reads the file (its .CMP twin first); false only when no file name is set.
  bool Read(bool compressedOnly);
  // One "name value" line; false when it is not exactly two tokens or names
  // no row.
  bool ParseLine(const char* line);
  // Writes every row in row order; a given name replaces the stored one.
  // The file is written whole or not at all.
  bool Save(const char* fileName);

  int32_t RowCount() const { return rowCount_; }
  const ValueRow* Rows() const { return rows_; }
  const char* const* Keywords() const { return keywords_.data(); }
  const std::string& FileName() const { return fileName_; }

 private:
  int32_t rowCount_ = 0;
  std::vector<const char*> keywords_;
  const ValueRow* rows_ = nullptr;
  std::string fileName_;
};
