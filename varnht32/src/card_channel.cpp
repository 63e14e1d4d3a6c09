/*
 * Drives an adapter-card fieldbus channel through driver requests. It starts the card, sends
 * queued messages as frames, rebuilds received frames into messages and watches which nodes are
 * present. The backend registered at the end is polled by the channel layer for the channel this
 * process drives: transmit poll, then receive poll, then supervision. The LinkChannel keeps the
 * message being sent (tx_message, tx_next, tx_index), so a poll that runs short of driver buffers
 * resumes at the same fragment. It also keeps partial received messages in slots, found by node
 * and function code and stamped with the minute of the hour, and one supervision request that
 * stays pending until answered or timed out.
 */
#include "varnht32/src/card_channel.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "varnht32/src/card_driver.h"
#include "varnht32/src/card_frames.h"
#include "varnht32/src/kelmnet_messages.h"
#include "varnht32/src/library_frame.h"
#include "varnht32/src/link_channel.h"
#include "varnht32/src/link_settings.h"
#include "varnht32/src/message_buffers.h"
#include "varnht32/src/message_routing.h"
#include "varnht32/src/node_data.h"
#include "varnht32/src/trace.h"
#include "varnht32/src/clock.h"

namespace vnh {

namespace {

// Pauses in milliseconds between a card command and the read of its answer, or before the next
// command.
constexpr std::int32_t kStartPauseMs = 300;
constexpr std::int32_t kTokenPauseMs = 150;
constexpr std::int32_t kVersionPauseMs = 150;
constexpr std::int32_t kTimeSyncPauseMs = 500;
constexpr std::int32_t kAnswerRetryMs = 5;
// RestartCard puts the supervision counter here. CardSupervision increments it on each poll
// without a pending request and sends its next request once it reaches kSupervisionPolls.
constexpr std::uint32_t kPollCounterAtStart = 32000;
// Buffer counts sent in the configure command. The static_assert in StartCard keeps their sum
// under 46.
constexpr std::uint8_t kReceiveBuffersOnCard = 30;
constexpr std::uint8_t kTransmitBuffersOnCard = 15;
constexpr std::uint8_t kTokenHolder = 20;
constexpr std::uint8_t kMinNode = 2;
constexpr std::uint8_t kMaxNode = 127;
// Message bytes a complete first fragment yields: the function code plus one frame's data.
// ContinuePartial subtracts it to count the middle fragments already appended.
constexpr std::uint32_t kFirstFragmentBytes = 1 + kFrameDataBytes;

// The devices of this process, by card number; the channel record's device
// field holds the card number while the device is open here.
std::unique_ptr<CardDevice> g_devices[kCardChannels + 1];

// Null for a channel whose device field is -1 or out of range. DriverRequest then reports every
// request as busy.
CardDevice* DeviceOf(std::uint32_t channel) {
  std::int32_t n = Channel(channel)->device;
  return (n >= 1 && n <= kCardChannels) ? g_devices[n].get() : nullptr;
}

// Resetting the slot destroys the device, which closes its descriptor. The device field goes to
// -1, so DeviceOf returns null afterwards.
void CloseDevice(std::uint32_t channel) {
  std::int32_t n = Channel(channel)->device;
  if (n >= 1 && n <= kCardChannels) g_devices[n].reset();
  Channel(channel)->device = -1;
}

// The channel number picks both the card to open and its slot in g_devices. On failure the
// channel's device field is left unchanged.
bool OpenDevice(std::uint32_t channel) {
  int n = Channel(channel)->number;
  std::unique_ptr<CardDevice> device = OpenCardDevice(n);
  if (device == nullptr) return false;
  g_devices[n] = std::move(device);
  Channel(channel)->device = n;
  return true;
}

void HwError(std::uint32_t channel, const char* what) {
  Trace("Kelmnet%3d: HW access error. %s", static_cast<int>(Channel(channel)->number), what);
}

// A driver request with the retry rule; a result above "nothing available"
// is traced with the request's name.
std::uint32_t Request(std::uint32_t channel, std::uint32_t code, DriverRecord& record,
                      const char* name) {
  // kDriverNothing (nothing to read) is not traced. Busy after all retries, and any other result
  // above it, is traced unless name is null.
  std::uint32_t result = DriverRequest(DeviceOf(channel), code, record);
  if (result > kDriverNothing && name != nullptr) HwError(channel, name);
  return result;
}

// The data bytes go to the start of the record's data. The rest stay zero from DriverRecord's
// initializers. Success means the driver answered done.
bool Command(std::uint32_t channel, std::uint8_t command, std::initializer_list<std::uint8_t> data,
             const char* name) {
  DriverRecord r;
  r.code = command;
  std::size_t i = 0;
  for (std::uint8_t b : data) r.data[i++] = b;
  return Request(channel, kRequestCardCommand, r, name) == kDriverDone;
}

bool ReadAnswer(std::uint32_t channel, DriverRecord& answer, const char* name) {
  return Request(channel, kRequestCardAnswer, answer, name) == kDriverDone;
}

// Answers that only confirm a command. The supervision and time-sync reads accept them without
// restarting the card.
bool IsAcknowledgement(std::uint8_t code) {
  return code == kAnswerStarted || code == kAnswerAcknowledge || code == kAnswerVersion ||
         code == kAnswerTimeSync;
}

std::int32_t StartFailed(std::uint32_t channel, const char* step) {
  HwError(channel, step);
  return kCardStartFailed;
}

// ---- transmit ----

// A message to the channel's own node never reaches the bus.
void LoopBack(std::uint32_t channel, std::uint32_t buffer) {
  // The copy is addressed from the channel's own node. With no free receive buffer the message is
  // lost. The transmit buffer is freed in both cases.
  std::uint32_t rx = TakeReceiveBuffer();
  if (rx != 0) {
    MessageBuffer* to = Buffer(rx);
    const MessageBuffer* from = Buffer(buffer);
    std::memcpy(to->message, from->message, from->length);
    to->length = from->length;
    to->element = Channel(channel)->own_node;
  }
  FreeMessageBuffer(buffer);
  if (rx != 0) ReceiveMessage(rx);
}

// A driver transmit buffer for the next fragment: a free one, else one that
// the card has sent. False when the driver has none now.
bool TakeDriverBuffer(std::uint32_t channel) {
  // A buffer taken on an earlier poll but not yet filled is still held in tx_index and is used
  // first.
  LinkChannel* l = Link(channel);
  if (l->tx_index != kNoDriverIndex) return true;
  DriverRecord r;
  if (Request(channel, kRequestGetFreeTransmit, r, nullptr) != kDriverDone) {
    // The failed request wrote its answer into r, so the reclaim request starts from a clean
    // record.
    r = DriverRecord{};
    if (Request(channel, kRequestReclaimTransmit, r, nullptr) != kDriverDone) return false;
  }
  l->tx_index = r.index;
  return true;
}

// Puts the fragments of the message in progress; false when the poll must
// stop (no driver buffer, or the driver stayed busy).
bool PutFragments(std::uint32_t channel) {
  LinkChannel* l = Link(channel);
  const MessageBuffer* m = Buffer(l->tx_message);
  // Address 0 when the message names no node element.
  auto node = static_cast<std::uint8_t>(m->element != 0 ? Node(m->element)->address : 0);
  while (l->tx_next < l->tx_fragments) {
    if (!TakeDriverBuffer(channel)) return false;
    DriverRecord r;
    r.index = l->tx_index;
    BuildFrame(m->message, m->length, l->tx_next, node, r.data);
    // On failure tx_next and tx_index stay as they are, so the next poll puts this same fragment
    // into the same driver buffer.
    if (Request(channel, kRequestPutTransmit, r, "PutTXBuffer.") != kDriverDone) return false;
    // Keeps the frame-type bits of the frame just put.
    l->tx_sequence = r.data[2] & kFrameTypeMask;
    l->tx_index = kNoDriverIndex;
    ++l->tx_next;
  }
  return true;
}

// ---- receive ----

int FindPartial(const LinkChannel* l, std::uint8_t node, std::uint8_t code) {
  // Returns the first slot whose message has this function code and comes from this node address,
  // or -1. StartPartial drops any match before filling a slot, so there is at most one per node
  // and code.
  for (int i = 0; i < kPartialSlots; ++i) {
    std::uint32_t b = l->partial[i];
    if (b == 0) continue;
    const MessageBuffer* m = Buffer(b);
    if ((m->message[0] & kFunctionCodeMask) == code && m->element != 0 &&
        Node(m->element)->address == node) {
      return i;
    }
  }
  return -1;
}

void DropPartial(LinkChannel* l, int slot) {
  FreeMessageBuffer(l->partial[slot]);
  l->partial[slot] = 0;
  // The count never goes below zero even if a slot is dropped twice.
  if (l->partial_count > 0) --l->partial_count;
}

void FrameDropped(std::uint32_t channel, const char* why, std::uint8_t node) {
  Trace("Kelmnet%3d: frame from node %d dropped, %s", static_cast<int>(Channel(channel)->number),
        static_cast<int>(node), why);
}

void StartPartial(std::uint32_t channel, std::uint32_t element, const FrameView& f) {
  LinkChannel* l = Link(channel);
  int old = FindPartial(l, f.node, f.code);
  if (old >= 0) {
    // Its last fragment never came: keeping it would splice two messages.
    FrameDropped(channel, "an unfinished message of that node is given up", f.node);
    DropPartial(l, old);
  }
  // The first empty slot. When all kPartialSlots are in use, the first fragment is discarded
  // without a trace.
  int slot = -1;
  for (int i = 0; i < kPartialSlots && slot < 0; ++i) {
    if (l->partial[i] == 0) slot = i;
  }
  std::uint32_t rx = slot >= 0 ? TakeReceiveBuffer() : 0;
  if (rx == 0) return;  // no slot or no receive buffer: the message is lost
  MessageBuffer* m = Buffer(rx);
  m->message[0] = f.code;
  std::memcpy(m->message + 1, f.data, f.data_length);
  m->length = 1 + f.data_length;
  m->element = element;
  l->partial[slot] = rx;
  // PurgePartials ages the slot by this minute of the hour.
  l->partial_minute[slot] = static_cast<std::uint16_t>(MinuteOfHour(Now()));
  ++l->partial_count;
}

void ContinuePartial(std::uint32_t channel, const FrameView& f) {
  LinkChannel* l = Link(channel);
  int slot = FindPartial(l, f.node, f.code);
  if (slot < 0) {
    FrameDropped(channel, "no message of that node is being received", f.node);
    return;
  }
  MessageBuffer* m = Buffer(l->partial[slot]);
  if (f.type != kFrameLast) {
    // Middle fragments alternate their type: a mismatch means one was lost.
    std::uint32_t index = (m->length - kFirstFragmentBytes) / kFrameDataBytes + 1;
    if (f.type != MiddleFrameType(index)) {
      FrameDropped(channel, "a fragment is missing", f.node);
      DropPartial(l, slot);
      return;
    }
  }
  // Keeps the appended bytes within kMessageMax. The partial message is given up rather than
  // truncated.
  if (m->length + f.data_length > kMessageMax) {
    FrameDropped(channel, "the message would overrun its buffer", f.node);
    DropPartial(l, slot);
    return;
  }
  std::memcpy(m->message + m->length, f.data, f.data_length);
  m->length += f.data_length;
  // Only the last fragment completes the message. The slot is emptied before its buffer passes to
  // ReceiveMessage.
  if (f.type != kFrameLast) return;
  std::uint32_t done = l->partial[slot];
  l->partial[slot] = 0;
  --l->partial_count;
  ReceiveMessage(done);
}

void HandleFrame(std::uint32_t channel, const Frame& frame) {
  FrameView f{};
  if (!DecodeFrame(frame, &f)) {
    // The frame did not decode, so its raw first byte stands in for the node in the trace.
    FrameDropped(channel, "its layout is broken", frame[0]);
    return;
  }
  // Only node addresses 2 to 127 are accepted.
  if (f.node < kMinNode || f.node > kMaxNode) {
    FrameDropped(channel, "no such node", f.node);
    return;
  }
  std::uint32_t element = NodeElement(channel, f.node);
  // A node with no element on this channel is dropped without a trace.
  if (element == 0) return;
  switch (f.type) {
    case kFrameWhole: {
      // A whole frame fits one message: function code then data. It is lost if no receive buffer
      // is free.
      std::uint32_t rx = TakeReceiveBuffer();
      if (rx == 0) return;
      MessageBuffer* m = Buffer(rx);
      m->message[0] = f.code;
      std::memcpy(m->message + 1, f.data, f.data_length);
      m->length = 1 + f.data_length;
      m->element = element;
      ReceiveMessage(rx);
      return;
    }
    case kFrameFirst:
      StartPartial(channel, element, f);
      return;
    // Middle and last fragments both go to ContinuePartial, which tells them apart by type.
    default:
      ContinuePartial(channel, f);
      return;
  }
}

void PurgePartials(std::uint32_t channel) {
  LinkChannel* l = Link(channel);
  if (l->partial_count == 0) return;
  std::uint16_t now = static_cast<std::uint16_t>(MinuteOfHour(Now()));
  for (int i = 0; i < kPartialSlots; ++i) {
    if (l->partial[i] == 0) continue;
    // Age in minutes modulo 60. Example: stamped at minute 58, now minute 2, gives (2 - 58 + 60) %
    // 60 = 4. A slot older than an hour reads as its age modulo 60.
    int age = (now - l->partial_minute[i] + 60) % 60;
    // A message is dropped only once it is older than kPartialMessageMinutes.
    if (age <= kPartialMessageMinutes) continue;
    const MessageBuffer* m = Buffer(l->partial[i]);
    if (TraceMessages()) {
      TraceMessage("PurgePendingRXBuffers:", m->element, m->message, m->length);
    }
    DropPartial(l, i);
  }
}

// ---- supervision ----

void TraceNodeTable(const std::uint8_t (&table)[32]) {
  // Prints ten nodes per line, marking present ones with "*". The count leaves out nodes 0 and 1.
  Trace("DPM converted AllNodeStatus:");
  char line[kTraceTextMax + 1];
  int used = 0;
  int count = 0;
  for (std::uint32_t node = 0; node < kCardNodeLimit; ++node) {
    bool present = NodeInTable(table, node);
    if (present && node >= kMinNode) ++count;
    used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used),
                          present ? "%4ld * " : "%4ld   ", static_cast<long>(node));
    // The line is flushed after nodes 9, 19, … and after the last node below kCardNodeLimit.
    // Resetting used starts the next line at the buffer's start.
    if (node % 10 == 9 || node + 1 == kCardNodeLimit) {
      Trace("%s", line);
      used = 0;
    }
  }
  Trace("Node count = %d", count);
}

