/*
 * Keeps a pair of protocol lists, one by number and one by name with only one visible, in step
 * with each other and with a port list. Every entry carries an integer value, so a selection moves
 * between lists by value, never by index: Select sets both lists, TakeShownSelection copies from
 * the visible one, and Get reads the number list. Fill must run before the selection calls, since
 * it builds the entries they search. FillPorts and RestrictPorts rebuild only the port list and
 * keep its shown port when that port is still offered.
 */
#include "plintvlr/comms/ui/channel_chooser.h"

#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/port_records.h"
#include "plintvlr/db/prot_lib.h"
#include "platform/ui/controls/combo_box.h"

#include <string>

namespace {

constexpr int kHighestProtocol = 199;

// Item data is pointer-sized, so both directions go through intptr_t to keep negative values: the
// -1 that AddItem stores reads back as -1, not as a large unsigned number.
int ItemValue(const TComboBox& list, int index)
{
    return static_cast<int>(static_cast<std::intptr_t>(list.GetItemData(index)));
}

void AddItem(TComboBox& list, const std::string& text, int value)
{
    const int index = list.AddString(text.c_str());
    // A negative index means the add failed, so there is no item to carry the value.
    if (index >= 0)
        list.SetItemData(index, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(value)));
}

// Selects the first entry carrying `value`, or nothing when none does.
void SelectFirst(TComboBox& list, int value)
{
    int found = -1;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (ItemValue(list, i) == value) {
            found = i;
            break;
        }
    }
    list.SetSelIndex(found);
}

// As the program selects a protocol or port: a negative value selects
// nothing, not "-none-".
void SelectValue(TComboBox& list, int value)
{
    if (value < 0)
        list.SetSelIndex(-1);
    else
        SelectFirst(list, value);
}

// `none` stands in when no line is selected, such as kNoProtocol for the protocol lists or
// kPortNone for the ports.
int SelectedValue(const TComboBox& list, int none)
{
    const int index = list.GetSelIndex();
    return index < 0 ? none : ItemValue(list, index);
}

}  // namespace

std::string NameOrderText(const std::string& name, int protocol)
{
    std::string text = name;
    const std::size_t colon = name.find(':');
    // Example: "12: Modbus" has its colon at 2, so the text becomes "Modbus" and the result
    // "Modbus [12]"; "12:" leaves nothing after the colon and gives " [12]".
    if (colon != std::string::npos && colon < 5)
        text = colon + 2 < name.size() ? name.substr(colon + 2) : std::string();
    return text + " [" + std::to_string(protocol) + "]";
}

ChannelChooser::ChannelChooser(TComboBox& byNumber, TComboBox& byName, TComboBox& ports, const Quellstor& panel,
                               const ProtLib* library)
    : byNumber_(byNumber), byName_(byName), ports_(ports), panel_(panel), library_(library)
{
}

void ChannelChooser::Fill(int order)
{
    byName_.ClearList();
    byNumber_.ClearList();
    // With a null library no protocol is added, so both lists hold only "-none-"; protocols the
    // library names nothing for are skipped.
    for (int protocol = 0; library_ && protocol <= kHighestProtocol; ++protocol) {
        std::string name;
        if (!library_->GetProtocolName(protocol, name))
            continue;
        AddItem(byName_, NameOrderText(name, protocol), protocol);
        AddItem(byNumber_, name, protocol);
    }
    // "-none-" goes last in both lists and carries kNoProtocol, so the same value selects it in
    // each.
    AddItem(byName_, Str(kStrNoChoice), kNoProtocol);
    AddItem(byNumber_, Str(kStrNoChoice), kNoProtocol);
    // PC104 is offered only once a protocol that runs on it is chosen.
    FillPorts(panel_.GetPortMask() & (kPortMaskCom1 | kPortMaskCom2));
    ShowOrder(order);
}

