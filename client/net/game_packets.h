// The game protocol: one packet is one message of a connection, on channel
// 0. Byte 0 is the type, the fields of that type follow with no padding,
// integers little-endian. Every packet is built and read through the one
// 1024-byte packet buffer.
//
// Each packet type is a record whose fields() lists its fields in wire order
// through a codec: PacketWriter appends them, PacketReader takes them from a
// received packet. A reader never reads past the received length; a packet
// too short for its type, or whose text has no terminator, is refused whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace net {

inline constexpr size_t kPacketBufferSize = 1024;
inline constexpr uint32_t kProtocolVersion = 17;
// Texts that land in fixed 32-character fields keep at most 31 characters.
inline constexpr size_t kShortText = 32;
// Player (pod) ids are below this.
inline constexpr uint32_t kPlayerIdLimit = 33;

// The buffer with its cursor and length. Writes that would pass the end are
// dropped and mark the packet bad; reads past the received length give 0 and
// mark it short.
class PacketBuffer {
 public:
  void StartPacket(uint8_t type);
  // Copies a received packet in and reads its type; false for an empty
  // packet or one longer than the buffer.
  bool StartReading(const uint8_t* bytes, size_t length) {
    cursor_ = 0;
    length_ = 0;
    bad_ = true;
    if (!bytes || length == 0 || length > bytes_.size()) return false;
    std::memcpy(bytes_.data(), bytes, length);
    length_ = uint16_t(length);
    bad_ = false;
    type_ = GetU8();
    return true;
  }

  void PutU8(uint8_t v);
  void PutU16(uint16_t v);
  void PutU32(uint32_t v);
  // n < 1: the text and its zero byte; else exactly n bytes (zero-padded).
  void PutString(const char* text, int n = 0);
  // n < 1: values up to and including the first zero; else exactly n.
  void PutU32List(const uint32_t* values, int n = 0);