void TakeNodeTable(std::uint32_t channel, const std::uint8_t* data) {
  std::uint8_t table[32];
  std::memcpy(table, data, sizeof table);
  if (TraceNodeTables()) TraceNodeTable(table);
  int present = 0;
  for (std::uint32_t node = kMinNode; node <= kMaxNode; ++node) present += NodeInTable(table, node);
  LinkChannel* l = Link(channel);
  // Fewer than two present nodes in 2..127 marks the channel alone. CardTransmitPoll then discards
  // what waits instead of sending it.
  l->alone = present < 2 ? 1 : 0;
  l->request_pending = 0;
  ApplyNodeTable(channel, table);
  // The first node table moves a starting channel up, and only an up channel transmits.
  if (l->common.state == kChannelStarting) l->common.state = kChannelUp;
}

void SendSupervisionRequest(std::uint32_t channel) {
  LinkChannel* l = Link(channel);
  // While starting, the full node table is asked for. Once up, only whether any node changed.
  bool starting = l->common.state == kChannelStarting;
  bool sent = starting ? Command(channel, kCardAllNodeStatus, {1}, "KNAllNodeStatus.")
                       : Command(channel, kCardAnyNodeChange, {0}, "KNAnyNodeChangeReq.");
  // A failed command leaves nothing pending, so the next supervision turn tries again.
  if (!sent) return;
  l->request_pending = 1;
  l->request_stamp = Now();
}

