// The transport datagram: a serial, three header words, then message and
// acknowledgement blocks, all big-endian. One Datagram builds what a
// connection sends, another reads what it receives and estimates the loss.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct MessageBlock {
  uint16_t channel = 0;
  uint32_t sequence = 0;
  uint32_t reliable = 0;
  uint32_t previousReliable = 0xFFFFFFFFu;
  std::span<const uint8_t> data;
};

// What a parsed datagram is handed to, block by block.
class DatagramSink {
 public:
  virtual ~DatagramSink() = default;
  virtual bool ChannelExists(uint16_t channel) const = 0;
  virtual void OnAllowedRate(int32_t bytesPerSecond) = 0;
  virtual void OnMessage(const MessageBlock& block) = 0;
  virtual void OnAcknowledgement(uint16_t channel, uint32_t sequence) = 0;
};

// Header word kinds (bits 13-15).
enum : uint16_t {
  kWordNothing = 0,
  kWordRate = 1,
  kWordMessages = 2,
  kWordAcknowledgements = 4,
  kWordLoss = 6,
};

class Datagram {
 public:
  static constexpr int kHeaderSize = 10;
  static constexpr int kPayloadLimit = 500;
  static constexpr int kBufferSize = kHeaderSize + kPayloadLimit;
  static constexpr int kFlushThreshold = 250;
  static constexpr int kMessageHeader = 16;
  static constexpr int kAcknowledgementSize = 6;
  static constexpr int kMaxBlocks = 100;
  // What we put into one datagram: the peer reads datagrams of 350 bytes.
  static constexpr int kSendPayload = 340;
  static constexpr int kMaxMessageData = kSendPayload - kMessageHeader;

  // Builder. False (nothing written) when the block would pass the payload
  // limit given.
  bool AppendMessage(const MessageBlock& block, int payloadLimit = kSendPayload);
  bool AppendAcknowledgement(uint16_t channel, uint32_t sequence, int payloadLimit = kSendPayload);
  // Writes the serial and the header words. rateChanged is read (and
  // cleared) only when a word is free for it.
  void Finalise(bool& rateChanged, int32_t highestIncomingRate, int32_t lossPercent);
  // Takes back the last Finalise (the datagram was not sent): its serial,
  // and the rate-changed flag when it took it.
  void Unfinalise(bool& rateChanged);
  // Removes the last block written; true when it was a message, whose
  // bytes then go to message.
  bool RemoveLastBlock(std::vector<uint8_t>& message);
  // Appends a message block removed from another datagram.
  void AppendRaw(std::span<const uint8_t> block);
  void Reset();

  const uint8_t* Data() const { return buffer_.data(); }
  int Length() const { return payload_ + kHeaderSize; }
  int Payload() const { return payload_; }
  int Messages() const { return messages_; }
  int Acknowledgements() const { return acknowledgements_; }
  uint32_t NextSerial() const { return serial_; }

  // Reader. False when the datagram is dropped; blocks are handed on only
  // when the whole datagram is sound.
  bool Parse(const uint8_t* data, int length, DatagramSink& sink);
  // Incoming loss in percent, and what the peer reports of ours.
  int32_t LossPercent() const { return lossTenths_ / 10; }
  int32_t LossTenths() const { return lossTenths_; }
  int32_t PeerLoss() const { return peerLoss_; }

 private:
  void putWord16(int at, uint16_t value);
  void putWord32(int at, uint32_t value);

  std::array<uint8_t, kBufferSize> buffer_{};
  int payload_ = 0;
  int cursor_ = kHeaderSize;
  int messages_ = 0;
  int acknowledgements_ = 0;
  std::vector<uint16_t> blockStarts_;  // builder: where each block begins
  uint32_t serial_ = 0;
  bool tookRateChange_ = false;
  // reader
  int32_t lossTenths_ = 0;
  int32_t peerLoss_ = 0;
  uint32_t lastSerial_ = 0;
  uint32_t missed_ = 0;
  uint32_t serialAtEstimate_ = 0;
};

// Round-trip time, retransmission time-out and outgoing rate of a link.
class LinkStats {
 public:
  explicit LinkStats(uint32_t now = 0) : lastDelivery_(now), lastRateUpdate_(now) {}

  void UpdateRto(uint32_t sendTime, uint32_t now);
  void UpdateRtoResent();
  // Outgoing bytes per second after counting bytes sent now.
  int64_t UpdateRate(uint32_t bytes, uint32_t now);
  void RecordDatagram(int messages, uint32_t bytes, uint32_t now);
  void Delivered(uint32_t now) { lastDelivery_ = now; }

  int32_t Srtt() const { return srtt_; }
  int32_t Rttvar() const { return rttvar_; }
  int32_t Rto() const { return rto_; }
  int64_t Rate() const { return rate_; }
  float MessagesPerDatagram() const { return perDatagram_; }
  uint32_t LastDelivery() const { return lastDelivery_; }

 private:
  uint32_t lastDelivery_;
  int32_t srtt_ = 1000;
  int32_t rttvar_ = 100;
  int32_t rto_ = 2000;
  float perDatagram_ = 1.0f;
  uint32_t lastRateUpdate_;
  int64_t rate_ = 0;
};