void ChannelChooser::ShowOrder(int order)
{
    order_ = order;
    byName_.ShowWindow(order == kOrderByName ? SW_SHOW : SW_HIDE);
    byNumber_.ShowWindow(order == kOrderByName ? SW_HIDE : SW_SHOW);
}

void ChannelChooser::TakeShownSelection()
{
    // The two lists are sorted differently, so the selection is carried over by item value.
    const TComboBox& shown = order_ == kOrderByName ? byName_ : byNumber_;
    TComboBox& hidden = order_ == kOrderByName ? byNumber_ : byName_;
    const int index = shown.GetSelIndex();
    if (index < 0)
        hidden.SetSelIndex(-1);
    else
        SelectFirst(hidden, ItemValue(shown, index));
}

void ChannelChooser::Select(int protocol, int* port)
{
    // This is done before selecting, so the port list shows the PC104 port and the caller gets it
    // back through `port`.
    if (port && library_ && (library_->GetRules(protocol) & ProtLib::kRulePc104))
        *port = kPortPc104;
    SelectValue(byNumber_, protocol);
    SelectValue(byName_, protocol);
    if (port)
        SelectValue(ports_, *port);
}

bool ChannelChooser::Get(int& protocol, int* port) const
{
    // Only the number list is read; Select and TakeShownSelection keep the name list in step with
    // it.
    protocol = SelectedValue(byNumber_, kNoProtocol);
    if (port)
        *port = SelectedValue(ports_, kPortNone);
    return protocol != kNoProtocol;
}

int ChannelChooser::SelectedProtocol() const
{
    // An empty text counts as no protocol before the selection index is looked at.
    return byNumber_.GetText().empty() ? kNoProtocol : SelectedValue(byNumber_, kNoProtocol);
}

void ChannelChooser::FillPorts(std::uint32_t mask)
{
    // This is read before ClearList, so the same port can be found again by its text in the
    // rebuilt list.
    const std::string shown = ports_.GetText();
    ports_.ClearList();
    if (mask & kPortMaskCom1)
        AddItem(ports_, Str(kStrPortCom1), kPortCom1);
    if (mask & kPortMaskCom2)
        AddItem(ports_, Str(kStrPortCom2), kPortCom2);
    if (mask & kPortMaskPc104)
        AddItem(ports_, Str(kStrPortPc104), kPortPc104);
    AddItem(ports_, Str(kStrNoChoice), kPortNone);
    ports_.SetSelIndex(ports_.FindExactString(shown.c_str(), -1));
    // A protocol that runs only on the PC104 bus gets it at once.
    if (mask == kPortMaskPc104)
        ports_.SetSelIndex(ports_.FindExactString(Str(kStrPortPc104), -1));
}

void ChannelChooser::RestrictPorts(int otherPort)
{
    std::uint32_t exclusion = kPortMaskCom1 | kPortMaskCom2 | kPortMaskPc104;
    // Example: with the other channel on COM1, exclusion becomes COM2 | PC104, so COM1 cannot be
    // chosen for both channels.
    if (otherPort == kPortCom1)
        exclusion &= ~kPortMaskCom1;
    else if (otherPort == kPortCom2)
        exclusion &= ~kPortMaskCom2;
    else if (otherPort == kPortPc104)
        exclusion &= ~kPortMaskPc104;
    const int protocol = SelectedProtocol();
    // The rules word also carries the protocol's panel families (bits 8 and
    // up); only its three low bits speak of ports.
    const std::uint32_t rules = library_ && protocol >= 0 ? library_->GetRules(protocol) & 7u : 0u;
    // The XOR with COM1 | COM2 works like this: low rule bits of 0 give 3 (COM1 and COM2); a bit
    // value of 4 gives 7, which adds PC104; a bit value of 1 gives 2, which takes COM1 away. With
    // no library or no protocol the rules are 0, so allowed is 3.
    const std::uint32_t allowed = rules ^ (kPortMaskCom1 | kPortMaskCom2);
    FillPorts(panel_.GetPortMask() & allowed & exclusion);
}