// A card that answers with anything unexpected was reset: it is started again.
void RestartCard(std::uint32_t channel) {
  Trace("Kelmnet:KNPowerUpMail. Hardware reset - Reinitiate HW.");
  LinkChannel* l = Link(channel);
  l->request_pending = 0;
  l->tx_index = kNoDriverIndex;  // the card's buffers went with the reset
  l->tx_next = 0;                // the message in progress goes again from its start
  l->common.state = kChannelStarting;
  l->poll_counter = kPollCounterAtStart;
  // A start that fails here sets restart_needed. CardSupervision retries StartCard on its next
  // turn before sending any request.
  l->restart_needed = StartCard(channel) == 1 ? 0 : 1;
}

// A pending request reads one answer a poll; an acknowledgement ends the
// read just as an answer does, and the request stays pending.
void ReadSupervisionAnswer(std::uint32_t channel) {
  LinkChannel* l = Link(channel);
  DriverRecord answer;
  if (!ReadAnswer(channel, answer, nullptr)) return;
  switch (answer.code) {
    case kAnswerNodeChange:
      // A value other than 1 is taken as no change, which ends the request. A value of 1 asks for
      // the full table and restamps, keeping the request pending.
      if (answer.data[0] != 1) {
        l->request_pending = 0;
      } else if (Command(channel, kCardAllNodeStatus, {1}, "KNAllNodeStatus.")) {
        l->request_stamp = Now();
      }
      return;
    case kAnswerNodeStatus:
      TakeNodeTable(channel, answer.data);
      return;
    default:
      // Any code that is neither an expected answer nor an acknowledgement restarts the card.
      if (!IsAcknowledgement(answer.code)) RestartCard(channel);
      return;
  }
}

}  // namespace

