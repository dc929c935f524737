/*
 * Implements a connection that carries reliable and unreliable messages on numbered channels over
 * a datagram transport. Every live connection sits in one set, so timer callbacks and PollAll skip
 * any connection that has been destroyed. A client keeps sending a request naming its key until a
 * matching reply sets up the channels; an accepting side answers the request and repeats its reply
 * until a datagram parses. Outgoing messages collect in a datagram builder, and Flush sends them
 * together with queued acknowledgements, compressed if agreed. A reliable message holds a send
 * slot and a resend timer until its acknowledgement frees them, and RecieveNext hands out received
 * messages in order per channel.
 */
#include "client/net/conn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

// Destroy removes a connection from this set. Timer callbacks check it before using their context
// pointer.
std::set<CONN*>& liveConnections() {
  static std::set<CONN*> live;
  return live;
}

// One error text shared by all connections. ErrorText returns a pointer into it, and the next
// failure overwrites it.
std::string& connError() {
  static std::string text;
  return text;
}

// Big-endian, so 0x01020304 is written as 01 02 03 04.
void putBig32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

uint32_t getBig32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The text of a request or reply: the first 64 bytes up to their zero.
bool namesKey(const uint8_t* data, const std::string& name) {
  // With no zero in the first kRequestSize bytes the data names nothing. The text must equal the
  // name exactly: "abc" followed by a zero matches "abc" but not "ab".
  const void* end = std::memchr(data, 0, CONN::kRequestSize);
  if (end == nullptr) return false;
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - data);
  return length == name.size() && std::memcmp(data, name.data(), length) == 0;
}

}  // namespace

const char* CONN::ErrorText() { return connError().c_str(); }

void CONN::fail(const char* text) { connError() = text; }

void CONN::failSocket() { connError() = NetErrorText(); }

CONN* CONN::Create(const char* address, const char* name) {
  NetNow();
  TRANS* trans = TRANS::Create(address, nullptr);
  if (trans == nullptr) {
    connError() = NetErrorText();
    return nullptr;
  }
  return CreateOn(trans, name);
}

// The name is cut to kRequestSize - 1 bytes, so the zero-filled request always ends in a zero. If
// the handshake fails, the connection is destroyed and Connect's error text is kept.
CONN* CONN::CreateOn(TRANS* trans, const char* name) {
  CONN* conn = new CONN();
  conn->trans_ = trans;
  conn->name_ = std::string(name != nullptr ? name : "").substr(0, kRequestSize - 1);
  conn->stats_ = LinkStats(NetNow());
  liveConnections().insert(conn);
  if (conn->Connect() < 0) {
    Destroy(conn);
    return nullptr;
  }
  return conn;
}

CONN* CONN::Listen(const char* local, const char* name, const AcceptOptions& options) {
  TRANS* trans = TRANS::CreateListening(local);
  if (trans == nullptr) {
    connError() = NetErrorText();
    return nullptr;
  }
  return AcceptOn(trans, name, options);
}

// Takes ownership of the transport and destroys it on a bad layout. No handshake runs here:
// requests are answered as they arrive in takeDatagram.
CONN* CONN::AcceptOn(TRANS* trans, const char* name, const AcceptOptions& options) {
  if (options.channels < 1 || options.channels > kMaxChannels || options.window < 1 ||
      options.window > kMaxWindow) {
    TRANS::Destroy(trans);
    connError() = "Bad channel layout.";
    return nullptr;
  }
  CONN* conn = new CONN();
  conn->trans_ = trans;
  conn->accepting_ = true;
  conn->name_ = std::string(name != nullptr ? name : "").substr(0, kRequestSize - 1);
  conn->stats_ = LinkStats(NetNow());
  conn->compress_ = options.compressOutgoing;
  conn->expand_ = options.expandIncoming;
  conn->buildChannels(options.channels, options.window, options.option);
  liveConnections().insert(conn);
  return conn;
}

CONN::~CONN() = default;

