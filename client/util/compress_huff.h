// Adaptive Huffman coding of byte buffers: codec 3 of compressed files and
// the codec of network packet payloads.
#pragma once

#include <array>
#include <cstdint>
#include <span>

class CompressHuff {
 public:
  // Encodes src into dst; the encoded size, or -1 when the output reaches
  // dst's capacity (an empty src encodes to one byte).
  int32_t Compress(const uint8_t* src, uint8_t* dst, int32_t srcSize, int32_t capacity);
  // Decodes src into dst; the decoded size, or -1 when the stream is
  // malformed, ends early or would write past capacity. Never aborts.
  int32_t Expand(const uint8_t* src, uint8_t* dst, int32_t srcSize, int32_t capacity);

  int32_t Compress(std::span<const uint8_t> src, std::span<uint8_t> dst);
  int32_t Expand(std::span<const uint8_t> src, std::span<uint8_t> dst);

  // Text of the last failure ("" when none).
  const char* LastError() const { return error_; }

  static constexpr int kEndSymbol = 256;
  static constexpr int kEscape = 257;
  static constexpr int kSymbols = 258;
  static constexpr int kMaxNodes = 515;

 private:
  struct Node {
    uint32_t weight;
    int16_t parent;
    bool leaf;
    int16_t child;  // the symbol of a leaf, else the first of two children
  };

  void reset();
  void addSymbol(int symbol);
  void update(int symbol);
  void rebuild();
  void swapNodes(int a, int b);

  std::array<Node, kMaxNodes> nodes_{};
  std::array<int16_t, kSymbols> leafOf_{};
  int nextFree_ = 0;
  const char* error_ = "";
};