// Fills the 12 characters from the pattern, taking one answer byte per digit place, 8 in all. A
// byte 0–9 or an ASCII digit becomes that digit; anything else becomes '?'. Example: bytes
// 1,2,0,5,1,1,2,4 give "1.2 05-11-24". No terminating zero is written.
void FormatCardVersion(const std::uint8_t* answer, char (&text)[12]) {
  auto digit = [](std::uint8_t b) -> char {
    if (b <= 9) return static_cast<char>('0' + b);
    if (b >= '0' && b <= '9') return static_cast<char>(b);
    return '?';
  };
  const char form[] = "M.m dd-dd-dd";
  int next = 0;
  for (int i = 0; i < 12; ++i) {
    text[i] = (form[i] == '.' || form[i] == ' ' || form[i] == '-') ? form[i] : digit(answer[next++]);
  }
}

std::int32_t StartCard(std::uint32_t channel) {
  // Returns 1 on success, kCardBadNodeAddress for an own address outside 2..127, or
  // kCardStartFailed. Only the answer to the first command is read here.
  std::uint32_t node = Channel(channel)->own_address;
  if (node < kMinNode || node > kMaxNode) return kCardBadNodeAddress;
  if (!Command(channel, kCardStartCommunication, {static_cast<std::uint8_t>(node)},
               "KNInitCommunication. Init Comm.")) {
    return kCardStartFailed;
  }
  WaitMilliSeconds(kStartPauseMs);
  DriverRecord answer;
  if (!ReadAnswer(channel, answer, nullptr) || answer.code != kAnswerStarted) {
    return StartFailed(channel, "KNInitCommunication. Comm. Started.");
  }
  // The card holds at most 45 buffers; the configuration is sent only when it fits.
  static_assert(kReceiveBuffersOnCard + kTransmitBuffersOnCard < 46);
  if (!Command(channel, kCardConfigureBuffers, {kReceiveBuffersOnCard, kTransmitBuffersOnCard},
               "KNInitCommunication. Config buf.")) {
    return kCardStartFailed;
  }
  WaitMilliSeconds(kStartPauseMs);
  if (!Command(channel, kCardSetTokenHolder, {kTokenHolder}, "KNInitCommunication. Set token holder.")) {
    return kCardStartFailed;
  }
  WaitMilliSeconds(kTokenPauseMs);
  return 1;
}

