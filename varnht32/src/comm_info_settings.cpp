#include "varnht32/src/comm_info_settings.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "varnht32/src/library_strings.h"
#include "varnht32/src/link_settings.h"
#include "varnht32/src/system_variables.h"

namespace vnh {

namespace {

constexpr Setting kEnables[] = {Setting::kEnableKelmnet1, Setting::kEnableKelmnet2,
                                Setting::kEnableKelmnet3, Setting::kEnableKelmnet4,
                                Setting::kEnableTcpIp};
constexpr Setting kNodeAddresses[] = {Setting::kKelmnet1NodeAddress, Setting::kKelmnet2NodeAddress,
                                      Setting::kKelmnet3NodeAddress, Setting::kKelmnet4NodeAddress};

std::string_view NetworkOf(const VNHCommInfoForm& form) {
  std::size_t n = form.network_length < sizeof form.network ? form.network_length : sizeof form.network;
  return FormText(form.network).substr(0, n);
}

std::string DecimalText(std::int32_t value) { return std::to_string(value); }

// Decimal text with blanks around it; false for anything else.
bool ParseDecimal(std::string_view text, std::int32_t* value) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

// What the dialog shows beside a field, which names it in a refusal.
std::string FieldLabel(std::int32_t field) {
  if (field >= kCommInfoNode1 && field < kCommInfoNode1 + kCardChannels) {
    return "Node address of Channel " + std::to_string(field - kCommInfoNode1 + 1);
  }
  return field == kCommInfoTimeout ? "Transmission Timeout (ms)" : "Default TCP/IP Network";
}

std::string RefusalText(std::int32_t field, std::int32_t status) {
  char text[200];
  std::string label = FieldLabel(field);
  if (status == -38 || status == -30) {
    std::snprintf(text, sizeof text, "%s: %s", label.c_str(),
                  LibraryString(status == -38 ? kStrValueOutOfRange : kStrInvalidValue));
    // The time-out's range is wide and not to be guessed: the refusal says it.
    if (field == kCommInfoTimeout) {
      std::int32_t lowest = 0;
      std::int32_t highest = 0;
      SettingIntegerRange(Setting::kTransTimeOut, &lowest, &highest);
      char range[64];
      std::snprintf(range, sizeof range, LibraryString(kStrRangeOfNumbers), static_cast<long>(lowest),
                    static_cast<long>(highest));
      return std::string(text) + " (" + range + ")";
    }
  } else {
    std::snprintf(text, sizeof text, "%s: %s: %ld", label.c_str(), LibraryString(kStrUnknownError),
                  static_cast<long>(status));
  }
  return text;
}

// One change of the form: the setting, the field it is typed in (none for a
// check box) and the value, or the status of a text that is no value.
struct Change {
  Setting setting;
  std::int32_t field;
  VariableValue value;
  std::int32_t status;  // 1, or -30 for a text that is no value of the setting
};

// An integer typed as text: a text that is no number is refused as invalid.
Change Decimal(Setting setting, std::int32_t field, std::string_view text) {
  std::int32_t value = 0;
  if (!ParseDecimal(text, &value)) return {setting, field, {}, -30};
  return {setting, field, VariableValue::Integer(value), 1};
}

// The changes, in the order they are assigned.
std::vector<Change> ChangesOf(const VNHCommInfoForm& before, const VNHCommInfoForm& after) {
  std::vector<Change> changes;
  for (int i = 0; i < 5; ++i) {
    if ((before.enable[i] != 0) != (after.enable[i] != 0)) {
      changes.push_back({kEnables[i], kCommInfoNoField, VariableValue::Boolean(after.enable[i] != 0), 1});
    }
  }
  for (int i = 0; i < kCardChannels; ++i) {
    if (FormText(before.node_address[i]) != FormText(after.node_address[i])) {
      changes.push_back(Decimal(kNodeAddresses[i], kCommInfoNode1 + i, FormText(after.node_address[i])));
    }
  }
  if (FormText(before.timeout) != FormText(after.timeout)) {
    changes.push_back(Decimal(Setting::kTransTimeOut, kCommInfoTimeout, FormText(after.timeout)));
  }
  std::string_view network = NetworkOf(after);
  if (NetworkOf(before) != network) {
    std::uint32_t address = 0;
    bool dotted = ParseDottedAddress(std::string(network), &address);
    changes.push_back(
        {Setting::kTcpIpNetwork, kCommInfoNetwork, VariableValue::String(network), dotted ? 1 : -30});
  }
  for (Change& c : changes) {
    if (c.status == 1) c.status = CheckSetting(c.setting, c.value);
  }
  return changes;
}

}  // namespace

void FillCommInfoForm(VNHCommInfoForm& form, std::uint32_t own) {
  std::memset(&form, 0, sizeof form);
  for (int i = 0; i < 5; ++i) form.enable[i] = SettingOn(kEnables[i]) ? 1 : 0;
  for (int i = 0; i < kCardChannels; ++i) {
    SetFormText(form.node_address[i], DecimalText(SettingInteger(kNodeAddresses[i])));
  }
  SetFormText(form.own_address, own != 0 ? DottedAddress(own) : std::string(LibraryString(kStrNone)));
  SetFormText(form.tcpip_caption,
           LibraryString(kStrChannel) + DecimalText(SettingInteger(Setting::kTcpIpChannel)));
  SetFormText(form.timeout, DecimalText(SettingInteger(Setting::kTransTimeOut)));
  std::string network(SettingText(Setting::kTcpIpNetwork));
  // Without a network of its own the channel uses the own address's.
  if (network.empty() && own != 0) network = DottedAddress(own & 0xFFFFFF00u);
  SetFormText(form.network, network);
  form.network_length = static_cast<std::uint32_t>(FormText(form.network).size());
}

CommInfoRefusal CheckCommInfoForm(const VNHCommInfoForm& before, const VNHCommInfoForm& after) {
  for (const Change& c : ChangesOf(before, after)) {
    if (c.status != 1) return {c.field, RefusalText(c.field, c.status)};
  }
  return {};
}

CommInfoOutcome ApplyCommInfoForm(const VNHCommInfoForm& before, const VNHCommInfoForm& after) {
  CommInfoOutcome outcome;
  const std::vector<Change> changes = ChangesOf(before, after);
  for (const Change& c : changes) {
    if (c.status == 1) continue;
    outcome.refused = true;
    outcome.messages.push_back(RefusalText(c.field, c.status));
  }
  // An OK that is refused in part takes nothing: a channel switched on with
  // a network that is refused would start on the network it had.
  if (outcome.refused || changes.empty()) return outcome;
  outcome.changed = true;
  for (const Change& c : changes) {
    // The engineer's change: for this program and for what the running programs share.
    std::int32_t status = AssignSetting(SettingName(c.setting), c.value, true);
    if (status != 1) {
      outcome.refused = true;
      outcome.messages.push_back(RefusalText(c.field, status));
    }
  }
  if (WriteSettingsFile() != 1) {
    // The values hold for this run but would be lost at the next start: the
    // caller must not hear that everything was taken.
    outcome.refused = true;
    outcome.messages.push_back(LibraryString(kStrUnableToWriteSettings));
  }
  return outcome;
}

}  // namespace vnh
