/*
 * Builds and reads the datagrams a connection sends. The header carries a 32-bit serial and three
 * 13-bit-valued words, and the payload holds message blocks followed by acknowledgement blocks,
 * all big-endian. Appends fill the buffer, Finalise stamps the header just before sending, and
 * Unfinalise rolls that stamp back. Parse checks a whole datagram before handing any block to the
 * sink, and it keeps the peer's loss figure and its own loss estimate. LinkStats smooths
 * round-trip time, the byte rate and messages per datagram.
 */
#include "client/net/datagram.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t get32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
// Packs a kind into the top 3 bits and a value clamped to 0..8191 into the low 13, so a larger
// count or rate saturates rather than spilling into the kind.
uint16_t word(uint16_t kind, int32_t value) {
  return static_cast<uint16_t>((kind << 13) | (static_cast<uint32_t>(std::clamp(value, 0, 8191))));
}

}  // namespace

void Datagram::putWord16(int at, uint16_t value) {
  buffer_[at] = static_cast<uint8_t>(value >> 8);
  buffer_[at + 1] = static_cast<uint8_t>(value);
}

void Datagram::putWord32(int at, uint32_t value) {
  putWord16(at, static_cast<uint16_t>(value >> 16));
  putWord16(at + 2, static_cast<uint16_t>(value));
}

bool Datagram::AppendMessage(const MessageBlock& block, int payloadLimit) {
  const int size = kMessageHeader + static_cast<int>(block.data.size());
  // The size field is only 16 bits, so longer data is refused, as is any block that would pass the
  // smaller of the caller's limit and the buffer's own limit.
  if (block.data.size() > 0xFFFF || payload_ + size > std::min(payloadLimit, kPayloadLimit))
    return false;
  blockStarts_.push_back(static_cast<uint16_t>(cursor_));
  putWord16(cursor_, block.channel);
  putWord32(cursor_ + 2, block.sequence);
  putWord16(cursor_ + 6, static_cast<uint16_t>(block.data.size()));
  putWord32(cursor_ + 8, block.reliable);
  putWord32(cursor_ + 12, block.previousReliable);
  if (!block.data.empty())
    std::memcpy(buffer_.data() + cursor_ + kMessageHeader, block.data.data(), block.data.size());
  cursor_ += size;
  payload_ += size;
  ++messages_;
  return true;
}

bool Datagram::AppendAcknowledgement(uint16_t channel, uint32_t sequence, int payloadLimit) {
  if (payload_ + kAcknowledgementSize > std::min(payloadLimit, kPayloadLimit)) return false;
  blockStarts_.push_back(static_cast<uint16_t>(cursor_));
  putWord16(cursor_, channel);
  putWord32(cursor_ + 2, sequence);
  cursor_ += kAcknowledgementSize;
  payload_ += kAcknowledgementSize;
  ++acknowledgements_;
  return true;
}

bool Datagram::RemoveLastBlock(std::vector<uint8_t>& message) {
  if (blockStarts_.empty()) return false;
  const int start = blockStarts_.back();
  blockStarts_.pop_back();
  // Acknowledgements are appended after messages, so the last block can be a message only while no
  // acknowledgement has been added. The copied message keeps its block header.
  const bool isMessage = acknowledgements_ == 0;
  if (isMessage) {
    message.assign(buffer_.begin() + start, buffer_.begin() + cursor_);
    --messages_;
  } else {
    --acknowledgements_;
  }
  payload_ -= cursor_ - start;
  cursor_ = start;
  return isMessage;
}

void Datagram::AppendRaw(std::span<const uint8_t> block) {
  // A raw block that does not fit is dropped silently, and it is counted as a message.
  if (payload_ + static_cast<int>(block.size()) > kPayloadLimit) return;
  blockStarts_.push_back(static_cast<uint16_t>(cursor_));
  std::memcpy(buffer_.data() + cursor_, block.data(), block.size());
  cursor_ += static_cast<int>(block.size());
  payload_ += static_cast<int>(block.size());
  ++messages_;
}

void Datagram::Finalise(bool& rateChanged, int32_t highestIncomingRate, int32_t lossPercent) {
  putWord32(0, serial_++);
  uint16_t words[3];
  int used = 0;
  if (messages_ > 0) words[used++] = word(kWordMessages, messages_);
  if (acknowledgements_ > 0) words[used++] = word(kWordAcknowledgements, acknowledgements_);
  bool lossWritten = false;
  tookRateChange_ = false;
  // Fills all three words. With messages only and no rate change, they are messages, loss, rate.
  // With a rate change, they are messages, rate, loss. With both counts present and a rate change,
  // loss is left out.
  while (used < 3) {
    bool rate = false;
    if (rateChanged) {
      rateChanged = false;
      tookRateChange_ = true;
      rate = true;
    }
    if (rate || lossWritten) {
      // The rate travels in tens of bytes per second, so the largest rate that can be sent is
      // 81910.
      words[used++] = word(kWordRate, highestIncomingRate / 10);
    } else {
      words[used++] = word(kWordLoss, lossPercent);
      lossWritten = true;
    }
  }
  for (int i = 0; i < 3; ++i) putWord16(4 + 2 * i, words[i]);
}

void Datagram::Unfinalise(bool& rateChanged) {
  // Undoes Finalise for a datagram that was not sent, so the serial is reused and a taken rate
  // change is offered again.
  --serial_;
  if (tookRateChange_) rateChanged = true;
  tookRateChange_ = false;
}

void Datagram::Reset() {
  cursor_ = kHeaderSize;
  payload_ = 0;
  messages_ = 0;
  acknowledgements_ = 0;
  blockStarts_.clear();
}

