/*
 * Builds the byte images of .SLB libraries and .CMP files in memory. A library image is a 12-byte
 * header (the tag SLB2, the member count and a zero word), then one 29-byte directory entry per
 * member, then the long names each ended by a NUL, then the members' data back to back. Everything
 * is in the order that the manager's name comparison sorts them. Numbers are stored little-endian,
 * appended by putU32 or patched into the zero-filled directory by setU32.
 */
#include "tools/slb/slb_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "client/util/compressed_file.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"
#include "platform/os/path.h"

namespace slb_writer {
namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void setU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Splits at the last dot and keeps at most eight upper-cased characters before it and three after
// it: "readme" gives "README" and ".profile" gives ".PRO". The result never exceeds 12 characters,
// so the copy into the entry keeps it whole.
std::string shortNameOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::string out = upper(base.substr(0, 8));
  if (!ext.empty()) out += "." + upper(ext.substr(0, 3));
  return out;
}

std::vector<uint8_t> buildLibrary(std::vector<Member> members) {
  // After sorting, names the manager counts as equal sit side by side, so comparing neighbours is
  // enough to find every duplicate.
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
    return SLAPI::CompareNames(a.name, b.name) < 0;
  });
  for (size_t i = 0; i < members.size(); ++i) {
    if (members[i].name.empty()) return {};
    // Names the manager cannot tell apart would shadow each other.
    if (i > 0 && SLAPI::CompareNames(members[i - 1].name, members[i].name) == 0) return {};
  }
  const size_t count = members.size();
  // Two members, "a.dat" of 1 byte and "z.bin" of 256 bytes: the entries end at 70, the names fill
  // 70 to 81, the data starts at 82 and 83, and the image is 339 bytes.
  const size_t directoryEnd = 12 + 29 * count;
  size_t namesSize = 0;
  for (const Member& m : members) namesSize += m.name.size() + 1;

  std::vector<uint8_t> out;
  out.insert(out.end(), {'S', 'L', 'B', '2'});
  putU32(out, static_cast<uint32_t>(count));
  putU32(out, 0);
  // Zero-filling leaves each 13-byte short-name field (entry bytes 4 to 16) with at least one
  // trailing NUL, and leaves entry bytes 25 to 28 zero.
  out.resize(directoryEnd);
  size_t nameAt = directoryEnd;
  size_t dataAt = directoryEnd + namesSize;
  for (size_t i = 0; i < count; ++i) {
    const size_t e = 12 + 29 * i;
    setU32(out, e, static_cast<uint32_t>(nameAt));
    const std::string shortName = shortNameOf(members[i].name);
    std::memcpy(&out[e + 4], shortName.data(), std::min<size_t>(shortName.size(), 12));
    setU32(out, e + 17, static_cast<uint32_t>(dataAt));
    setU32(out, e + 21, static_cast<uint32_t>(members[i].data.size()));
    nameAt += members[i].name.size() + 1;
    dataAt += members[i].data.size();
  }
  for (const Member& m : members) {
    out.insert(out.end(), m.name.begin(), m.name.end());
    out.push_back(0);
  }
  for (const Member& m : members) out.insert(out.end(), m.data.begin(), m.data.end());
  return out;
}

bool writeLibrary(const std::string& path, std::vector<Member> members) {
  const std::vector<uint8_t> image = buildLibrary(std::move(members));
  // An empty image means the member list was refused, and then nothing is written.
  return !image.empty() && platform::writeFileAtomic(path, image);
}

std::vector<uint8_t> compressedImage(uint32_t signature, uint32_t codec, uint32_t size,
                                     std::span<const uint8_t> encoded) {
  std::vector<uint8_t> out;
  putU32(out, signature);
  putU32(out, codec);
  putU32(out, size);
  out.insert(out.end(), encoded.begin(), encoded.end());
  return out;
}

std::optional<std::vector<uint8_t>> buildCompressed(std::span<const uint8_t> data, int32_t codec) {
  if (data.empty() || data.size() > kMaxDecodedSize || codec < kCodecBest || codec > kCodecArith)
    return std::nullopt;
  // Room for the worst expansion of any codec.
  std::vector<uint8_t> encoded(data.size() * 2 + 1024);
  CompressionRecord record;
  const int32_t size =
      Compress(&record, data.data(), encoded.data(), static_cast<int32_t>(data.size()),
               static_cast<int32_t>(encoded.size()), codec, false);
  // record.codec, not the requested codec, goes into the header, so a request for codec 1 records
  // whichever codec was picked.
  if (size <= 0 || record.encodedSize <= 0) return std::nullopt;
  return compressedImage(kCompressedSignature, static_cast<uint32_t>(record.codec),
                         static_cast<uint32_t>(data.size()),
                         std::span<const uint8_t>(encoded.data(), static_cast<size_t>(size)));
}

ScopedResources::ScopedResources(const std::string& directory, int32_t librarySlots) {
  // ok_ needs both a successful Init and at least one logged file. The destructor calls Shutdown
  // either way.
  ok_ = SLAPI::Init(librarySlots, 1) && SLAPI::LogDirectory(directory) > 0;
}

ScopedResources::~ScopedResources() {
  SLAPI::Shutdown();
}

}  // namespace slb_writer