// Null pointers and pointers not in the set return at once, so a second Destroy of the same
// pointer does nothing.
void CONN::Destroy(CONN* conn) {
  if (conn == nullptr || liveConnections().erase(conn) == 0) return;
  conn->stopTimers();
  TRANS::Destroy(conn->trans_);
  delete conn;
}

// Destroys the first live connection repeatedly, since each Destroy removes it from the set.
void CONN::DestroyAll() {
  while (!liveConnections().empty()) Destroy(*liveConnections().begin());
}

// All channels share one window and option. The send and receive rings each hold window slots.
void CONN::buildChannels(int32_t count, int32_t window, uint32_t option) {
  channels_.assign(static_cast<size_t>(count), Channel{});
  for (int32_t i = 0; i < count; ++i) {
    Channel& ch = channels_[static_cast<size_t>(i)];
    ch.owner = this;
    ch.number = static_cast<uint16_t>(i);
    ch.window = static_cast<uint32_t>(window);
    ch.option = option;
    ch.send.resize(static_cast<size_t>(window));
    ch.receive.resize(static_cast<size_t>(window));
  }
}

// Sends the request on rounds 0, 5, 10 and so on, and waits up to 100 ms each round. Round 401
// gives up with a time-out. Any transport failure closes the connection and returns -1.
int32_t CONN::Connect() {
  uint8_t request[kRequestSize] = {};
  std::memcpy(request, name_.data(), name_.size());
  uint8_t reply[TRANS::kReceiveBuffer];
  for (int round = 0;; ++round) {
    if (round % 5 == 0 && trans_->Send(request, kRequestSize) < 0) {
      failSocket();
      Close();
      return -1;
    }
    if (round > 400) {
      fail("Connection timed out");
      Close();
      return -1;
    }
    TRANS* list[2] = {trans_, nullptr};
    if (TRANS::Wait(100, list) < 0) {
      failSocket();
      Close();
      return -1;
    }
    const int32_t n = trans_->Receive(reply, sizeof reply);
    if (n < 0) {
      failSocket();
      Close();
      return -1;
    }
    // Datagrams that are not exactly reply size, or that name another key, are skipped.
    if (n != kReplySize || !namesKey(reply, name_)) continue;
    const uint32_t count = getBig32(reply + 64);
    const uint32_t window = getBig32(reply + 68);
    // A layout we cannot hold is no reply of a sound peer.
    if (count < 1 || count > kMaxChannels || window < 1 || window > kMaxWindow) continue;
    buildChannels(static_cast<int32_t>(count), static_cast<int32_t>(window), getBig32(reply + 72));
    // The peer writes its expand flag at 76 and its compress flag at 80, so this side compresses
    // exactly when the peer expands, and the other way round.
    compress_ = getBig32(reply + 76) != 0;
    expand_ = getBig32(reply + 80) != 0;
    lastFlush_ = NetNow();
    state_ = kStateConnected;
    return 0;
  }
}

bool CONN::ChannelExists(uint16_t channel) const { return channel < channels_.size(); }

// Returns 0 even when the message is only queued. It fails when the closed state, a bad channel or
// length, or a full queue (kMaxQueued) stops it.
int32_t CONN::SendReliable(int32_t channel, const uint8_t* data, int32_t length) {
  NetNow();
  if (state_ == kStateClosed) return -1;
  if (channel < 0 || channel >= ChannelCount() || length < 1 ||
      length > Datagram::kMaxMessageData || data == nullptr || queue_.size() >= kMaxQueued) {
    fail("Can't send: Out of buffer");
    return -1;
  }
  Pending fresh{static_cast<uint16_t>(channel), std::vector<uint8_t>(data, data + length)};
  sendLoop(&fresh);
  return 0;
}

// A client always knows its peer. An accepting connection knows it only once a request has fixed
// the transport's peer.
bool CONN::peerKnown() const { return !accepting_ || trans_->PeerFixed(); }