bool ReadCardVersion(std::uint32_t channel) {
  if (!Command(channel, kCardVersion, {0}, "KNGetVersionNumber.")) return false;
  WaitMilliSeconds(kVersionPauseMs);
  DriverRecord answer;
  if (!ReadAnswer(channel, answer, "KNGetVersionNumber answer.") || answer.code != kAnswerVersion) {
    return false;
  }
  FormatCardVersion(answer.data, Channel(channel)->version);
  return true;
}

bool CardTimeSyncTrigger(std::uint32_t channel) {
  // Mode 1 when RemoteTimeMode() is 1, otherwise 3.
  std::uint8_t mode = RemoteTimeMode() == 1 ? 1 : 3;
  if (!Command(channel, kCardTimeSyncTrigger, {mode, 0, 0, 18, 'B', 'X', 'T', 'I', 'M', 'E', 1, 1, 9},
               "KNSyncTimeTrig.")) {
    return false;
  }
  WaitMilliSeconds(kTimeSyncPauseMs);
  // Waiting for this answer holds the library mutex for the whole machine,
  // so it is bounded by the card's answer time-out.
  TimeStamp start = Now();
  for (;;) {
    DriverRecord answer;
    // Any answer ends the wait with true, including node-change or node-status answers, which are
    // consumed here. An unexpected code also restarts the card.
    if (ReadAnswer(channel, answer, nullptr)) {
      if (answer.code != kAnswerTimeSync && !IsAcknowledgement(answer.code) &&
          answer.code != kAnswerNodeChange && answer.code != kAnswerNodeStatus) {
        RestartCard(channel);
      }
      return true;
    }
    if (ElapsedMs(start, Now()) >= kCardAnswerTimeoutMs) {
      HwError(channel, "KNSyncTimeTrig.");
      return false;
    }
    // Retries every 5 ms until kCardAnswerTimeoutMs has passed since the pause ended.
    WaitMilliSeconds(kAnswerRetryMs);
  }
}