  // Inline: the readers of every received packet run through these.
  uint8_t GetU8() {
    if (!have(1)) return 0;
    return bytes_[cursor_++];
  }
  uint16_t GetU16() {
    if (!have(2)) return 0;
    const uint16_t v = uint16_t(bytes_[cursor_] | (bytes_[cursor_ + 1] << 8));
    cursor_ += 2;
    return v;
  }
  uint32_t GetU32() {
    if (!have(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= uint32_t(bytes_[cursor_ + size_t(i)]) << (8 * i);
    cursor_ += 4;
    return v;
  }
  // A zero-terminated text: at most field - 1 characters are kept, the rest
  // up to the terminator skipped. No terminator before the end marks the
  // packet short.
  std::string GetString(size_t field);
  // Values up to and including the first zero, stopping at the packet end.
  std::vector<uint32_t> GetU32List();

  uint8_t Type() const { return type_; }
  const uint8_t* Data() const { return bytes_.data(); }
  uint16_t Length() const { return length_; }
  size_t Remaining() const { return length_ - cursor_; }
  // The next n received bytes, the cursor moved past them; null, with the
  // packet marked short, when fewer remain.
  const uint8_t* Take(size_t n) {
    if (!have(n)) return nullptr;
    const uint8_t* p = bytes_.data() + cursor_;
    cursor_ += n;
    return p;
  }
  // Bytes a writer may still append.
  size_t Room() const { return bytes_.size() - length_; }
  // A write did not fit, or a read ran past the received bytes.
  bool Bad() const { return bad_; }

 private:
  bool room(size_t n);
  bool have(size_t n) {
    if (cursor_ + n <= length_) return true;
    bad_ = true;
    cursor_ = length_;
    return false;
  }
  std::array<uint8_t, kPacketBufferSize> bytes_{};
  size_t cursor_ = 0;
  uint16_t length_ = 0;
  uint8_t type_ = 0;
  bool bad_ = false;
};

// The client's one packet buffer.
PacketBuffer& Packet();

class PacketWriter {
 public:
  explicit PacketWriter(PacketBuffer& b) : b_(b) {}
  void u8(uint8_t& v) { b_.PutU8(v); }
  void i8(int8_t& v) { b_.PutU8(uint8_t(v)); }
  void u16(uint16_t& v) { b_.PutU16(v); }
  void i16(int16_t& v) { b_.PutU16(uint16_t(v)); }
  void u32(uint32_t& v) { b_.PutU32(v); }
  void i32(int32_t& v) { b_.PutU32(uint32_t(v)); }
  // Cut to the field (field - 1 characters) and to the room left.
  void text(std::string& v, size_t field);
  void bytes(std::vector<uint8_t>& v, size_t field);
  void list(std::vector<uint32_t>& v);

 private:
  PacketBuffer& b_;
};

class PacketReader {
 public:
  explicit PacketReader(PacketBuffer& b) : b_(b) {}
  void u8(uint8_t& v) { v = b_.GetU8(); }
  void i8(int8_t& v) { v = int8_t(b_.GetU8()); }
  void u16(uint16_t& v) { v = b_.GetU16(); }
  void i16(int16_t& v) { v = int16_t(b_.GetU16()); }
  void u32(uint32_t& v) { v = b_.GetU32(); }
  void i32(int32_t& v) { v = int32_t(b_.GetU32()); }
  void text(std::string& v, size_t field) { v = b_.GetString(field); }
  // A zero-terminated byte string (no element is zero), at most field - 1
  // kept.
  void bytes(std::vector<uint8_t>& v, size_t field);
  void list(std::vector<uint32_t>& v) { v = b_.GetU32List(); }

 private:
  PacketBuffer& b_;
};

// The byte size of a record whose fields all have fixed sizes; 0 for one
// with a text, byte string or list.
class FieldSizer {
 public:
  constexpr void u8(uint8_t&) { n_ += 1; }
  constexpr void i8(int8_t&) { n_ += 1; }
  constexpr void u16(uint16_t&) { n_ += 2; }
  constexpr void i16(int16_t&) { n_ += 2; }
  constexpr void u32(uint32_t&) { n_ += 4; }
  constexpr void i32(int32_t&) { n_ += 4; }
  constexpr void text(std::string&, size_t) { fixed_ = false; }
  constexpr void bytes(std::vector<uint8_t>&, size_t) { fixed_ = false; }
  constexpr void list(std::vector<uint32_t>&) { fixed_ = false; }
  constexpr size_t Size() const { return fixed_ ? n_ : 0; }

 private:
  size_t n_ = 0;
  bool fixed_ = true;
};

// A text, byte string or list lives in a std::string or std::vector member,
// which leaves the record not trivially destructible: such a record is
// variable-sized without being built. Only the others are built here, in a
// constant expression, which every compiler can do for a record of integers
// and arrays (not so for one holding a std::string).
template <typename Record>
constexpr size_t FixedSize() {
  if constexpr (!std::is_trivially_destructible_v<Record>) {
    return 0;
  } else {
    Record r{};
    FieldSizer s;
    r.fields(s);
    return s.Size();
  }
}

// Reads fixed-size fields from bytes already known to be there.
class FixedReader {
 public:
  explicit FixedReader(const uint8_t* p) : p_(p) {}
  void u8(uint8_t& v) { v = *p_++; }
  void i8(int8_t& v) { v = int8_t(*p_++); }
  void u16(uint16_t& v) {
    v = uint16_t(p_[0] | (p_[1] << 8));
    p_ += 2;
  }
  void i16(int16_t& v) {
    uint16_t u;
    u16(u);
    v = int16_t(u);
  }
  void u32(uint32_t& v) {
    v = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
    p_ += 4;
  }
  void i32(int32_t& v) {
    uint32_t u;
    u32(u);
    v = int32_t(u);
  }
  // Never called: records with these are read by PacketReader.
  void text(std::string&, size_t) {}
  void bytes(std::vector<uint8_t>&, size_t) {}
  void list(std::vector<uint32_t>&) {}

 private:
  const uint8_t* p_;
};

// Writes a record as a fresh packet in b.
template <typename Record>
void WritePacket(PacketBuffer& b, Record record) {
  b.StartPacket(Record::kType);
  PacketWriter w(b);
  record.fields(w);
}

// Reads the fields of the packet in b (its type already read) into record;
// false when the packet is too short for them.
template <typename Record>
bool ReadPacket(PacketBuffer& b, Record& record) {
  // A record of fixed size is checked against the packet's length once.
  if constexpr (constexpr size_t n = FixedSize<Record>(); n > 0) {
    const uint8_t* p = b.Take(n);
    if (!p) return false;
    FixedReader r(p);
    record.fields(r);
    return true;
  }
  PacketReader r(b);
  record.fields(r);
  return !b.Bad();
}

// --- Reduced encodings -------------------------------------------------------

// A 12-bit angle as the byte of its bits 4-11, and back.
inline uint8_t AngleByte(int32_t angle) {
  return uint8_t(angle >> 4);
}
inline int32_t AngleFromByte(uint8_t b) {
  return int32_t(b) * 16;
}
// A small signed value halved, and back.
inline uint8_t HalvedByte(int32_t v) {
  return uint8_t(v / 2);
}
inline int32_t FromHalvedByte(uint8_t b) {
  return int32_t(int8_t(b)) * 2;
}
// A world coordinate in units of 4, and back.
inline int16_t ShortPosition(int32_t v) {
  return int16_t(v / 4);
}
inline int32_t FromShortPosition(int16_t v) {
  return int32_t(v) * 4;
}
// Heading and pitch (12 bits each) in three bytes.
inline std::array<uint8_t, 3> PackHeadingPitch(int32_t heading, int32_t pitch) {
  return {uint8_t(heading), uint8_t(pitch),
          uint8_t(((heading >> 8) & 15) | (((pitch >> 8) & 15) << 4))};
}
inline int32_t UnpackHeading(const std::array<uint8_t, 3>& p) {
  return (p[2] & 15) * 256 + p[0];
}
inline int32_t UnpackPitch(const std::array<uint8_t, 3>& p) {
  return (p[2] & 240) * 16 + p[1];
}

using StatusBytes = std::array<uint8_t, 8>;

template <typename C>
constexpr void statusFields(C& c, StatusBytes& s) {
  for (uint8_t& b : s) c.u8(b);
}

// --- Client to server --------------------------------------------------------

struct LogonPacket {
  static constexpr uint8_t kType = 0;
  std::string key;
  uint32_t version = kProtocolVersion;
  template <typename C>
  constexpr void fields(C& c) {
    c.text(key, kPacketBufferSize);
    c.u32(version);
  }
};

struct RobotStatePacket {  // client form, type 1
  static constexpr uint8_t kType = 1;
  uint8_t id = 0;
  uint32_t time = 0, x = 0, y = 0, z = 0;
  StatusBytes status{};
  uint32_t bits = 0;
  uint8_t last = 0;  // the client sends 0; the server's form packs four 2-bit values
  template <typename C>
  constexpr void fields(C& c) {
    c.u8(id);
    c.u32(time);
    c.u32(x);
    c.u32(y);
    c.u32(z);
    statusFields(c, status);
    c.u32(bits);
    c.u8(last);
  }
};

struct ActionPacket {  // both directions, type 5 short form
  static constexpr uint8_t kType = 5;
  uint32_t id = 0, action = 0, type = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(id);
    c.u32(action);
    c.u32(type);
  }
};

struct ActionLocPacket {
  static constexpr uint8_t kType = 5;
  uint32_t id = 0, action = 0, type = 0, x = 0, y = 0, z = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(id);
    c.u32(action);
    c.u32(type);
    c.u32(x);
    c.u32(y);
    c.u32(z);
  }
};

