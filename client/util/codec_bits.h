// Bit streams of the Huffman and arithmetic codecs: most significant bit
// first, the first bit in bit 7 of the first byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codec {

class MsbBitWriter {
 public:
  MsbBitWriter(uint8_t* dst, size_t capacity) : dst_(dst), capacity_(capacity) {}
  bool put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
      if (!putBit((value >> i) & 1u)) return false;
    return true;
  }
  bool putBit(uint32_t bit) {
    acc_ = static_cast<uint8_t>(acc_ << 1 | bit);
    return ++bits_ < 8 || flushByte();
  }
  // Whole bytes go straight out (the stream must be byte aligned).
  bool putByte(uint8_t b) {
    acc_ = b;
    return flushByte();
  }
  // Writes a partly filled last byte with its low bits 0.
  bool close() {
    if (bits_ == 0) return true;
    acc_ = static_cast<uint8_t>(acc_ << (8 - bits_));
    return flushByte();
  }
  size_t size() const { return out_; }

 private:
  bool flushByte() {
    // The stream is full once its count reaches the capacity.
    if (out_ + 1 >= capacity_) return false;
    dst_[out_++] = acc_;
    acc_ = 0;
    bits_ = 0;
    return true;
  }
  uint8_t* dst_;
  size_t capacity_;
  size_t out_ = 0;
  uint8_t acc_ = 0;
  int bits_ = 0;
};

class MsbBitReader {
 public:
  MsbBitReader(const uint8_t* src, size_t size) : src_(src), size_(size) {}
  // The next bit, or -1 past the end of the input.
  int bit() {
    if (mask_ == 0) {
      if (pos_ >= size_) return -1;
      cur_ = src_[pos_++];
      mask_ = 0x80;
    }
    const int b = (cur_ & mask_) ? 1 : 0;
    mask_ >>= 1;
    return b;
  }
  // A whole byte while aligned, or -1 at the end.
  int byte() { return pos_ < size_ ? src_[pos_++] : -1; }

 private:
  const uint8_t* src_;
  size_t size_;
  size_t pos_ = 0;
  uint8_t cur_ = 0;
  uint8_t mask_ = 0;
};

}  // namespace codec