std::int32_t RequestCardNodeStatus(std::uint32_t channel) {
  LinkChannel* l = Link(channel);
  // Refused while another request is pending, so that two answers are never awaited at once.
  if (l->request_pending != 0) return -400;
  if (!Command(channel, kCardAllNodeStatus, {1}, "KNAllNodeStatus.")) return -400;
  l->request_pending = 1;
  l->request_stamp = Now();
  return 1;
}

void CardTransmitPoll(std::uint32_t channel) {
  LinkChannel* l = Link(channel);
  // Nothing is sent while the card is starting or down. Messages wait in the send list.
  if (l->common.state != kChannelUp) return;
  if (l->alone != 0) {
    // Nobody to send to: what waits goes back unsent.
    Heap heap = SharedHeap();
    while (std::uint32_t b = heap.First(l->common.send_list)) FreeMessageBuffer(b);
    if (l->tx_in_progress != 0) FreeMessageBuffer(l->tx_message);
    l->tx_in_progress = 0;
    l->tx_message = 0;
    return;
  }
  Heap heap = SharedHeap();
  for (;;) {
    if (l->tx_in_progress == 0) {
      std::uint32_t m = heap.First(l->common.send_list);
      if (m == 0) return;
      heap.Takeout(m);
      const MessageBuffer* b = Buffer(m);
      // Empty, oversized or unaddressed messages are freed and skipped.
      if (b->length == 0 || b->length > kMessageMax || b->element == 0) {
        FreeMessageBuffer(m);
        continue;
      }
      // A message to the channel's own address is looped back instead of sent.
      if (Node(b->element)->address == l->common.own_address) {
        LoopBack(channel, m);
        continue;
      }
      l->tx_message = m;
      l->tx_fragments = static_cast<std::uint8_t>(FrameCount(b->length));
      l->tx_next = 0;
      l->tx_in_progress = 1;
    }
    // False leaves the message in progress. The next poll resumes at tx_next.
    if (!PutFragments(channel)) return;
    // All fragments were put, so the message buffer is freed and the next queued message is taken.
    FreeMessageBuffer(l->tx_message);
    l->tx_message = 0;
    l->tx_in_progress = 0;
  }
}

void CardReceivePoll(std::uint32_t channel) {
  LinkChannel* l = Link(channel);
  // Unlike transmit, receive also runs while the card is starting.
  if (l->common.state == kChannelDown) return;
  // At most kFramesPerPoll frames per poll. The loop stops at the first result other than done,
  // including nothing available.
  for (int i = 0; i < kFramesPerPoll; ++i) {
    DriverRecord r;
    std::uint32_t result = Request(channel, kRequestGetReceived, r, "GetRXBuffer.");
    if (result != kDriverDone) break;
    HandleFrame(channel, r.data);
    DriverRecord back;
    back.index = r.index;
    // Each driver receive buffer goes back to the driver once its frame is handled.
    Request(channel, kRequestGiveBackReceived, back, "PutFreeRXBuffer.");
    // Any received frame clears alone, so queued messages are sent again from the next transmit
    // poll.
    l->alone = 0;
  }
  // Also when nothing arrived: the stamps count minutes of the hour, so a
  // partial message must not wait an hour for the next frame to be judged.
  PurgePartials(channel);
}

