/*
 * Gives each process its own fieldbus library instance and converts values between the node's form
 * and the library's containers. Open clears what ended processes of the same program left behind,
 * then makes its own shared-memory segment and settings folder unless the environment already
 * names them. It picks a UDP address, records every environment change it makes, starts the
 * library and assigns its settings. Close and Abandon both remove the owned files and restore the
 * saved environment. Abandon then exits without closing the library. The free functions parse,
 * format and move values in and out of the library's variable containers.
 */
#include "tools/kelmnet_node_sim/fieldbus_instance.h"

#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/files.h"

namespace kelmnet_sim {

namespace {

// Any status other than VNH_SUCCESS becomes an error text with the setting's name and the numeric
// status, and the result is false.
bool Assign(const char* name, const VNHValue& value, std::string* error) {
  VNHIdentifier id = Identifier(name);
  std::int32_t status = 0;
  VNHAssignSystemVariable(&id, &value, &status);
  if (status == VNH_SUCCESS) return true;
  *error = std::string("the setting ") + name + " was refused (" + std::to_string(status) + ")";
  return false;
}

bool SetBoolean(const char* name, bool on, std::string* error) {
  VNHValue v{};
  v.type = VNH_VALUE_BOOLEAN;
  v.value.boolean = on ? 1 : 0;
  return Assign(name, v, error);
}

bool SetInteger(const char* name, std::int32_t n, std::string* error) {
  VNHValue v{};
  v.type = VNH_VALUE_INTEGER;
  v.value.integer = n;
  return Assign(name, v, error);
}

// The library's traces go to standard error: standard output carries what
// the programs report.
void VNH_CALL TraceToErrors(const char* text) {
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
}

// The trace function is handed to the library as the value of the "OCPutsCallBack" setting, so the
// library's traces reach TraceToErrors.
bool TraceToStandardError(std::string* error) {
  VNHValue v{};
  v.type = VNH_VALUE_INTEGER;
  v.value.callback = TraceToErrors;
  return Assign("OCPutsCallBack", v, error);
}

// The process id in a name "<program>.<pid>" or "<program>.<pid>.<more>"; 0
// for a name of another program or form.
long OwnerOf(const std::string& name, const std::string& program) {
  // The name must be longer than "<program>." and start with it. For example,
  // "kelmnet_node_sim.4321.Ab12Cd" gives 4321, while "kelmnet_node_sim.x" gives 0 because strtol
  // reads no digits.
  if (name.size() <= program.size() + 1 || name.compare(0, program.size() + 1, program + ".") != 0) return 0;
  const char* digits = name.c_str() + program.size() + 1;
  char* end = nullptr;
  long pid = std::strtol(digits, &end, 10);
  if (end == digits || (*end != '\0' && *end != '.') || pid <= 0) return 0;
  return pid;
}

// Signal 0 only probes for the process, and only ESRCH counts as ended. A live process of another
// user fails with EPERM, so its files are kept.
bool Ended(long pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Names of the entries of a folder.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list, so cleanup does nothing there. The "." and
  // ".." entries are rejected later by OwnerOf.
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

// A program killed outside its own control (SIGKILL) could not remove the
// segment and settings folder it made for itself: the next start of the
// program removes those whose process has ended, so they do not stay for good.
void RemoveWhatEndedInstancesLeft(const std::string& program, const std::string& temp) {
  for (const std::string& name : Entries("/dev/shm")) {
    // Entries under /dev/shm are listed without the leading slash that shm_unlink expects.
    if (long pid = OwnerOf(name, program); pid != 0 && Ended(pid)) shm_unlink(("/" + name).c_str());
  }
  for (const std::string& name : Entries(temp)) {
    if (long pid = OwnerOf(name, program); pid != 0 && Ended(pid)) RemoveDirTree(temp + "/" + name);
  }
}

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one.
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace

FieldbusInstance::~FieldbusInstance() { Close(); }

bool FieldbusInstance::Open(const InstanceOptions& options, std::string* error) {
  RemoveWhatEndedInstancesLeft(program_, TempFolder());
  // A segment named by the caller may be shared, so it is never recorded here and never unlinked.
  if (std::getenv("VARNHT32_SEGMENT") == nullptr) {
    own_segment_ = "/" + program_ + "." + std::to_string(getpid());
    // Cleanup skips names carrying this live process's id. A segment left by an ended process
    // whose id is now reused is therefore unlinked here.
    shm_unlink(own_segment_.c_str());
    Set("VARNHT32_SEGMENT", own_segment_);
  }
  if (std::getenv("VARNHT32_SETTINGS_DIR") == nullptr) {
    // Named after the process, as the segment is, so that what a killed
    // instance left can be told.
    std::string pattern = TempFolder() + "/" + program_ + "." + std::to_string(getpid()) + ".XXXXXX";
    // mkdtemp writes into its argument, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
      *error = "cannot make a settings folder in " + pattern + ": " + std::strerror(errno);
      return false;
    }
    own_settings_ = buffer.data();
    Set("VARNHT32_SETTINGS_DIR", own_settings_);
  }
  std::string address = options.address;
  // An address is searched for only when neither the options nor the environment give one. An
  // address already in the environment is left as it is.
  if (address.empty() && std::getenv("VARNHT32_UDP_ADDRESS") == nullptr) {
    address = FreeLoopbackAddress(options);
    if (address.empty()) {
      *error = "no loopback address 127.0.0.N has its UDP port free; give one with --address";
      return false;
    }
  }
  if (!address.empty()) Set("VARNHT32_UDP_ADDRESS", address);
  // A port of 0 means none was given, so the environment or the library's own port stays.
  if (options.port != 0) Set("VARNHT32_UDP_PORT", std::to_string(options.port));

  if (InitVarnholtnet() != VNH_SUCCESS) {
    *error = "the fieldbus library cannot be started";
    return false;
  }
  // attached_ is set as soon as the library has started. If a later setting is refused, Close
  // still shuts the library down.
  attached_ = true;
  // The && chain stops at the first refused setting, leaving that setting's message in error.
  return TraceToStandardError(error) && SetBoolean("EnableKelmnetTCPIP", true, error) &&
         SetInteger("KelmnetTCPIPChannel", options.channel, error);
}

void FieldbusInstance::Close() {
  if (attached_) {
    VNHCloseCommunication();
    CloseVarnholtnet();
    attached_ = false;
  }
  // Names and saved settings are cleared once removed, so a second Close, such as the
  // destructor's, removes nothing again.
  RemoveOwnFiles();
}

void FieldbusInstance::Abandon(int exit_code) {
  RemoveOwnFiles();
  // _exit skips stdio flushing and destructors, so reports still buffered on standard output are
  // flushed by hand first.
  std::fflush(stdout);
  _exit(exit_code);
}

void FieldbusInstance::Set(const char* name, const std::string& value) {
  const char* old = std::getenv(name);
  // The earlier state is saved together with whether the variable existed, so restoring can unset
  // it rather than leave it empty.
  saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
  setenv(name, value.c_str(), 1);
}

void FieldbusInstance::RemoveOwnFiles() {
  if (!own_segment_.empty()) {
    shm_unlink(own_segment_.c_str());
    own_segment_.clear();
  }
  if (!own_settings_.empty()) {
    RemoveDirTree(own_settings_);
    own_settings_.clear();
  }
  // The next instance of this process starts from the caller's environment.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->was_set) {
      setenv(it->name, it->value.c_str(), 1);
    } else {
      unsetenv(it->name);
    }
  }
  saved_.clear();
}