// Sends queued messages first, in order, then the fresh one. It stops at the rate limit, when a
// send slot is still held (the message goes back to the front of the queue), or once the fresh
// message is placed. A fresh message neither placed nor queued goes to the back of the queue,
// behind older ones.
void CONN::sendLoop(Pending* fresh) {
  bool placed = false;
  bool queued = false;
  // Until someone has asked for this connection there is nobody to send to.
  while (state_ != kStateClosed && peerKnown()) {
    if (stats_.UpdateRate(0, NetNow()) >= allowedRate_) break;
    Pending message;
    bool fromQueue = false;
    if (!queue_.empty()) {
      message = std::move(queue_.front());
      queue_.pop_front();
      fromQueue = true;
    } else if (fresh != nullptr && !placed && !queued) {
      message = std::move(*fresh);
    } else {
      break;
    }
    if (!reserveReliable(message)) {
      queue_.push_front(std::move(message));
      // Only a fresh message that failed to get a slot counts as queued. A message from the queue
      // just goes back.
      queued = queued || !fromQueue;
      flushCheck();
      break;
    }
    placed = placed || !fromQueue;
    flushCheck();
    if (placed) break;
  }
  if (fresh != nullptr && !placed && !queued) queue_.push_back(std::move(*fresh));
}

// The slot is nextSend modulo the window. With a window of 8 and nextSend 13 that is slot 5, and
// it stays held until sequence 5 is acknowledged. previousReliable chains each reliable message to
// the one before, so the receiver can keep order. The timer id maps back to this channel and slot.
bool CONN::reserveReliable(Pending& message) {
  Channel& ch = channels_[message.channel];
  ConnSlot& slot = ch.send[ch.nextSend % ch.window];
  if (slot.held) return false;
  slot.held = true;
  slot.channel = message.channel;
  slot.sequence = ch.nextSend;
  slot.reliable = 1;
  slot.previousReliable = ch.lastReliableSent;
  slot.data = std::move(message.data);
  slot.sendTime = NetNow();
  slot.resendCount = 0;
  slot.timerId = NetStartTimer(static_cast<uint32_t>(stats_.Rto()), &CONN::resendTimer, this, true);
  resendTimers_[slot.timerId] = {message.channel, static_cast<int32_t>(ch.nextSend % ch.window)};
  ch.lastReliableSent = ch.nextSend;
  ++ch.nextSend;
  ++reliableSent_;
  append(MessageBlock{slot.channel, slot.sequence, 1, slot.previousReliable, slot.data});
  return true;
}

// An unreliable message is dropped, returning 0, while reliable ones wait in the queue or no peer
// is known. It takes a sequence number but no slot, and it fails if the slot that number maps to
// is still held.
int32_t CONN::Send(int32_t channel, const uint8_t* data, int32_t length) {
  NetNow();
  if (state_ == kStateClosed) return -1;
  if (!queue_.empty() || !peerKnown()) return 0;  // dropped, as on the way
  if (channel < 0 || channel >= ChannelCount() || length < 1 ||
      length > Datagram::kMaxMessageData || data == nullptr) {
    fail("Can't send: Out of buffer");
    return -1;
  }
  Channel& ch = channels_[static_cast<size_t>(channel)];
  if (ch.send[ch.nextSend % ch.window].held) {
    fail("Can't send: Out of buffer");
    return -1;
  }
  const MessageBlock block{static_cast<uint16_t>(channel), ch.nextSend, 0, ch.lastReliableSent,
                           std::span<const uint8_t>(data, static_cast<size_t>(length))};
  ++ch.nextSend;
  append(block);
  flushCheck();
  ++unreliableSent_;
  return 0;
}

// When the datagram is full it is flushed and the block tried once more. The result is false if
// the connection closed or the block still does not fit.
bool CONN::append(const MessageBlock& block) {
  if (builder_.AppendMessage(block)) return true;
  Flush();  // no room left in this datagram
  return state_ != kStateClosed && builder_.AppendMessage(block);
}

