#include "client/net/game_packets.h"

#include <algorithm>
#include <cstring>

namespace net {

PacketBuffer& Packet() {
  static PacketBuffer buffer;
  return buffer;
}

void PacketBuffer::StartPacket(uint8_t type) {
  cursor_ = 0;
  length_ = 0;
  bad_ = false;
  type_ = type;
  PutU8(type);
}

bool PacketBuffer::room(size_t n) {
  if (length_ + n <= bytes_.size()) return true;
  bad_ = true;
  return false;
}

void PacketBuffer::PutU8(uint8_t v) {
  if (!room(1)) return;
  bytes_[length_++] = v;
  cursor_ = length_;
}

void PacketBuffer::PutU16(uint16_t v) {
  if (!room(2)) return;
  PutU8(uint8_t(v));
  PutU8(uint8_t(v >> 8));
}

void PacketBuffer::PutU32(uint32_t v) {
  if (!room(4)) return;
  for (int i = 0; i < 4; i++) PutU8(uint8_t(v >> (8 * i)));
}

void PacketBuffer::PutString(const char* text, int n) {
  if (!text) text = "";
  if (n < 1) {
    const size_t len = std::strlen(text);
    if (!room(len + 1)) return;
    for (size_t i = 0; i <= len; i++) PutU8(uint8_t(text[i]));
    return;
  }
  if (!room(size_t(n))) return;
  const size_t len = strnlen(text, size_t(n));
  for (int i = 0; i < n; i++) PutU8(size_t(i) < len ? uint8_t(text[i]) : 0);
}

void PacketBuffer::PutU32List(const uint32_t* values, int n) {
  if (n < 1) {
    size_t count = 0;
    while (values && values[count]) count++;
    if (!room(4 * (count + 1))) return;
    for (size_t i = 0; i < count; i++) PutU32(values[i]);
    PutU32(0);
    return;
  }
  if (!room(4 * size_t(n))) return;
  for (int i = 0; i < n; i++) PutU32(values ? values[i] : 0);
}

std::string PacketBuffer::GetString(size_t field) {
  const uint8_t* start = bytes_.data() + cursor_;
  const void* zero = std::memchr(start, 0, length_ - cursor_);
  if (!zero) {
    have(length_ - cursor_ + 1);  // marks the packet short
    return {};
  }
  const size_t len = size_t(static_cast<const uint8_t*>(zero) - start);
  cursor_ += len + 1;
  const size_t keep = field ? std::min(len, field - 1) : len;
  return std::string(reinterpret_cast<const char*>(start), keep);
}

std::vector<uint32_t> PacketBuffer::GetU32List() {
  std::vector<uint32_t> out;
  while (Remaining() >= 4) {
    const uint32_t v = GetU32();
    out.push_back(v);
    if (v == 0) break;
  }
  return out;
}

void PacketWriter::text(std::string& v, size_t field) {
  size_t keep = strnlen(v.c_str(), v.size());
  if (field) keep = std::min(keep, field - 1);
  if (b_.Room() > 0) keep = std::min(keep, b_.Room() - 1);
  b_.PutString(v.substr(0, keep).c_str());
}

void PacketWriter::bytes(std::vector<uint8_t>& v, size_t field) {
  std::string text(v.begin(), std::find(v.begin(), v.end(), uint8_t(0)));
  this->text(text, field);
}

// The values up to the first zero, then a zero. A reader stops at the
// packet's end too, so values that leave no room for the zero go without it:
// a list read from a full packet, which had none, is written back as it came.
// Values that do not fit themselves mark the packet bad.
void PacketWriter::list(std::vector<uint32_t>& v) {
  std::vector<uint32_t> values(v.begin(), std::find(v.begin(), v.end(), 0u));
  if (b_.Room() >= 4 * (values.size() + 1)) values.push_back(0);
  if (values.empty()) return;
  // More than fit is as bad as one too many, and keeps the count an int.
  const size_t n = std::min(values.size(), b_.Room() / 4 + 1);
  b_.PutU32List(values.data(), int(n));
}

void PacketReader::bytes(std::vector<uint8_t>& v, size_t field) {
  const std::string text = b_.GetString(field);
  v.assign(text.begin(), text.end());
}

}  // namespace net
