/*
 * Converts the four-state masks and tag references of dynamic attributes between memory and record
 * bytes. In memory mask_ holds state i at bit 0x08 >> i, and ReverseStateBits maps it to and from
 * the callers' form, which has state i at bit 1 << i; SetMask, GetMask and Describe use the
 * callers' form. In a record each state byte carries two states, one per nibble. The show/hide
 * pair writes a form byte, one or two state bytes and the tag; the compact pair writes the same
 * bytes without the tag.
 */
#include "plintvlr/elements/tag_mask.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/elements/element_string_ids.h"

namespace {

// Show/hide-order bit of state i.
constexpr std::uint8_t StateBit(int state)
{
    // State 0 is 0x08 and state 3 is 0x01.
    return static_cast<std::uint8_t>(0x08 >> state);
}

// The byte that carries two states: the first in the low nibble, the second
// in the high one.
std::uint8_t StatePairByte(std::uint8_t mask, int firstState)
{
    // Example: mask_ 0x0C (states 0 and 1) with firstState 0 gives byte 0x11.
    return static_cast<std::uint8_t>(((mask & StateBit(firstState)) ? 0x01 : 0) |
                                     ((mask & StateBit(firstState + 1)) ? 0x10 : 0));
}

std::uint8_t StatesOfPairByte(std::uint8_t byte, int firstState)
{
    // Any nonzero nibble marks its state as set, not only 1.
    return static_cast<std::uint8_t>(((byte & 0x0F) ? StateBit(firstState) : 0) |
                                     ((byte & 0xF0) ? StateBit(firstState + 1) : 0));
}

}  // namespace

std::uint8_t ReverseStateBits(std::uint8_t mask)
{
    // Its own inverse: 0x01 becomes 0x08 and 0x06 stays 0x06. Bits above 0x0F are dropped.
    return static_cast<std::uint8_t>(((mask & 0x01) << 3) | ((mask & 0x02) << 1) | ((mask & 0x04) >> 1) |
                                     ((mask & 0x08) >> 3));
}

std::string StatesText(std::uint8_t mask)
{
    std::string text;
    // Example: 0x05 gives "0, 2", and 0 gives an empty string.
    for (int state = 0; state < 4; ++state) {
        if (mask & (1 << state)) {
            if (!text.empty())
                text += ", ";
            text += std::to_string(state);
        }
    }
    return text;
}

void TTagMask::SetTag(std::uint16_t tag, int dataType)
{
    // tag is a by-value copy, so JoinTagRefBit's change lands only in the stored tag_.
    JoinTagRefBit(tag, dataType);
    tag_ = tag;
}

void TTagMask::GetTag(std::uint16_t& tag, int& dataType) const
{
    tag = tag_;
    SplitTagRefBit(tag, dataType);
}

void DynamicData::SetTag(std::uint16_t tag, int dataType)
{
    // Only the number bits decide activity, so a tag whose number is 0 makes GetTag report tag 0
    // and type 0.
    active_ = (tag & kTagRefNumberMask) != 0;
    TTagMask::SetTag(tag, dataType);
}

void DynamicData::GetTag(std::uint16_t& tag, int& dataType) const
{
    if (!active_) {
        tag = 0;
        dataType = 0;
        return;
    }
    TTagMask::GetTag(tag, dataType);
}

void DynamicData::SetMask(std::uint8_t mask)
{
    mask_ = ReverseStateBits(mask);
}

std::uint8_t DynamicData::GetMask() const
{
    return ReverseStateBits(mask_);
}

bool DynamicData::PackShowHide(RecordWriter& out) const
{
    if (!active_)
        return out.WriteByte(0x10) && out.WriteByte(0x01);
    // A fully set reference bit writes form 0x20 with states 0 and 1 only; any other reference
    // writes form 0x40 with a second byte for states 2 and 3.
    const bool statusBit = (tag_ & kTagRefBit) == kTagRefBit;
    out.WriteByte(statusBit ? 0x20 : 0x40);
    out.WriteByte(StatePairByte(mask_, 0));
    if (!statusBit)
        out.WriteByte(StatePairByte(mask_, 2));
    return out.WriteWord(tag_);
}

bool DynamicData::UnpackShowHide(RecordReader& in)
{
    // The form is told by the same bits as a colour spec's: 0x20 one byte of
    // states and a reference, 0x40 two bytes and a reference, anything else
    // the inactive form, whose second byte must be read too.
    std::uint8_t form = 0;
    std::uint8_t states = 0;
    if (!in.ReadByte(form) || !in.ReadByte(states))
        return false;
    std::uint8_t mask = 0;
    std::uint16_t tag = 0;
    // Form 0x20 or 0x40 is active; an inactive form clears the mask and tag. No member is set
    // until every read has succeeded, so a short record leaves the attribute as it was.
    const bool active = (form & 0x60) != 0;
    if (active) {
        mask = StatesOfPairByte(states, 0);
        if (!(form & 0x20)) {
            if (!in.ReadByte(states))
                return false;
            mask |= StatesOfPairByte(states, 2);
        }
        if (!in.ReadWord(tag))
            return false;
    }
    active_ = active;
    mask_ = mask;
    tag_ = tag;
    return true;
}

bool DynamicData::PackCompact(RecordWriter& out) const
{
    if (!active_)
        return out.WriteByte(0x10) && out.WriteByte(0x01);
    const bool digital = (tag_ & kTagRefBit) == kTagRefDigital;
    out.WriteByte(digital ? 0x40 : 0x20);
    out.WriteByte(StatePairByte(mask_, 0));
    if (digital)
        out.WriteByte(StatePairByte(mask_, 2));
    return !out.Failed();
}

bool DynamicData::UnpackCompact(RecordReader& in)
{
    std::uint8_t form = 0;
    std::uint8_t states = 0;
    if (!in.ReadByte(form) || !in.ReadByte(states))
        return false;
    // The form's high nibble gives the kind: 0x10 (1) is inactive, 0x20 (2) is active with one
    // state byte and 0x40 (4) active with two. tag_ is never touched here.
    const int n = form >> 4;
    std::uint8_t mask = StatesOfPairByte(states, 0);
    if (n > 2) {
        if (!in.ReadByte(states))
            return false;
        mask |= StatesOfPairByte(states, 2);
    }
    active_ = n > 1;
    mask_ = active_ ? mask : 0;
    return true;
}

void DynamicData::Describe(ReportLines& lines) const
{
    // Nothing is reported for an inactive attribute or one with no state bits set.
    if (!active_ || (mask_ & 0x0F) == 0)
        return;
    std::uint16_t tag = 0;
    int dataType = 0;
    GetTag(tag, dataType);
    lines.push_back(FormatText(Str(kStrShowHideLine), GetTagName(tag).c_str(), GetDataTypeText(dataType).c_str(),
                               StatesText(GetMask()).c_str()));
}