// Skips the resend when the rate is over the limit. Passing kMaxResends closes the connection,
// after which Flush only clears the builder.
void CONN::Resend(int32_t channel, int32_t slotIndex) {
  if (state_ == kStateClosed || channel < 0 || channel >= ChannelCount()) return;
  if (stats_.UpdateRate(0, NetNow()) > allowedRate_) return;
  Channel& ch = channels_[static_cast<size_t>(channel)];
  if (slotIndex < 0 || static_cast<uint32_t>(slotIndex) >= ch.window) return;
  ConnSlot& slot = ch.send[static_cast<size_t>(slotIndex)];
  if (!slot.held) return;
  append(MessageBlock{slot.channel, slot.sequence, 1, slot.previousReliable, slot.data});
  if (++slot.resendCount > kMaxResends) {
    fail("Too many resends");
    Close();
  }
  flushCheck();
}

// The timer's id is erased when the acknowledgement arrives, so a late timer finds nothing.
void CONN::resendTimer(int32_t id, void* context) {
  CONN* conn = static_cast<CONN*>(context);
  if (liveConnections().count(conn) == 0) return;
  const auto it = conn->resendTimers_.find(id);
  if (it == conn->resendTimers_.end()) return;
  conn->Resend(it->second.first, it->second.second);
}

// Flushes when the payload plus 6 bytes per pending acknowledgement reaches the threshold, when 11
// or more acknowledgements are pending, or when 151 ms have passed since the last flush. With 3
// acknowledgements pending, the payload limit is kFlushThreshold - 18.
void CONN::flushCheck() {
  const uint32_t now = NetNow();
  const int pending = static_cast<int>(acks_.size());
  if (builder_.Payload() >= Datagram::kFlushThreshold - 6 * pending || pending >= 11 ||
      static_cast<int32_t>(now - lastFlush_) >= 151)
    Flush();
}

void CONN::Flush() {
  const uint32_t now = NetNow();
  lastFlush_ = now;
  // Each pass packs the acknowledgements that fit and sends one datagram, then refills the builder
  // with the carried blocks. Passes continue until nothing is left to send.
  for (;;) {
    if (state_ == kStateClosed) {
      builder_.Reset();
      return;
    }
    std::vector<Ack> taken;
    while (!acks_.empty() &&
           builder_.AppendAcknowledgement(acks_.front().channel, acks_.front().sequence)) {
      taken.push_back(acks_.front());
      acks_.pop_front();
    }
    // Acknowledgements that did not fit stay queued. With no known peer the builder keeps its
    // content for a later flush.
    if (builder_.Payload() == 0 || !peerKnown()) return;
    builder_.Finalise(rateChanged_, highestRate_, reader_.LossPercent());
    const uint8_t* bytes = builder_.Data();
    int32_t length = builder_.Length();
    uint8_t packed[TRANS::kReceiveBuffer];
    std::vector<std::vector<uint8_t>> carried;
    // While the coded datagram is over kMaxDatagram, the last message block is moved out to be
    // carried, or else the last acknowledgement is put back in the queue. The datagram is then
    // finalised again. A datagram of one block is sent whatever its size.
    while (compress_) {
      const int32_t n = huff_.Compress(builder_.Data(), packed, builder_.Length(), sizeof packed);
      if (n < 0) {
        fail("Failed compression");
        Close();
        builder_.Reset();
        return;
      }
      if (n <= kMaxDatagram || builder_.Messages() + builder_.Acknowledgements() <= 1) {
        bytes = packed;
        length = n;
        break;
      }
      // Coded, it would not fit the peer's buffer: the last block waits for
      // the next datagram.
      builder_.Unfinalise(rateChanged_);
      std::vector<uint8_t> block;
      if (builder_.RemoveLastBlock(block)) {
        // Inserted at the front, so the carried blocks keep their original order.
        carried.insert(carried.begin(), std::move(block));
      } else {
        acks_.push_front(taken.back());
        taken.pop_back();
      }
      builder_.Finalise(rateChanged_, highestRate_, reader_.LossPercent());
    }
    if (trans_->Send(bytes, length) < 0) {
      failSocket();
      Close();
      builder_.Reset();
      return;
    }
    // The recorded length is the one sent, so it is the compressed length when compressing.
    stats_.RecordDatagram(builder_.Messages(), static_cast<uint32_t>(length), now);
    builder_.Reset();
    for (const auto& block : carried) builder_.AppendRaw(block);
  }
}

