/*
 * Holds the library's own settings as a table of named, typed definitions in `Setting` order, and
 * binds each one to a value block in the shared state through the shared variable table. A program
 * that finds the table empty reads its settings file into it. A program that rereads its file
 * while other live programs share the state instead gets a per-process `OwnSettings` copy. The
 * typed readers, `GetSetting` and `AssignSetting` look at that copy first when it belongs to the
 * current attach, and otherwise at the shared bound value, whose default stands in when nothing is
 * bound.
 */
#include "varnht32/src/system_variables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "varnht32/src/client.h"
#include "varnht32/src/library_frame.h"
#include "varnht32/src/process_identity.h"
#include "varnht32/src/settings_file.h"
#include "varnht32/src/trace.h"

namespace vnh {

namespace {

constexpr std::string_view kRevisionBanner = "Varnholtnet revision 2.1-3";

// Booleans and strings get 0 for both minimum and maximum, so `Ranged` is false for them and no
// range check or clamping applies.
constexpr VariableDefinition Boolean(std::string_view name, bool value) {
  return {name, kVariableBoolean, value, 0, 0.0f, {}, 0, 0};
}
constexpr VariableDefinition Integer(std::string_view name, std::int32_t value, double minimum,
                                     double maximum) {
  return {name, kVariableInteger, false, value, 0.0f, {}, minimum, maximum};
}
constexpr VariableDefinition Real(std::string_view name, float value, double minimum,
                                  double maximum) {
  return {name, kVariableReal, false, 0, value, {}, minimum, maximum};
}
constexpr VariableDefinition String(std::string_view name, std::string_view value) {
  return {name, kVariableString, false, 0, 0.0f, value, 0, 0};
}

// In the order of `Setting`.
constexpr VariableDefinition kLibraryVariables[] = {
    Boolean("testboolean", false),
    Integer("testinteger", 0, -kIntegerLimit, kIntegerLimit),
    Real("testreal", 0.0f, -kRealLimit, kRealLimit),
    String("teststring", ""),
    Boolean("PoolAllowed", true),
    String("VNHSoftwareRevision", kRevisionBanner),
    String("VNHServerAppName", ""),
    Boolean("KelmnetHexOutput", false),
    Boolean("KelmnetSignedRegs", false),
    Boolean("KelmnetDBGWritelns9", false),
    Boolean("KelmnetDBGWritelns2", false),
    Boolean("KelmnetDBGWritelns5", false),
    Integer("KelmnetTransTimeOut", 15000, 3000, 3600000),
    Integer("KelmnetReconnTimeOut", 20000, 1000, 360000),
    Integer("KelmnetServerIntType", 5, 2, 5),
    Boolean("VarnholtnetSimulate3", false),
    Boolean("EnableKelmnetTCPIP", false),
    Integer("KelmnetTCPIPNode", 0, 0, 127),
    Integer("KelmnetTCPIPChannel", 5, 1, 255),
    String("KelmnetTCPIPNetwork", ""),
    Boolean("EnableKelmnet1", false),
    Boolean("EnableKelmnet2", false),
    Boolean("EnableKelmnet3", false),
    Boolean("EnableKelmnet4", false),
    Integer("Kelmnet1MemoryAddr", 0xD0000, 0xC0000, 0xDF000),
    Integer("Kelmnet2MemoryAddr", 0xD1000, 0xC0000, 0xDF000),
    Integer("Kelmnet3MemoryAddr", 0xC6000, 0xC0000, 0xDF000),
    Integer("Kelmnet4MemoryAddr", 0xC7000, 0xC0000, 0xDF000),
    Integer("Kelmnet1NodeAddress", 2, 2, 127),
    Integer("Kelmnet2NodeAddress", 2, 2, 127),
    Integer("Kelmnet3NodeAddress", 2, 2, 127),
    Integer("Kelmnet4NodeAddress", 2, 2, 127),
    Integer("SetRemoteTimeEnable", 0, 0, 2),
};
// Ties the table to `Setting`, so the `Setting` cast back from an index in `DefineRange` and
// `SettingNamed` always lands inside the table.
static_assert(std::size(kLibraryVariables) == kSettingCount);

constexpr std::size_t Index(Setting s) { return static_cast<std::size_t>(s); }
const VariableDefinition& DefinitionOf(Setting s) { return kLibraryVariables[Index(s)]; }

// The returned value block is stored in `settings`, where the typed readers find it; any problem
// is only traced, and the slot keeps what the definition returned.
void Define(Setting s) {
  std::string problem;
  Shared().settings[Index(s)] = SystemVariables().DefineByLibrary(DefinitionOf(s), &problem);
  if (!problem.empty()) Trace("%s", problem.c_str());
}

// Both ends are included; the range runs in `Setting` order.
void DefineRange(Setting first, Setting last) {
  for (std::size_t i = Index(first); i <= Index(last); ++i) Define(static_cast<Setting>(i));
}

// The file goes where the next start will not find it; a rename cannot cross
// file systems, a copy can.
void MoveToDump(const std::string& path) {
  // If the copy succeeds but the delete fails, both files remain and only the trace tells.
  if (FileRename(path, kSettingsDumpName)) return;
  if (!FileCopy(path, kSettingsDumpName) || !FileDelete(path)) {
    Trace("System variables: unable to move '%s' to '%s'", path.c_str(), kSettingsDumpName);
  }
}

// The settings file's entries; none when there is no file or it cannot be read.
SettingsText ReadFile(const std::string& path) {
  // A file above the size limit or one that cannot be read is treated the same way: no entries, so
  // defaults stay.
  if (!FileExists(path)) return {};  // every variable keeps its default
  if (FileSizeOf(path) > kSettingsFileMaxBytes) {
    Trace("System variables: '%s' is larger than %lld bytes: not read", path.c_str(),
          static_cast<long long>(kSettingsFileMaxBytes));
    return {};
  }
  std::string contents;
  if (!ReadWholeFile(path, contents)) {
    Trace("System variables: unable to read '%s'", path.c_str());
    return {};
  }
  SettingsText text = ParseSettings(contents);
  for (const std::string& line : text.traces) Trace("%s", line.c_str());
  return text;
}

void LoadFile(const std::string& path) {
  // `reserved` counts the library variables defined after the file is loaded. With the table in
  // `Setting` order this is 33 − 4 = 29 slots, so `DefineFromFile` must leave that many free.
  SettingsText text = ReadFile(path);
  VariableTable table = SystemVariables();
  // The library's own variables always find room after the file's.
  constexpr auto reserved = static_cast<std::uint32_t>(kSettingCount - Index(Setting::kPoolAllowed));
  for (const SettingsEntry& entry : text.entries) {
    std::string problem;
    table.DefineFromFile(entry, reserved, &problem);
    if (!problem.empty()) Trace("%s", problem.c_str());
  }
  // Entries are already defined before the move; a bad type letter only keeps the file from being
  // read at the next start.
  if (text.bad_type_letter) MoveToDump(path);
}

// The setting of a library variable's name; kCount for another name.
Setting SettingNamed(std::string_view name) {
  // The name is first passed through `VariableName`, and the comparison against the table's names
  // is then exact.
  name = VariableName(name);
  for (std::size_t i = 0; i < kSettingCount; ++i) {
    if (kLibraryVariables[i].name == name) return static_cast<Setting>(i);
  }
  return Setting::kCount;
}

VariableValue DefaultOf(const VariableDefinition& d) {
  switch (d.type) {
    case kVariableBoolean: return VariableValue::Boolean(d.boolean);
    case kVariableInteger: return VariableValue::Integer(d.integer);
    case kVariableReal: return VariableValue::Real(d.real);
    default: return VariableValue::String(d.text);
  }
}

bool Ranged(const VariableDefinition& d) { return d.maximum > d.minimum; }

// 1, -5 for a value of another type, -38 for one outside the range.
std::int32_t Check(const VariableDefinition& d, const VariableValue& v) {
  // Type first, then finiteness, then range. For example, `KelmnetTransTimeOut` = 2000 fails with
  // -38 because its minimum is 3000, and a real given for an integer gives -5.
  if (v.type != d.type) return -5;
  if (d.type == kVariableReal && !std::isfinite(v.real)) return -38;
  if (!Ranged(d)) return 1;
  if (d.type == kVariableInteger && (v.integer < d.minimum || v.integer > d.maximum)) return -38;
  if (d.type == kVariableReal && (v.real < d.minimum || v.real > d.maximum)) return -38;
  return 1;
}

// Unlike `Check`, this pulls an out-of-range value to the nearest end, so 2000 for
// `KelmnetTransTimeOut` becomes 3000.
VariableValue ClampedTo(const VariableDefinition& d, VariableValue v) {
  if (!Ranged(d)) return v;
  if (d.type == kVariableInteger) {
    v.integer = static_cast<std::int32_t>(std::clamp<double>(v.integer, d.minimum, d.maximum));
  } else if (d.type == kVariableReal) {
    v.real = static_cast<float>(std::clamp<double>(v.real, d.minimum, d.maximum));
  }
  return v;
}

bool DiffersFromDefault(const VariableDefinition& d, const VariableValue& v) {
  switch (d.type) {
    case kVariableBoolean: return v.boolean != d.boolean;
    case kVariableInteger: return v.integer != d.integer;
    // Reals differing by less than 1e-8 count as equal to the default, so float rounding alone
    // does not cause a write.
    case kVariableReal: return std::fabs(static_cast<double>(v.real) - d.real) * 10000 >= 0.0001;
    default: return v.text != d.text;
  }
}

// A program that starts while others run beside it on the library's state
// has settings of its own: its settings file's, which govern what it drives
// and what it reads back, while the shared table stays as the running
// programs have it. The first program of a state (or one that starts alone)
// reads its file into the shared table and needs none.
struct OwnSettings {
  // Compared with `AttachGeneration()`, so settings loaded under an earlier attach are ignored
  // rather than cleared.
  std::uint32_t attach = 0;  // the attach of the process they belong to; 0 none
  VariableValue value[kSettingCount];
  bool from_file[kSettingCount] = {};
  std::vector<SettingsEntry> file;  // the file's entries, to write them back in their order
};

OwnSettings& Own() {
  static OwnSettings own;
  return own;
}

const VariableValue* OwnValue(Setting s) {
  const OwnSettings& own = Own();
  // A null result sends every reader to the shared table.
  if (own.attach == 0 || own.attach != AttachGeneration()) return nullptr;
  return &own.value[Index(s)];
}

bool OthersRun() {
  Heap heap = SharedHeap();
  const std::uint32_t me = ThisProcess().pid;
  // Only clients of other process ids whose process is still alive count, so clients left behind
  // by killed programs do not block a shared reload.
  for (std::uint32_t c = heap.First(Shared().client_list); c != 0; c = heap.SuccElem(c)) {
    if (Client(c)->process_id != me && ProcessAlive(ClientProcess(c))) return true;
  }
  return false;
}

void LoadOwnSettings(const std::string& path) {
  // Built in a local and moved in at the end, so a reload replaces `Own()` in one step.
  OwnSettings own;
  own.attach = AttachGeneration();
  for (std::size_t i = 0; i < kSettingCount; ++i) own.value[i] = DefaultOf(kLibraryVariables[i]);
  SettingsText text = ReadFile(path);
  for (const SettingsEntry& entry : text.entries) {
    Setting s = SettingNamed(entry.name);
    if (s != Setting::kCount) {
      const VariableDefinition& d = DefinitionOf(s);
      // An entry of the wrong type is dropped entirely: it keeps its default here and, not being
      // pushed to `file`, is not written back.
      if (entry.value.type != d.type) {
        Trace("System variable: %s: the settings file gives another type: skipped", entry.name.c_str());
        continue;
      }
      own.value[Index(s)] = ClampedTo(d, entry.value);
      own.from_file[Index(s)] = true;
    }
    // Unknown names are kept as well, so writing the file back preserves entries this library does
    // not define.
    own.file.push_back(entry);
  }
  if (text.bad_type_letter) MoveToDump(path);
  Own() = std::move(own);
}

std::string FormatOwnFile() {
  const OwnSettings& own = Own();
  std::string out;
  auto append = [&](Setting s) { AppendSettingsEntry(&out, SettingName(s), own.value[Index(s)]); };
  auto written = [&](Setting s) {
    return own.from_file[Index(s)] || DiffersFromDefault(DefinitionOf(s), own.value[Index(s)]);
  };
  // In the order the shared table keeps: the test variables, the file's, then the library's others.
  for (std::size_t i = 0; i <= Index(Setting::kTestString); ++i) {
    // A test variable from the file is written here and skipped in the file pass below by the
    // index test there.
    if (written(static_cast<Setting>(i))) append(static_cast<Setting>(i));
  }
  // The library variables among the file's entries are written with this process's current value,
  // not the file's text.
  for (const SettingsEntry& entry : own.file) {
    Setting s = SettingNamed(entry.name);
    if (s == Setting::kCount) {
      AppendSettingsEntry(&out, entry.name, entry.value);
    } else if (Index(s) > Index(Setting::kTestString)) {
      append(s);
    }
  }
  // Library variables absent from the file are added only when their value now differs from the
  // default.
  for (std::size_t i = Index(Setting::kPoolAllowed); i < kSettingCount; ++i) {
    if (!own.from_file[i] && written(static_cast<Setting>(i))) append(static_cast<Setting>(i));
  }
  return out;
}

}  // namespace

VariableTable SystemVariables() {
  // Callers hold the library mutex, which also keeps this process's threads
  // apart. A new attach may map another segment: the index starts again.
  static VariableIndex index;
  static std::uint32_t indexed_attach = 0;
  // Entries cached for a previous attach could point into another segment, so the index starts
  // empty.
  if (indexed_attach != AttachGeneration()) {
    index.Clear();
    indexed_attach = AttachGeneration();
  }
  return VariableTable(SharedHeap(), Shared().variables, &index);
}

bool SettingOn(Setting s) {
  if (const VariableValue* own = OwnValue(s)) return own->boolean;
  // A zero binding reads as the definition's default.
  return ReadBoundBoolean(SharedHeap(), Shared().settings[Index(s)], DefinitionOf(s).boolean);
}

std::int32_t SettingInteger(Setting s) {
  if (const VariableValue* own = OwnValue(s)) return own->integer;
  return ReadBoundInteger(SharedHeap(), Shared().settings[Index(s)], DefinitionOf(s).integer);
}

float SettingReal(Setting s) {
  if (const VariableValue* own = OwnValue(s)) return own->real;
  return ReadBoundReal(SharedHeap(), Shared().settings[Index(s)], DefinitionOf(s).real);
}

std::string_view SettingText(Setting s) {
  if (const VariableValue* own = OwnValue(s)) return own->text;
  return ReadBoundText(SharedHeap(), Shared().settings[Index(s)], DefinitionOf(s).text);
}

std::int32_t GetSetting(std::string_view name, VariableValue* value) {
  Setting s = SettingNamed(name);
  if (s != Setting::kCount) {
    // Only library variable names have own values; any other name always comes from the shared
    // table.
    if (const VariableValue* own = OwnValue(s)) {
      *value = *own;
      return 1;
    }
  }
  return SystemVariables().Get(name, value);
}

std::int32_t CheckSetting(Setting s, const VariableValue& value) { return Check(DefinitionOf(s), value); }

std::int32_t AssignSetting(std::string_view name, const VariableValue& value, bool shared_too) {
  Setting s = SettingNamed(name);
  const VariableValue* own = s != Setting::kCount ? OwnValue(s) : nullptr;
  // With `shared_too` the shared table is changed first, and a shared failure returns before the
  // own copy is touched.
  if (own == nullptr || shared_too) {
    std::int32_t result = SystemVariables().Assign(name, value);
    if (result != 1) return result;
    ApplySettings();
    // The programs that run beside this one are told what changed under them.
    if (shared_too && OthersRun()) {
      Trace("System variable %s changed by %s", std::string(VariableName(name)).c_str(),
            ProgramOfProcess(ThisProcess().pid).c_str());
    }
  }
  if (own == nullptr) return 1;
  // The own copy is range-checked here because the shared `Assign` may not have run.
  std::int32_t checked = Check(DefinitionOf(s), value);
  if (checked != 1) return checked;
  VariableValue& mine = Own().value[Index(s)];
  mine = value;
  // Keeps its own string, so the stored value does not refer to the caller's text.
  if (mine.type == kVariableString) mine.text = std::string(VariableText(value.text));
  return 1;
}

std::string_view SettingName(Setting s) { return DefinitionOf(s).name; }

// Casts the table's bounds; booleans and strings yield 0 and 0.
void SettingIntegerRange(Setting s, std::int32_t* lowest, std::int32_t* highest) {
  *lowest = static_cast<std::int32_t>(DefinitionOf(s).minimum);
  *highest = static_cast<std::int32_t>(DefinitionOf(s).maximum);
}

std::string SettingsFilePath() {
  // An empty variable counts as unset.
  const char* env = std::getenv(kSettingsDirectoryEnvironment);
  // Beside the configuration program's settings, where the engineer's
  // settings live and an installed program may write: not beside the library.
  std::string folder = (env != nullptr && *env != '\0') ? env : ProfileFolder();
  return JoinPath(folder, kSettingsFileName);
}

// Does nothing when the shared table cannot be set up. The test variables are defined first and
// `PoolAllowed` after the file, matching the order `FormatOwnFile` reproduces.
void ReadSettingsFile() {
  if (!SystemVariables().SetUp()) return;
  DefineRange(Setting::kTestBoolean, Setting::kTestString);
  LoadFile(SettingsFilePath());
  Define(Setting::kPoolAllowed);
  ApplySettings();
}

// The own copy is used only when others are running. Alone, the process clears any own copy and
// resets the shared table to defaults before loading, so removed entries stop applying.
void ReadSettingsFileAgain() {
  if (OthersRun()) {
    // What the running programs share stays theirs.
    LoadOwnSettings(SettingsFilePath());
    return;
  }
  Own() = OwnSettings{};
  SystemVariables().ReturnToDefaults();
  LoadFile(SettingsFilePath());
  ApplySettings();
}

// The rest of the library variables, from `VNHSoftwareRevision` to the end of the table, are
// defined after `ReadSettingsFile` has loaded the file.
void DefineLibraryVariables() { DefineRange(Setting::kSoftwareRevision, Setting::kSetRemoteTimeEnable); }

std::int32_t WriteSettingsFile() {
  // The own copy is written only when it belongs to the current attach; otherwise the shared table
  // is formatted.
  const bool own = Own().attach != 0 && Own().attach == AttachGeneration();
  const std::string text = own ? FormatOwnFile() : SystemVariables().FormatFile();
  return ReplaceWholeFile(SettingsFilePath(), text) ? 1 : -44;
}

// Called after each shared assignment and load, so the heap always follows the current
// `PoolAllowed` value, an own value included.
void ApplySettings() { SharedHeap().SetPoolAllowed(SettingOn(Setting::kPoolAllowed)); }

}  // namespace vnh