struct DamagePacket {
  static constexpr uint8_t kType = 7;
  uint32_t value = 0, target = 0, type = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(value);
    c.u32(target);
    c.u32(type);
  }
};

struct ObjectCreatePacket {  // client type 8; the server's CREATE reads as CreatePacket
  static constexpr uint8_t kType = 8;
  uint32_t id = 0, owner = 0;
  uint8_t type = 0, secondType = 0;
  uint32_t x = 0, y = 0, z = 0;
  uint16_t speed = 0, heading = 0, pitch = 0;
  uint32_t value = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(id);
    c.u32(owner);
    c.u8(type);
    c.u8(secondType);
    c.u32(x);
    c.u32(y);
    c.u32(z);
    c.u16(speed);
    c.u16(heading);
    c.u16(pitch);
    c.u32(value);
  }
};

struct UpdateOutPacket {
  static constexpr uint8_t kType = 10;
  uint32_t id = 0, x = 0, y = 0, z = 0;
  uint16_t speed = 0, heading = 0, pitch = 0;
  uint32_t value = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(id);
    c.u32(x);
    c.u32(y);
    c.u32(z);
    c.u16(speed);
    c.u16(heading);
    c.u16(pitch);
    c.u32(value);
  }
};

struct EjectPacket {
  static constexpr uint8_t kType = 14;
  uint8_t bay = 0;
  uint32_t first = 0, second = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u8(bay);
    c.u32(first);
    c.u32(second);
  }
};