// The list is null-terminated, and entries not in the live set are ignored. A closed connection,
// or one with deliverable data, makes the wait zero. Only the first kMaxWait transports are waited
// on. The list is rewritten in place with the ready connections, and their count is returned.
int32_t CONN::PollAll(uint32_t waitMs, CONN** list) {
  NetNow();
  std::vector<CONN*> conns;
  for (size_t i = 0; list[i] != nullptr; ++i)
    if (liveConnections().count(list[i]) != 0) conns.push_back(list[i]);
  bool ready = false;
  TRANS* transports[TRANS::kMaxWait + 1];
  size_t count = 0;
  for (CONN* c : conns) {
    ready = ready || c->state_ == kStateClosed || c->HasDeliverable();
    if (c->state_ != kStateClosed && c->trans_ != nullptr && count < TRANS::kMaxWait)
      transports[count++] = c->trans_;
  }
  transports[count] = nullptr;
  TRANS* waited[TRANS::kMaxWait];
  std::copy(transports, transports + count, waited);
  TRANS** waitedEnd = waited + count;
  int32_t readable = count > 0 ? TRANS::Wait(ready ? 0 : waitMs, transports) : 0;
  if (readable < 0) {
    connError() = NetErrorText();
    readable = -1;
  }
  // Only what the wait found readable is read; connections past the wait's
  // limit, and all of them when the wait failed, are read regardless.
  for (CONN* c : conns) {
    // The first readable entries of the array are read as the transports that have data.
    bool read = readable < 0 || c->trans_ == nullptr;
    if (!read) {
      read = std::find(transports, transports + readable, c->trans_) != transports + readable;
      read = read || std::find(std::begin(waited), waitedEnd, c->trans_) == waitedEnd;
    }
    c->processIncoming(read);
  }
  size_t out = 0;
  for (CONN* c : conns)
    if (c->state_ == kStateClosed || c->HasDeliverable()) list[out++] = c;
  list[out] = nullptr;
  return static_cast<int32_t>(out);
}

// Reads until Receive returns 0. More than 1 s after the last measure the incoming rate is taken,
// capped at 10000 bytes per second: 5000 bytes over 1250 ms gives 4000. highestRate_ only rises,
// and rateChanged_ has the next datagram carry the rise.
void CONN::processIncoming(bool readable) {
  if (state_ == kStateClosed) return;
  uint8_t datagram[TRANS::kReceiveBuffer];
  while (readable) {
    const int32_t n = trans_->Receive(datagram, sizeof datagram);
    if (n < 0) {
      failSocket();
      Close();
      return;
    }
    if (n == 0) break;
    incomingBytes_ += static_cast<uint32_t>(n);
    takeDatagram(datagram, n);
    if (state_ == kStateClosed) return;
  }
  const uint32_t now = NetNow();
  const uint32_t elapsed = now - lastMeasure_;
  if (elapsed > 1000) {
    const int64_t rate = std::min<int64_t>(static_cast<int64_t>(incomingBytes_) * 1000 / elapsed, 10000);
    incomingBytes_ = 0;
    lastMeasure_ = now;
    if (rate > highestRate_) {
      highestRate_ = static_cast<int32_t>(rate);
      rateChanged_ = true;
    }
  }
  // Acknowledgements may have made room, and time may have lowered the rate:
  // messages held back go out without waiting for the next send.
  if (!queue_.empty()) sendLoop(nullptr);
}