std::string FreeLoopbackAddress(const InstanceOptions& options) {
  constexpr int kLibraryPort = 2999;
  int port = options.port;
  if (port == 0) {
    const char* env = std::getenv("VARNHT32_UDP_PORT");
    port = env != nullptr ? std::atoi(env) : 0;
    // The port comes from the options, else from the environment if it lies in 1 to 65535, else
    // 2999. For example, "abc" gives atoi 0, which becomes 2999.
    if (port <= 0 || port > 65535) port = kLibraryPort;
  }
  for (int host = options.first_host; host >= 2 && host <= 254; host += options.host_step) {
    if (host == options.avoid_host) continue;
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return "";
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    // OR-ing the host into 0x7F000000 gives 127.0.0.host. For example, host 5 gives 0x7F000005,
    // which is 127.0.0.5.
    a.sin_addr.s_addr = htonl(0x7F000000u | static_cast<std::uint32_t>(host));
    // The bind is only a probe and the socket is closed at once. The port is known to be free only
    // at that moment.
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (free) return "127.0.0." + std::to_string(host);
    // A step of 0 tries first_host only.
    if (options.host_step == 0) break;
  }
  return "";
}

VNHIdentifier Identifier(const std::string& text) {
  VNHIdentifier id{};
  // Text longer than the identifier's buffer is cut to the buffer's size. No terminator is
  // written; the length marks the end.
  id.length = static_cast<std::uint32_t>(std::min(text.size(), sizeof id.text));
  std::memcpy(id.text, text.data(), id.length);
  return id;
}