struct UseModBayPacket {
  static constexpr uint8_t kType = 15;
  uint8_t bay = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u8(bay);
  }
};

struct ExplosionPacket {
  static constexpr uint8_t kType = 16;
  uint32_t value = 0, x = 0, y = 0, z = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(value);
    c.u32(x);
    c.u32(y);
    c.u32(z);
  }
};

struct ChatOutPacket {
  static constexpr uint8_t kType = 19;
  uint32_t to = 0;
  uint8_t chatType = 0;
  std::string text;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(to);
    c.u8(chatType);
    c.text(text, kPacketBufferSize);
  }
};

struct JumpPacket {  // both directions, type 32
  static constexpr uint8_t kType = 32;
  uint8_t id = 0;
  uint32_t age = 0, x = 0, y = 0, z = 0, heading = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u8(id);
    c.u32(age);
    c.u32(x);
    c.u32(y);
    c.u32(z);
    c.u32(heading);
  }
};

struct StatusValuePacket {
  static constexpr uint8_t kType = 33;
  uint32_t value = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(value);
  }
};

struct AckPacket {
  static constexpr uint8_t kType = 37;
  uint8_t ackId = 0;
  uint32_t value = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u8(ackId);
    c.u32(value);
  }
};

// --- Server to client --------------------------------------------------------

struct RobotLongPacket {
  static constexpr uint8_t kType = 1;
  uint8_t id = 0;
  uint32_t time = 0, x = 0, y = 0, z = 0;
  StatusBytes status{};
  uint32_t bits = 0;
  uint8_t quads = 0;  // four 2-bit values, bits 0-1 first
  template <typename C>
  constexpr void fields(C& c) {
    c.u8(id);
    c.u32(time);
    c.u32(x);
    c.u32(y);
    c.u32(z);
    statusFields(c, status);
    c.u32(bits);
    c.u8(quads);
  }
};

struct RobotShortPacket {
  static constexpr uint8_t kType = 2;
  uint8_t id = 0;
  uint32_t time = 0;
  int16_t x = 0, y = 0, z = 0;  // short positions
  StatusBytes status{};
  uint32_t bits = 0;
  uint8_t quads = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u8(id);
    c.u32(time);
    c.i16(x);
    c.i16(y);
    c.i16(z);
    statusFields(c, status);
    c.u32(bits);
    c.u8(quads);
  }
};

struct NewBotPacket {
  static constexpr uint8_t kType = 3;
  uint32_t id = 0;
  uint8_t team = 0;
  std::string name;
  uint8_t podClass = 0;
  std::string flagImage;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(id);
    c.u8(team);
    c.text(name, kShortText);
    c.u8(podClass);
    c.text(flagImage, kShortText);
  }
};

struct DropRobotPacket {
  static constexpr uint8_t kType = 4;
  uint32_t id = 0, x = 0, y = 0, z = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(id);
    c.u32(x);
    c.u32(y);
    c.u32(z);
  }
};

struct DestroyPacket {
  static constexpr uint8_t kType = 6;
  uint32_t id = 0, argument = 0;
  uint8_t ackId = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(id);
    c.u32(argument);
    c.u8(ackId);
  }
};

struct CreatePacket {
  static constexpr uint8_t kType = 8;
  uint32_t id = 0, creator = 0;
  uint8_t type = 0, secondType = 0;
  uint32_t x = 0, y = 0, z = 0;
  int16_t speed = 0, heading = 0, pitch = 0;
  uint32_t value = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(id);
    c.u32(creator);
    c.u8(type);
    c.u8(secondType);
    c.u32(x);
    c.u32(y);
    c.u32(z);
    c.i16(speed);
    c.i16(heading);
    c.i16(pitch);
    c.u32(value);
  }
};

struct CreateBulletPacket {
  static constexpr uint8_t kType = 9;
  uint32_t id = 0;
  uint8_t owner = 0, projectileType = 0;
  int16_t x = 0, y = 0, z = 0;
  std::array<uint8_t, 3> headingPitch{};
  uint32_t value = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(id);
    c.u8(owner);
    c.u8(projectileType);
    c.i16(x);
    c.i16(y);
    c.i16(z);
    for (uint8_t& b : headingPitch) c.u8(b);
    c.u32(value);
  }
};