void CONN::takeDatagram(const uint8_t* data, int32_t length) {
  // While waiting, a request naming the key is answered, and other datagrams are dropped until a
  // request has fixed the peer.
  if (state_ == kStateWaiting) {
    if (length == kRequestSize && namesKey(data, name_)) {
      answerRequest();
      return;
    }
    if (!trans_->PeerFixed()) return;  // nobody has asked for this connection yet
  } else if (!accepting_ && length == kReplySize && namesKey(data, name_)) {
    return;  // the peer repeats its reply until it hears from us
  }
  uint8_t expanded[TRANS::kReceiveBuffer];
  if (expand_) {
    const int32_t n = huff_.Expand(data, expanded, length, sizeof expanded);
    if (n < 0) {
      fail("Failed compression");
      Close();
      return;
    }
    // Expanded datagrams larger than the parser's buffer are dropped.
    if (n > Datagram::kBufferSize) return;
    data = expanded;
    length = n;
  }
  // The first datagram that parses after the reply stops the repeats and connects the accepting
  // side.
  if (reader_.Parse(data, length, *this) && state_ == kStateWaiting) {
    if (replyTimer_ >= 0) NetStopTimer(replyTimer_);
    replyTimer_ = -1;
    state_ = kStateConnected;
  }
  flushCheck();
}

void CONN::answerRequest() {
  // Binds the transport to the requester, then repeats the reply every 500 ms until connected.
  // Further requests start no second timer.
  trans_->FixPeer();
  sendReply();
  if (replyTimer_ < 0 && state_ != kStateClosed)
    replyTimer_ = NetStartTimer(500, &CONN::replyTimer, this, true);
}

void CONN::sendReply() {
  uint8_t reply[kReplySize] = {};
  std::memcpy(reply, name_.data(), name_.size());
  putBig32(reply + 64, static_cast<uint32_t>(channels_.size()));
  // The window and option are taken from channel 0, since all channels share them.
  putBig32(reply + 68, channels_[0].window);
  putBig32(reply + 72, channels_[0].option);
  putBig32(reply + 76, expand_ ? 1 : 0);
  putBig32(reply + 80, compress_ ? 1 : 0);
  if (trans_->Send(reply, kReplySize) < 0) {
    failSocket();
    Close();
  }
}

void CONN::replyTimer(int32_t, void* context) {
  CONN* conn = static_cast<CONN*>(context);
  if (liveConnections().count(conn) != 0 && conn->state_ == kStateWaiting) conn->sendReply();
}

// For each channel, scans from receiveBase up to highestReceived and lets the first held slot
// decide. That slot can be delivered if it follows the last reliable message delivered, so gaps
// before it are passed over. For example, with base 10 and slot 10 empty, sequence 11 is
// deliverable if its previousReliable equals lastReliableDelivered. Returns the lowest such
// channel, or -1.
int CONN::deliverableChannel() const {
  for (size_t c = 0; c < channels_.size(); ++c) {
    const Channel& ch = channels_[c];
    for (uint32_t k = 0; k < ch.window; ++k) {
      const uint32_t seq = ch.receiveBase + k;
      if (static_cast<int32_t>(seq - ch.highestReceived) > 0) break;
      const ConnSlot& slot = ch.receive[seq % ch.window];
      if (!slot.held || slot.sequence != seq) continue;
      if (slot.previousReliable == ch.lastReliableDelivered) return static_cast<int>(c);
      break;
    }
  }
  return -1;
}

bool CONN::HasDeliverable() const { return deliverableChannel() >= 0; }

