/*
 * Carries out adapter-card driver requests on one of two devices, chosen by what the configured
 * path is: a device file that takes each 44-byte record as an ioctl, or a Unix-domain socket to a
 * card simulator that must first grant the card. DriverRequest encodes the caller's record into
 * the fixed byte layout, calls the device, decodes the answer and repeats the request while the
 * result is busy. Opening records its reason for failing in g_open_problem, which
 * CardDeviceProblem turns into a message. Tests can swap the opener.
 */
#include "varnht32/src/card_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/little_endian.h"
#include "varnht32/src/link_settings.h"
#include "varnht32/src/process_identity.h"
#include "varnht32/src/clock.h"

namespace vnh {

namespace {

// Byte offsets in the record: result at 0, buffer index at 4, frame at 8, card-command code at 43.
constexpr std::uint32_t kRecordResult = 0;
constexpr std::uint32_t kRecordIndex = 4;
constexpr std::uint32_t kRecordData = 8;
constexpr std::uint32_t kRecordCode = 43;
constexpr int kDriverTries = 10;
constexpr std::int32_t kRetryPauseMs = 5;
// A simulator that does not answer within this real time is taken for gone;
// the request then counts as busy instead of holding the library mutex.
constexpr int kSimulatorAnswerLimitMs = 2000;
constexpr std::uint8_t kSimulatorGranted = 1;

// Why the last card device did not open here; "" when nothing more is known.
std::string g_open_problem;

// A pid of 0 means the holder is not known and is reported as another program.
void HeldBy(std::uint32_t pid) {
  g_open_problem = "is held by " + (pid != 0 ? ProgramOfProcess(pid) : std::string("another program")) + " on this PC";
}

class IoctlCardDevice : public CardDevice {
 public:
  explicit IoctlCardDevice(int fd) : fd_(fd) {}
  ~IoctlCardDevice() override { close(fd_); }
  bool Control(std::uint32_t code, DriverBytes& record) override {
    // The record bytes are passed to the ioctl in place. Only a return of 0 counts as success.
    return ioctl(fd_, static_cast<unsigned long>(code), record) == 0;
  }

 private:
  int fd_;
};

// MSG_NOSIGNAL makes a closed simulator show up as a failed send rather than SIGPIPE. Interrupted
// sends are retried.
bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Each wait for data lasts up to kSimulatorAnswerLimitMs. A time-out, an error or the end of the
// stream all give false.
bool ReadAll(int fd, std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    pollfd pfd{fd, POLLIN, 0};
    int r = poll(&pfd, 1, kSimulatorAnswerLimitMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t got = read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

// A card simulator behind a Unix-domain socket: each request is the 4-byte
// request code and the record; the answer is the record.
class SocketCardDevice : public CardDevice {
 public:
  explicit SocketCardDevice(int fd) : fd_(fd) {}
  ~SocketCardDevice() override { close(fd_); }
  bool Control(std::uint32_t code, DriverBytes& record) override {
    // Once an exchange has failed, every later request fails at once, and DriverRequest counts it
    // as busy.
    if (broken_) return false;
    std::uint8_t request[4 + kDriverRecordBytes];
    PutLe32(request, code);
    std::memcpy(request + 4, record, kDriverRecordBytes);
    broken_ = !WriteAll(fd_, request, sizeof request) || !ReadAll(fd_, record, kDriverRecordBytes);
    return !broken_;
  }

 private:
  int fd_;
  bool broken_ = false;
};

std::unique_ptr<CardDevice> OpenSocketDevice(const char* path) {
  sockaddr_un address{};
  // The path and its terminating zero must fit sun_path.
  if (std::strlen(path) >= sizeof address.sun_path) return nullptr;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // A socket left by a simulator that ended: nobody holds the card.
    g_open_problem = std::string("cannot be reached (") + std::strerror(errno) + ")";
    close(fd);
    return nullptr;
  }
  std::uint8_t greeting = 0;
  // The simulator first sends one byte. Anything other than kSimulatorGranted is a refusal,
  // followed by the holder's pid as 4 little-endian bytes, or 0 when those cannot be read.
  if (!ReadAll(fd, &greeting, 1) || greeting != kSimulatorGranted) {
    // A refusal names the process that holds the card.
    std::uint8_t holder[4] = {};
    HeldBy(ReadAll(fd, holder, sizeof holder) ? GetLe32(holder) : 0);
    close(fd);
    return nullptr;
  }
  return std::make_unique<SocketCardDevice>(fd);
}

std::unique_ptr<CardDevice> OpenIoctlDevice(const char* path) {
  // Existing only, for reading and writing, and not shared with another process.
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    g_open_problem = std::string("cannot be opened (") + std::strerror(errno) + ")";
    return nullptr;
  }
  // A non-blocking exclusive lock fails when another process holds the device. The holder is then
  // not known.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    HeldBy(0);
    close(fd);
    return nullptr;
  }
  return std::make_unique<IoctlCardDevice>(fd);
}

std::unique_ptr<CardDevice> OpenConfiguredDevice(int card) {
  return OpenCardDevicePath(CardDevicePath(card).c_str());
}

CardDeviceOpener g_opener = OpenConfiguredDevice;

}  // namespace