struct UpdatePacket {
  static constexpr uint8_t kType = 10;
  uint32_t id = 0, x = 0, y = 0, z = 0;
  int16_t speed = 0, heading = 0, pitch = 0;
  uint32_t value = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(id);
    c.u32(x);
    c.u32(y);
    c.u32(z);
    c.i16(speed);
    c.i16(heading);
    c.i16(pitch);
    c.u32(value);
  }
};

struct AssignPacket {
  static constexpr uint8_t kType = 11;
  uint32_t ownId = 0, first = 0, last = 0;
  std::array<uint32_t, 6> unused{};
  uint8_t tail = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(ownId);
    c.u32(first);
    c.u32(last);
    for (uint32_t& v : unused) c.u32(v);
    c.u8(tail);
  }
};

using PodStatusBytes = std::array<uint8_t, 9>;  // s1..s9

struct OwnStatusPacket {
  static constexpr uint8_t kType = 12;
  uint16_t unused = 0;
  PodStatusBytes s{};
  uint16_t last = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u16(unused);
    for (uint8_t& b : s) c.u8(b);
    c.u16(last);
  }
};

struct SetBayPacket {
  static constexpr uint8_t kType = 14;
  uint8_t bay = 0;
  uint32_t first = 0, second = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u8(bay);
    c.u32(first);
    c.u32(second);
  }
};

struct GuppyDestPacket {
  static constexpr uint8_t kType = 17;
  uint32_t carrier = 0, x = 0, y = 0, z = 0;
  uint8_t value = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(carrier);
    c.u32(x);
    c.u32(y);
    c.u32(z);
    c.u8(value);
  }
};

struct LogoutPacket {
  static constexpr uint8_t kType = 18;
  uint8_t id = 0, ackId = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u8(id);
    c.u8(ackId);
  }
};

struct ChatPacket {
  static constexpr uint8_t kType = 19;
  uint32_t sender = 0;   // -1: the server
  uint8_t chatType = 0;  // 4: a pop-up box
  std::string text;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(sender);
    c.u8(chatType);
    c.text(text, kPacketBufferSize);
  }
};

struct WeatherPacket {
  static constexpr uint8_t kType = 20;
  int16_t value = 0;  // minutes; the client multiplies by 60
  uint16_t unused = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.i16(value);
    c.u16(unused);
  }
};

struct TurretHintPacket {
  static constexpr uint8_t kType = 22;
  uint32_t turret = 0;
  int16_t first = 0, second = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(turret);
    c.i16(first);
    c.i16(second);
  }
};

struct ConfigValuePacket {
  static constexpr uint8_t kType = 23;
  std::string name, value;
  template <typename C>
  constexpr void fields(C& c) {
    c.text(name, kShortText);
    c.text(value, kShortText);
  }
};

struct AllowedModulesPacket {
  static constexpr uint8_t kType = 24;
  std::vector<uint8_t> codes;  // type codes - 36, or 255 and a module text
  template <typename C>
  constexpr void fields(C& c) {
    c.bytes(codes, kPacketBufferSize);
  }
};

struct TerritoryPacket {
  static constexpr uint8_t kType = 25;
  std::vector<uint8_t> cells;  // pairs (cell + 1, value + 1), or 255 and 81 values + 1
  template <typename C>
  constexpr void fields(C& c) {
    c.bytes(cells, kPacketBufferSize);
  }
};

struct PodCountersPacket {
  static constexpr uint8_t kType = 26;
  std::vector<uint8_t> ids;      // player ids + 1
  std::vector<uint32_t> values;  // values + 1, ending with 0
  template <typename C>
  constexpr void fields(C& c) {
    c.bytes(ids, kShortText);
    c.list(values);
  }
};

struct ScorePacket {
  static constexpr uint8_t kType = 27;
  int16_t first = 0;
  int8_t second = 0, third = 0;
  int32_t fourth = 0;  // negative keeps the current value
  template <typename C>
  constexpr void fields(C& c) {
    c.i16(first);
    c.i8(second);
    c.i8(third);
    c.i32(fourth);
  }
};

struct ScoreReceivedPacket {
  static constexpr uint8_t kType = 28;
  uint32_t points = 0;
  uint8_t multiplier = 0;  // tenths
  std::string text;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(points);
    c.u8(multiplier);
    c.text(text, kPacketBufferSize);
  }
};

struct Unused29Packet {
  static constexpr uint8_t kType = 29;
  uint32_t a = 0, b = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(a);
    c.u32(b);
  }
};

