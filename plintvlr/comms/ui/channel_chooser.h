#pragma once
// The choice of one PLC channel on the protocol page: its protocol, in a
// list in number order and one in name order at the same place (only one
// shows), and the panel port it runs through. Every entry carries an item
// value: the protocol number (0-199, -1 for "-none-") or the port code
// (0 "COM1", 1 "COM2", 32 "PC104", 255 "-none-"). The number-order list is
// the one asked; the other follows it.

#include "plintvlr/db/quellstor.h"

#include <cstdint>

class ProtLib;
class TComboBox;

enum TProtocolOrder : int {
    kOrderByNumber = 0,
    kOrderByName = 1,
};

// Panel port mask bits (Quellstor::GetPortMask).
inline constexpr std::uint32_t kPortMaskCom1 = 1;
inline constexpr std::uint32_t kPortMaskCom2 = 2;
inline constexpr std::uint32_t kPortMaskPc104 = 4;

class ChannelChooser {
public:
    // The lists belong to the page; `library` may be null (no protocols).
    ChannelChooser(TComboBox& byNumber, TComboBox& byName, TComboBox& ports, const Quellstor& panel,
                   const ProtLib* library);

    // Fills both protocol lists and the port list (COM1 and COM2 as the
    // panel has them), then shows the list of that order.
    void Fill(int order);
    void ShowOrder(int order);
    // The shown list's selection, copied into the other.
    void TakeShownSelection();

    // Selects the protocol in both lists (nothing for a negative one) and,
    // with `port`, the port: a PC104 protocol's port becomes 32, told back.
    void Select(int protocol, int* port = nullptr);
    // The selected protocol and port (255 without a selection); true when a
    // protocol other than "-none-" is selected.
    bool Get(int& protocol, int* port = nullptr) const;
    // -1 when nothing is selected.
    int SelectedProtocol() const;

    // Refills the port list with the ports of `mask` and "-none-", keeping
    // the shown port when the list still has it.
    void FillPorts(std::uint32_t mask);
    // The ports the selected protocol allows on this panel, without the
    // other channel's port.
    void RestrictPorts(int otherPort);

private:
    TComboBox& byNumber_;
    TComboBox& byName_;
    TComboBox& ports_;
    Quellstor panel_;
    const ProtLib* library_;
    int order_ = kOrderByNumber;
};

// The name-order entry of a protocol: its name without the leading number
// (when the first ":" stands in the first five characters), then " [", the
// number and "]".
std::string NameOrderText(const std::string& name, int protocol);
