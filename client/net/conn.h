// CONN: one connection over a TRANS, carrying messages on numbered channels,
// each sent reliably (kept, acknowledged, resent) or once. Small messages and
// acknowledgements share datagrams; the send rate follows what the peer
// allows; payloads may be Huffman-coded.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/net/datagram.h"
#include "client/net/trans.h"
#include "client/util/compress_huff.h"

class CONN;

struct ConnSlot {
  bool held = false;
  uint16_t channel = 0;
  uint32_t sequence = 0;
  uint32_t reliable = 0;
  uint32_t previousReliable = 0xFFFFFFFFu;
  std::vector<uint8_t> data;
  int32_t timerId = -1;
  uint32_t sendTime = 0;
  int32_t resendCount = 0;
};

struct Channel {
  CONN* owner = nullptr;
  uint16_t number = 0;
  uint32_t window = 0;
  uint32_t option = 0;
  uint32_t nextSend = 0;
  uint32_t lastReliableSent = 0xFFFFFFFFu;
  uint32_t receiveBase = 0;
  uint32_t highestReceived = 0xFFFFFFFFu;
  uint32_t lastReliableDelivered = 0xFFFFFFFFu;
  std::vector<ConnSlot> send;
  std::vector<ConnSlot> receive;
};

// What the accepting side offers in its reply.
struct AcceptOptions {
  int32_t channels = 1;
  int32_t window = 64;
  uint32_t option = 0;
  bool compressOutgoing = false;
  bool expandIncoming = false;
};

class CONN : public DatagramSink {
 public:
  static constexpr int kStateWaiting = 0;
  static constexpr int kStateConnected = 2;
  static constexpr int kStateClosed = 3;
  static constexpr int kRequestSize = 64;
  static constexpr int kReplySize = 84;
  static constexpr int kMaxChannels = 64;
  static constexpr int kMaxWindow = 1024;
  static constexpr size_t kMaxQueued = 4096;
  static constexpr int kMaxResends = 250;
  // Datagrams we send stay within what the peer's receive buffer takes.
  static constexpr int kMaxDatagram = 350;

  // Connects to "udp://host:port" with the key name; null on failure, with
  // the error text set.
  static CONN* Create(const char* address, const char* name);
  // The same over a transport the caller opened (it is taken over).
  static CONN* CreateOn(TRANS* trans, const char* name);
  // The accepting side: waits on local ("udp://127.0.0.1:0" picks a free
  // port) for a request naming name.
  static CONN* Listen(const char* local, const char* name, const AcceptOptions& options);
  static CONN* AcceptOn(TRANS* trans, const char* name, const AcceptOptions& options);
  static void Destroy(CONN* conn);
  static void DestroyAll();

  int32_t Connect();
  int32_t SendReliable(int32_t channel, const uint8_t* data, int32_t length);
  int32_t Send(int32_t channel, const uint8_t* data, int32_t length);
  // Waits up to waitMs for input, takes in what came, and compacts the
  // null-terminated list to the connections with a message to deliver or
  // that are closed; their number.
  static int32_t PollAll(uint32_t waitMs, CONN** list);
  // Copies the next deliverable message into buffer (at most room bytes);
  // its length, or -1.
  int32_t RecieveNext(int32_t* channel, uint8_t* buffer, int32_t room);
  void Flush();
  void Resend(int32_t channel, int32_t slot);
  void GetStats(int32_t* srtt, uint32_t* lastDelivery, int32_t* incomingLoss,
                int32_t* peerLoss) const;
  void Close();
  void SendDebugDump();
  std::string ChannelDump() const;

  static const char* ErrorText();

  int State() const { return state_; }
  TRANS* Transport() const { return trans_; }
  const LinkStats& Stats() const { return stats_; }
  int32_t ChannelCount() const { return static_cast<int32_t>(channels_.size()); }
  const Channel& ChannelAt(int i) const { return channels_[static_cast<size_t>(i)]; }
  int64_t AllowedRate() const { return allowedRate_; }
  int32_t HighestIncomingRate() const { return highestRate_; }
  uint32_t TotalResends() const { return totalResends_; }
  uint32_t ReliableSent() const { return reliableSent_; }
  uint32_t UnreliableSent() const { return unreliableSent_; }
  uint32_t Delivered() const { return delivered_; }
  size_t Queued() const { return queue_.size(); }
  size_t PendingAcknowledgements() const { return acks_.size(); }
  bool HasDeliverable() const;
  void SetDumpOnClose(bool dump) { dumpOnClose_ = dump; }

  // DatagramSink
  bool ChannelExists(uint16_t channel) const override;
  void OnAllowedRate(int32_t bytesPerSecond) override { allowedRate_ = bytesPerSecond; }
  void OnMessage(const MessageBlock& block) override;
  void OnAcknowledgement(uint16_t channel, uint32_t sequence) override;

 private:
  struct Pending {
    uint16_t channel;
    std::vector<uint8_t> data;
  };
  struct Ack {
    uint16_t channel;
    uint32_t sequence;
  };

  CONN() = default;
  ~CONN() override;
  void buildChannels(int32_t count, int32_t window, uint32_t option);
  void fail(const char* text);
  void failSocket();
  void sendLoop(Pending* fresh);
  bool peerKnown() const;
  bool reserveReliable(Pending& message);
  bool append(const MessageBlock& block);
  void flushCheck();
  void processIncoming(bool readable);
  void takeDatagram(const uint8_t* data, int32_t length);
  void answerRequest();
  void sendReply();
  void stopTimers();
  int deliverableChannel() const;
  static void resendTimer(int32_t id, void* context);
  static void replyTimer(int32_t id, void* context);

  int state_ = kStateWaiting;
  bool dumpOnClose_ = false;
  bool accepting_ = false;
  std::string name_;
  int32_t replyTimer_ = -1;
  Datagram builder_;
  Datagram reader_;
  uint32_t lastFlush_ = 0;
  uint32_t incomingBytes_ = 0;
  uint32_t lastMeasure_ = 0;
  bool rateChanged_ = false;
  int32_t highestRate_ = 2000;
  int64_t allowedRate_ = 2000;
  CompressHuff huff_;
  bool compress_ = false;
  bool expand_ = false;
  LinkStats stats_;
  uint32_t unreliableSent_ = 0;
  uint32_t reliableSent_ = 0;
  uint32_t delivered_ = 0;
  uint32_t totalResends_ = 0;
  std::vector<Channel> channels_;
  std::deque<Ack> acks_;
  std::deque<Pending> queue_;
  TRANS* trans_ = nullptr;
  // Resend timers by id: the channel and slot they resend.
  std::unordered_map<int32_t, std::pair<int32_t, int32_t>> resendTimers_;
};