struct TimeLeftPacket {
  static constexpr uint8_t kType = 30;
  uint32_t seconds = 0;  // -1 clears
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(seconds);
  }
};

struct Unused31Packet {
  static constexpr uint8_t kType = 31;
  std::array<uint32_t, 4> v{};
  template <typename C>
  constexpr void fields(C& c) {
    for (uint32_t& x : v) c.u32(x);
  }
};

struct PodStatusPacket {
  static constexpr uint8_t kType = 34;
  uint32_t pod = 0;
  PodStatusBytes s{};
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(pod);
    for (uint8_t& b : s) c.u8(b);
  }
};

struct PlayerEntryPacket {
  static constexpr uint8_t kType = 35;
  uint8_t b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0;
  std::string name;
  template <typename C>
  constexpr void fields(C& c) {
    c.u8(b1);
    c.u8(b2);
    c.u8(b3);
    c.u8(b4);
    c.u8(b5);
    c.text(name, kShortText);
  }
};

struct CounterPairsPacket {
  static constexpr uint8_t kType = 36;
  std::vector<uint8_t> ids, first, second;  // each + 1
  template <typename C>
  constexpr void fields(C& c) {
    c.bytes(ids, kShortText);
    c.bytes(first, kShortText);
    c.bytes(second, kShortText);
  }
};

struct ClassChangePacket {
  static constexpr uint8_t kType = 38;
  uint32_t pod = 0;
  uint8_t podClass = 0;
  template <typename C>
  constexpr void fields(C& c) {
    c.u32(pod);
    c.u8(podClass);
  }
};

// Reads the received packet in b by its type and hands the record to
// visit. False, with nothing handed on, for the types the client ignores
// and for a packet too short for its type.
template <typename Visitor>
bool VisitServerPacket(PacketBuffer& b, Visitor&& visit) {
  auto read = [&](auto type) {
    typename decltype(type)::type record{};
    if (!ReadPacket(b, record)) return false;
    visit(record);
    return true;
  };
  switch (b.Type()) {
    case 1:
      return read(std::type_identity<RobotLongPacket>{});
    case 2:
      return read(std::type_identity<RobotShortPacket>{});
    case 3:
      return read(std::type_identity<NewBotPacket>{});
    case 4:
      return read(std::type_identity<DropRobotPacket>{});
    case 5:
      return read(std::type_identity<ActionPacket>{});
    case 6:
      return read(std::type_identity<DestroyPacket>{});
    case 8:
      return read(std::type_identity<CreatePacket>{});
    case 9:
      return read(std::type_identity<CreateBulletPacket>{});
    case 10:
      return read(std::type_identity<UpdatePacket>{});
    case 11:
      return read(std::type_identity<AssignPacket>{});
    case 12:
      return read(std::type_identity<OwnStatusPacket>{});
    case 14:
      return read(std::type_identity<SetBayPacket>{});
    case 17:
      return read(std::type_identity<GuppyDestPacket>{});
    case 18:
      return read(std::type_identity<LogoutPacket>{});
    case 19:
      return read(std::type_identity<ChatPacket>{});
    case 20:
      return read(std::type_identity<WeatherPacket>{});
    case 22:
      return read(std::type_identity<TurretHintPacket>{});
    case 23:
      return read(std::type_identity<ConfigValuePacket>{});
    case 24:
      return read(std::type_identity<AllowedModulesPacket>{});
    case 25:
      return read(std::type_identity<TerritoryPacket>{});
    case 26:
      return read(std::type_identity<PodCountersPacket>{});
    case 27:
      return read(std::type_identity<ScorePacket>{});
    case 28:
      return read(std::type_identity<ScoreReceivedPacket>{});
    case 29:
      return read(std::type_identity<Unused29Packet>{});
    case 30:
      return read(std::type_identity<TimeLeftPacket>{});
    case 31:
      return read(std::type_identity<Unused31Packet>{});
    case 32:
      return read(std::type_identity<JumpPacket>{});
    case 34:
      return read(std::type_identity<PodStatusPacket>{});
    case 35:
      return read(std::type_identity<PlayerEntryPacket>{});
    case 36:
      return read(std::type_identity<CounterPairsPacket>{});
    case 38:
      return read(std::type_identity<ClassChangePacket>{});
    default:
      return false;
  }
}

}  // namespace net