std::string Text(const VNHIdentifier& id) {
  // The stored length is capped at the buffer's size, so the copy stays within the buffer.
  return std::string(id.text, std::min<std::size_t>(id.length, sizeof id.text));
}

bool ParseValue(const std::string& text, NodeValue* value, std::string* error) {
  NodeValue v;
  // A whole number has only signs and digits and at least one digit. "+-3" passes this test, but
  // strtoll stops early and the text falls through to the later checks.
  bool whole = !text.empty() && text.find_first_not_of("+-0123456789") == std::string::npos &&
               text.find_first_of("0123456789") != std::string::npos;
  char* end = nullptr;
  if (text == "true" || text == "false") {
    v.type = VNH_VALUE_BOOLEAN;
    v.integer = text == "true" ? 1 : 0;
  } else if (whole) {
    errno = 0;
    long long n = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0') {
      whole = false;
    } else if (errno != 0 || n < INT32_MIN || n > INT32_MAX) {
      *error = text + " is out of the integer range";
      return false;
    } else {
      v.type = VNH_VALUE_INTEGER;
      v.integer = static_cast<std::int32_t>(n);
    }
  }
  // Type 0 means nothing has matched yet. A real needs '.', 'e' or 'E', so "12" stays an integer
  // while "1e5" becomes a real. A text that overflows to infinity falls through to a string.
  if (v.type == 0 && !text.empty() && text.find_first_of(".eE") != std::string::npos) {
    float f = std::strtof(text.c_str(), &end);
    if (*end == '\0' && end != text.c_str() && std::isfinite(f)) {
      v.type = VNH_VALUE_REAL;
      v.real = f;
    }
  }
  if (v.type == 0) {
    std::string s = text;
    // Matching outer quotes are stripped once: 'abc' becomes abc. A single quote character, or
    // quotes that do not match, are kept.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
      s = s.substr(1, s.size() - 2);
    }
    // The length limit leaves one byte of the string item's text buffer unused.
    if (s.size() > sizeof(VNHStringItem{}.text) - 1) {
      *error = "a string value has at most 255 characters";
      return false;
    }
    v.type = VNH_VALUE_STRING;
    v.text = s;
  }
  *value = v;
  return true;
}

std::string FormatValue(const NodeValue& value) {
  char buffer[32];
  switch (value.type) {
    case VNH_VALUE_BOOLEAN: return value.integer != 0 ? "true" : "false";
    case VNH_VALUE_INTEGER: return std::to_string(value.integer);
    case VNH_VALUE_REAL:
      std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value.real));
      // A real keeps its point, so that the text reads back as a real.
      if (std::strpbrk(buffer, ".eEn") == nullptr) std::strcat(buffer, ".0");
      return buffer;
    case VNH_VALUE_STRING: return "\"" + value.text + "\"";
    default: return "?";
  }
}