void CardSupervision(std::uint32_t channel) {
  LinkChannel* l = Link(channel);
  if (l->common.state == kChannelDown) return;
  if (l->request_pending == 0) {
    // Example: with kSupervisionPolls at 10, the counter runs from 1 to 10 and the tenth poll
    // sends a request.
    if (++l->poll_counter < kSupervisionPolls) return;
    l->poll_counter = 1;
    if (l->restart_needed != 0) {
      l->restart_needed = StartCard(channel) == 1 ? 0 : 1;
      if (l->restart_needed != 0) return;
    }
    SendSupervisionRequest(channel);
    return;
  }
  std::int32_t elapsed = ElapsedMs(l->request_stamp, Now());
  // The answer is first read request_wait milliseconds after the request was sent or restamped.
  if (elapsed < static_cast<std::int32_t>(l->request_wait)) return;
  ReadSupervisionAnswer(channel);
  if (l->request_pending != 0 &&
      ElapsedMs(l->request_stamp, Now()) >= 5 * static_cast<std::int32_t>(l->request_wait)) {
    l->request_pending = 0;
  }
}

namespace {

void CannotOpen(int n, const std::string& why) { Trace("Kelmnet channel %d cannot be opened: %s", n, why.c_str()); }

void OpenCardChannels() {
  // Only enabled card numbers 1 to kCardChannels get a channel.
  if (SimulatedChannelOnly()) return;
  for (int n = 1; n <= kCardChannels; ++n) {
    if (!CardEnabled(n)) continue;
    // A channel with that number already exists.
    if (std::uint32_t open = FindChannel(static_cast<std::uint8_t>(n))) {
      // The card is open already, for another program: it is shared.
      if (Channel(open)->kind != kChannelCard) {
        CannotOpen(n, "the TCP/IP channel of " + ChannelHolder(open) + " has that number");
      }
      continue;
    }
    std::uint32_t c = NewLinkChannel(kChannelCard, static_cast<std::uint8_t>(n));
    // No channel record could be had, so the remaining cards are not tried.
    if (c == 0) return;
    ChannelRecord* r = Channel(c);
    r->own_address = static_cast<std::uint32_t>(CardNodeAddress(n));
    r->card_memory = CardMemoryAddress(n);
    if (!OpenDevice(c)) {
      CannotOpen(n, CardDeviceProblem(n));
      RetireChannel(c);
      continue;
    }
    // The channel starts as starting. The first node table sets it up.
    r->state = kChannelStarting;
    if (StartCard(c) != 1) {
      CannotOpen(n, "adapter card " + std::to_string(n) + " did not start");
      CloseDevice(c);
      RetireChannel(c);
      continue;
    }
    // A failed version read does not stop the channel from opening.
    ReadCardVersion(c);
    GiveChannelNodeElements(c);
  }
}

bool CardWanted(std::uint32_t channel) {
  return !SimulatedChannelOnly() && CardEnabled(Channel(channel)->number);
}

// The handed_over flag makes no difference for a card. Taking over only opens the device in this
// process.
bool TakeOverCard(std::uint32_t channel, bool) { return OpenDevice(channel); }

void LetGoOfCard(std::uint32_t channel) { CloseDevice(channel); }

void ForgetCard(std::uint32_t channel) {
  // Link buffers are released before the device is closed.
  ReleaseLinkBuffers(channel);
  CloseDevice(channel);
}

// The card has no per-peer work, so both peer callbacks are null.
const ChannelBackend kCardBackend = {
    .open = OpenCardChannels,
    .wanted = CardWanted,
    .transmit_poll = CardTransmitPoll,
    .receive_poll = CardReceivePoll,
    .housekeeping = CardSupervision,
    .take_over = TakeOverCard,
    .let_go = LetGoOfCard,
    .peer_defined = nullptr,
    .peer_released = nullptr,
    .forget = ForgetCard,
};

// Registers the backend during static initialization, before any channel is opened.
[[maybe_unused]] const bool g_registered =
    (RegisterChannelBackend(kChannelCard, &kCardBackend), true);

}  // namespace

}  // namespace vnh