void EncodeDriverRecord(const DriverRecord& record, DriverBytes& bytes) {
  // Zeroing first leaves the unused bytes between the frame and the code as zero.
  std::memset(bytes, 0, kDriverRecordBytes);
  PutLe32(bytes + kRecordResult, record.result);
  PutLe32(bytes + kRecordIndex, record.index);
  std::memcpy(bytes + kRecordData, record.data, kFrameBytes);
  bytes[kRecordCode] = record.code;
}

DriverRecord DecodeDriverRecord(const DriverBytes& bytes) {
  DriverRecord record;
  record.result = GetLe32(bytes + kRecordResult);
  record.index = GetLe32(bytes + kRecordIndex);
  std::memcpy(record.data, bytes + kRecordData, kFrameBytes);
  record.code = bytes[kRecordCode];
  return record;
}

std::unique_ptr<CardDevice> OpenCardDevicePath(const char* path) {
  struct stat st{};
  // A path that does not exist gives null without a reason. CardDeviceProblem then reports that
  // there is no such card.
  if (stat(path, &st) != 0) return nullptr;
  return S_ISSOCK(st.st_mode) ? OpenSocketDevice(path) : OpenIoctlDevice(path);
}

std::unique_ptr<CardDevice> OpenCardDevice(int card) {
  // Cleared first, so a reason left by an earlier card is never reported for this one.
  g_open_problem.clear();
  return g_opener(card);
}

std::string CardDeviceProblem(int card) {
  const std::string path = CardDevicePath(card);
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return "there is no adapter card " + std::to_string(card) + " (" + path + ")";
  return "adapter card " + std::to_string(card) + " " +
         (g_open_problem.empty() ? std::string("cannot be opened") : g_open_problem);
}

void SetCardDeviceOpener(CardDeviceOpener opener) {
  // Null puts back the opener that uses the configured device path.
  g_opener = opener != nullptr ? opener : OpenConfiguredDevice;
}

std::uint32_t DriverRequest(CardDevice* device, std::uint32_t code, DriverRecord& record) {
  // Every attempt starts from the caller's original record, not from the previous answer. A failed
  // call hands back that original with the result set to busy.
  DriverRecord request = record;
  for (int attempt = 0; attempt < kDriverTries; ++attempt) {
    if (attempt > 0) WaitMilliSeconds(kRetryPauseMs);
    DriverBytes bytes;
    EncodeDriverRecord(request, bytes);
    bool called = device != nullptr && device->Control(code, bytes);
    record = called ? DecodeDriverRecord(bytes) : request;
    if (!called) record.result = kDriverBusy;
    // Example: a device busy every time is asked 10 times with 9 pauses of 5 ms, and kDriverBusy
    // is returned.
    if (record.result != kDriverBusy) break;
  }
  return record.result;
}

}  // namespace vnh