int32_t CONN::RecieveNext(int32_t* channel, uint8_t* buffer, int32_t room) {
  const uint32_t now = NetNow();
  if (state_ == kStateClosed) return -1;
  const int c = deliverableChannel();
  if (c < 0) {
    fail("No data ready in CONN::RecieveNext");
    return -1;
  }
  Channel& ch = channels_[static_cast<size_t>(c)];
  uint32_t seq = ch.receiveBase;
  while (!(ch.receive[seq % ch.window].held && ch.receive[seq % ch.window].sequence == seq)) ++seq;
  ConnSlot& slot = ch.receive[seq % ch.window];
  // A message longer than room is truncated, and the rest is lost.
  const int32_t length = std::min<int32_t>(static_cast<int32_t>(slot.data.size()), std::max(room, 0));
  if (buffer != nullptr && length > 0) std::memcpy(buffer, slot.data.data(), static_cast<size_t>(length));
  if (slot.reliable) ch.lastReliableDelivered = seq;
  // Frees every slot from the base up to the delivered one, skipped gaps included.
  for (uint32_t s = ch.receiveBase; s != seq + 1; ++s) {
    ConnSlot& cleared = ch.receive[s % ch.window];
    cleared.held = false;
    cleared.data.clear();
  }
  ch.receiveBase = seq + 1;
  ++delivered_;
  stats_.Delivered(now);
  if (channel != nullptr) *channel = c;
  return length;
}

void CONN::OnMessage(const MessageBlock& block) {
  // Channel 0xFFFF carries the peer's debug text: printed up to its zero, never stored.
  if (block.channel == 0xFFFF) {
    const void* end = std::memchr(block.data.data(), 0, block.data.size());
    const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) -
                                                                block.data.data())
                                         : block.data.size();
    std::fprintf(stderr, "---------------- MSVR DEBUG ----------------\n%.*s\n",
                 static_cast<int>(length), reinterpret_cast<const char*>(block.data.data()));
    return;
  }
  Channel& ch = channels_[block.channel];
  const int32_t ahead = static_cast<int32_t>(block.sequence - ch.receiveBase);
  // Messages a window or more ahead are dropped without acknowledgement, so the sender resends
  // them later.
  if (ahead >= static_cast<int32_t>(ch.window)) return;
  if (block.reliable != 0) {
    // Reliable messages in reach are acknowledged even when they are old or duplicates, since the
    // first acknowledgement may have been lost. Each one is queued only once.
    const bool queued = std::any_of(acks_.begin(), acks_.end(), [&](const Ack& a) {
      return a.channel == block.channel && a.sequence == block.sequence;
    });
    if (!queued) acks_.push_back(Ack{block.channel, block.sequence});
  }
  // Old messages are acknowledged but not stored, and a held slot keeps its first copy.
  if (ahead < 0) return;
  ConnSlot& slot = ch.receive[block.sequence % ch.window];
  if (slot.held) return;
  slot.held = true;
  slot.channel = block.channel;
  slot.sequence = block.sequence;
  slot.reliable = block.reliable != 0 ? 1 : 0;
  slot.previousReliable = block.previousReliable;
  slot.data.assign(block.data.begin(), block.data.end());
  if (static_cast<int32_t>(block.sequence - ch.highestReceived) > 0) ch.highestReceived = block.sequence;
}

void CONN::OnAcknowledgement(uint16_t channel, uint32_t sequence) {
  Channel& ch = channels_[channel];
  ConnSlot& slot = ch.send[sequence % ch.window];
  // Only the message of exactly that number: a stale or forged number for
  // the same slot frees nothing.
  if (!slot.held || slot.sequence != sequence) return;
  NetStopTimer(slot.timerId);
  resendTimers_.erase(slot.timerId);
  slot.timerId = -1;
  slot.held = false;
  slot.data.clear();
  // Only messages never resent give a round-trip sample, because a resent one cannot tell which
  // copy was answered.
  if (slot.resendCount == 0) {
    stats_.UpdateRto(slot.sendTime, NetNow());
  } else {
    totalResends_ += static_cast<uint32_t>(slot.resendCount);
    stats_.UpdateRtoResent();
  }
}