bool Datagram::Parse(const uint8_t* data, int length, DatagramSink& sink) {
  if (length < kHeaderSize || length > kBufferSize) return false;
  const uint32_t serial = get32(data);
  // The signed difference handles serial wraparound. Duplicates and stale datagrams (ahead of 0 or
  // less) are still delivered but leave the loss state alone, and a jump of more than 1000 is
  // refused.
  const int32_t ahead = static_cast<int32_t>(serial - lastSerial_);
  if (ahead > 1000) return false;

  int messages = 0;
  int acknowledgements = 0;
  int32_t rate = -1;
  int32_t loss = -1;
  for (int i = 0; i < 3; ++i) {
    const uint16_t w = get16(data + 4 + 2 * i);
    const int32_t value = w & 0x1FFF;
    switch (w >> 13) {
      case kWordNothing: break;
      case kWordRate: rate = value; break;
      case kWordMessages: messages = value; break;
      case kWordAcknowledgements: acknowledgements = value; break;
      case kWordLoss: loss = value; break;
      default: return false;
    }
  }
  if (messages > kMaxBlocks || acknowledgements > kMaxBlocks) {
    // The rate word is applied even when the block counts cause the datagram to be refused.
    if (rate >= 0) sink.OnAllowedRate(rate * 10);
    return false;
  }

  // Every block must lie within the datagram and name a channel we have
  // before any of them is applied.
  int at = kHeaderSize;
  for (int i = 0; i < messages; ++i) {
    if (length - at < kMessageHeader) return false;
    const uint16_t channel = get16(data + at);
    const int size = get16(data + at + 6);
    if (size == 0 || length - at - kMessageHeader < size) return false;
    // Channel 0xFFFF is the one channel allowed on messages without the sink knowing it, and no
    // exception is made for acknowledgements.
    if (channel != 0xFFFF && !sink.ChannelExists(channel)) return false;
    at += kMessageHeader + size;
  }
  for (int i = 0; i < acknowledgements; ++i) {
    if (length - at < kAcknowledgementSize) return false;
    if (!sink.ChannelExists(get16(data + at))) return false;
    at += kAcknowledgementSize;
  }

  if (rate >= 0) sink.OnAllowedRate(rate * 10);
  if (loss >= 0) peerLoss_ = loss;
  if (ahead > 0) {
    missed_ += static_cast<uint32_t>(ahead - 1);
    lastSerial_ = serial;
    const uint32_t span = serial - serialAtEstimate_;
    if (span > 30) {
      // Loss is kept in tenths of a percent. For example, 3 missed over a span of 40 gives x of
      // 75, and a previous 0 moves a quarter of the way to 18.
      const int32_t x = static_cast<int32_t>(static_cast<double>(missed_) / span * 1000.0);
      lossTenths_ = static_cast<int32_t>(lossTenths_ - (lossTenths_ - x) * 0.25);
      missed_ = 0;
      serialAtEstimate_ = serial;
    }
  }

  at = kHeaderSize;
  for (int i = 0; i < messages; ++i) {
    MessageBlock block;
    block.channel = get16(data + at);
    block.sequence = get32(data + at + 2);
    const int size = get16(data + at + 6);
    block.reliable = get32(data + at + 8);
    block.previousReliable = get32(data + at + 12);
    block.data = std::span<const uint8_t>(data + at + kMessageHeader, static_cast<size_t>(size));
    sink.OnMessage(block);
    at += kMessageHeader + size;
  }
  for (int i = 0; i < acknowledgements; ++i) {
    sink.OnAcknowledgement(get16(data + at), get32(data + at + 2));
    at += kAcknowledgementSize;
  }
  return true;
}

void LinkStats::UpdateRto(uint32_t sendTime, uint32_t now) {
  // A send time of 0 marks a sample that cannot be timed, so the estimate only creeps upward.
  if (sendTime < 1) {
    UpdateRtoResent();
    return;
  }
  const int32_t sample = static_cast<int32_t>(now - sendTime);
  const int32_t err = sample - srtt_;
  srtt_ += err / 8;
  rttvar_ += (std::abs(err) - rttvar_) / 4;
  // For example, srtt 100, rttvar 0 and a sample of 180 give err 80, srtt 110, rttvar 20, and an
  // rto of 200, because of the floor.
  rto_ = std::max(srtt_ + 2 * rttvar_, 200);
}

void LinkStats::UpdateRtoResent() {
  srtt_ += 5;
  rto_ = std::max(rto_ + 5, 200);
}

int64_t LinkStats::UpdateRate(uint32_t bytes, uint32_t now) {
  const int64_t elapsed = std::max<int64_t>(1, static_cast<int64_t>(now - lastRateUpdate_));
  // The old rate is weighted by what is left of a 2-second window. With a rate of 1000, 500 bytes
  // and 500 ms elapsed, w is 1500, and the result is (1500 + 500) / 2.0, or 1000. From 2 seconds
  // of elapsed time on, only the new bytes count.
  const int64_t w = std::max<int64_t>(0, 2000 - elapsed);
  const double rate = (static_cast<double>(w) / 1000.0 * static_cast<double>(rate_) + bytes) /
                      (static_cast<double>(w + elapsed) / 1000.0);
  rate_ = static_cast<int64_t>(rate);
  lastRateUpdate_ = now;
  return rate_;
}

void LinkStats::RecordDatagram(int messages, uint32_t bytes, uint32_t now) {
  // Moving average with a gain of 1/8.
  perDatagram_ += (static_cast<float>(messages) - perDatagram_) * 0.125f;
  UpdateRate(bytes, now);
}