bool TakeValue(const VNHVariableValue& container, NodeValue* value, std::string* shown) {
  const VNHValuePair& p = container.pair[1];
  NodeValue v;
  // pair[0]'s word is read as a count of values, which PutValue sets to 1. Below 1 means there is
  // no value.
  if (container.pair[0].value.word < 1) {
    *shown = "(no value)";
    return false;
  }
  switch (p.type) {
    case VNH_VALUE_BOOLEAN:
      v.type = p.type;
      v.integer = p.value.boolean != 0 ? 1 : 0;
      break;
    case VNH_VALUE_INTEGER:
      v.type = p.type;
      v.integer = p.value.integer;
      break;
    case VNH_VALUE_REAL:
      v.type = p.type;
      v.real = p.value.real;
      break;
    case VNH_VALUE_STRING:
      // A null string leaves the type at 0, which reports "(a value of type N)".
      if (p.value.string == nullptr) break;
      v.type = p.type;
      v.text.assign(p.value.string->text,
                    std::min<std::size_t>(p.value.string->length, sizeof p.value.string->text));
      break;
    case VNH_VALUE_BIT_STRING:
      if (p.value.bits != nullptr) {
        std::string bits;
        for (std::uint32_t i = 0; i < p.value.bits->count && i / 8 < sizeof p.value.bits->bits; ++i) {
          // Bits are read from the lowest bit of each byte upward, and the count is capped at the
          // buffer's size.
          bits += (p.value.bits->bits[i / 8] >> (i % 8)) & 1 ? '1' : '0';
        }
        *shown = "bits " + bits;
      }
      // Bit strings and arrays are shown but never taken, so a write of one is refused.
      return false;
    case VNH_VALUE_ARRAY:
      if (p.value.array != nullptr) {
        const VNHArrayItem& a = *p.value.array;
        std::string items;
        // At most 255 elements are shown, each formatted as its array type.
        for (std::uint32_t i = 0; i < a.count && i < 255; ++i) {
          NodeValue e;
          e.type = a.type;
          e.integer = a.type == VNH_VALUE_BOOLEAN ? static_cast<std::int32_t>(a.element[i].boolean)
                                                  : a.element[i].integer;
          e.real = a.element[i].real;
          items += (i == 0 ? "" : ", ") + FormatValue(e);
        }
        *shown = "[" + items + "]";
      }
      return false;
    default:
      break;
  }
  if (v.type == 0) {
    *shown = "(a value of type " + std::to_string(p.type) + ")";
    return false;
  }
  *shown = FormatValue(v);
  *value = v;
  return true;
}

std::int32_t PutValue(const NodeValue& value, VNHVariableValue* container) {
  container->pair[0].type = 0;
  // Marks one value in pair[0], as TakeValue expects.
  container->pair[0].value.word = 1;
  VNHValuePair& p = container->pair[1];
  switch (value.type) {
    case VNH_VALUE_BOOLEAN:
      p.type = value.type;
      p.value.boolean = static_cast<std::uint8_t>(value.integer != 0);
      return VNH_SUCCESS;
    case VNH_VALUE_INTEGER:
      p.type = value.type;
      p.value.integer = value.integer;
      return VNH_SUCCESS;
    case VNH_VALUE_REAL:
      p.type = value.type;
      p.value.real = value.real;
      return VNH_SUCCESS;
    case VNH_VALUE_STRING: {
      std::uint32_t slot = 1;
      std::int32_t status = 0;
      // The following lines write through p.value.string, so they rely on this call to set it. A
      // failing status is returned unchanged.
      VNHAllocateStringInVV(container, &slot, &status);
      if (status != VNH_SUCCESS) return status;
      // Text longer than the item's buffer is cut, and no terminator is written.
      std::size_t n = std::min(value.text.size(), sizeof p.value.string->text);
      p.value.string->length = static_cast<std::uint32_t>(n);
      std::memcpy(p.value.string->text, value.text.data(), n);
      return VNH_SUCCESS;
    }
    default:
      // Any other type is refused, with pair[0] already marked.
      return VNH_WRONG_VALUE_TYPE;
  }
}

}  // namespace kelmnet_sim