void CONN::GetStats(int32_t* srtt, uint32_t* lastDelivery, int32_t* incomingLoss,
                    int32_t* peerLoss) const {
  if (srtt != nullptr) *srtt = stats_.Srtt();
  if (lastDelivery != nullptr) *lastDelivery = stats_.LastDelivery();
  if (incomingLoss != nullptr) *incomingLoss = reader_.LossPercent();
  if (peerLoss != nullptr) *peerLoss = reader_.PeerLoss();
}

// Also marks every send slot's timer as gone, so no later stop uses a stale id.
void CONN::stopTimers() {
  if (replyTimer_ >= 0) NetStopTimer(replyTimer_);
  replyTimer_ = -1;
  for (const auto& entry : resendTimers_) NetStopTimer(entry.first);
  resendTimers_.clear();
  for (Channel& ch : channels_)
    for (ConnSlot& slot : ch.send) slot.timerId = -1;
}

void CONN::Close() {
  // The dump is written only on the first close.
  if (state_ != kStateClosed && dumpOnClose_) std::fputs(ChannelDump().c_str(), stderr);
  state_ = kStateClosed;
  stopTimers();
}

// Per channel, lists the sequence counters, then the held send slots with their resend counts,
// then the held receive slots.
std::string CONN::ChannelDump() const {
  std::string text;
  char line[160];
  for (const Channel& ch : channels_) {
    std::snprintf(line, sizeof line, " ----- Ch %d -----\n", ch.number);
    text += line;
    std::snprintf(line, sizeof line, "ss%d\tsds%d\trs%d\tlrs%d\trds%d\n",
                  static_cast<int32_t>(ch.nextSend), static_cast<int32_t>(ch.lastReliableSent),
                  static_cast<int32_t>(ch.receiveBase), static_cast<int32_t>(ch.highestReceived),
                  static_cast<int32_t>(ch.lastReliableDelivered));
    text += line;
    text += " -- Send -- \n";
    bool any = false;
    for (uint32_t i = 0; i < ch.window; ++i) {
      const ConnSlot& slot = ch.send[i];
      if (!slot.held) continue;
      any = true;
      std::snprintf(line, sizeof line, "%d(%d)->%d\n", static_cast<int32_t>(i),
                    static_cast<int32_t>(slot.sequence), slot.resendCount);
      text += line;
    }
    if (!any) text += "Empty\n";
    text += " -- Recv -- \n";
    any = false;
    for (uint32_t i = 0; i < ch.window; ++i) {
      const ConnSlot& slot = ch.receive[i];
      if (!slot.held) continue;
      any = true;
      std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t%d\n", static_cast<int32_t>(i),
                    static_cast<int32_t>(slot.sequence), static_cast<int32_t>(slot.data.size()),
                    static_cast<int32_t>(slot.reliable), static_cast<int32_t>(slot.previousReliable));
      text += line;
    }
    if (!any) text += "Empty\n";
  }
  return text;
}

// Splits the dump into zero-terminated pieces sent unreliably on channel 0xFFFF, which the peer's
// OnMessage prints. A piece ends at the first newline that makes it 51 characters or more, or
// earlier when it would outgrow a message with its zero.
void CONN::SendDebugDump() {
  NetNow();
  const std::string text = ChannelDump();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    // A piece ends at the first newline at which it holds 51 characters.
    while (end < text.size() && !(text[end] == '\n' && end - start + 1 >= 51) &&
           end - start + 2 < static_cast<size_t>(Datagram::kMaxMessageData))
      ++end;
    // At the end of the text this steps back onto the last character, so the copy below stays in
    // range.
    if (end == text.size()) --end;
    std::vector<uint8_t> piece(text.begin() + static_cast<std::ptrdiff_t>(start),
                               text.begin() + static_cast<std::ptrdiff_t>(end) + 1);
    piece.push_back(0);
    append(MessageBlock{0xFFFF, 0, 0, 0, piece});
    flushCheck();
    start = end + 1;
  }
}
