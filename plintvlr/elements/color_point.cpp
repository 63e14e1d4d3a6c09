/*
 * Stores the colour-by-tag attribute and packs it in two record encodings. In the element form, a
 * form byte holds the background in its low nibble and a count flag (0x10, 0x20, 0x40). In the
 * compact field form, the count sits in the high nibble. State colours are packed two to a byte as
 * nibbles. Both readers decode into a copy and assign it only on success, so a short record leaves
 * the attribute unchanged. GetAnimatedIndex derives the colour shown at each animation step from
 * the same count and colours.
 */
#include "plintvlr/elements/color_point.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/elements/element_string_ids.h"
#include "plintvlr/elements/palette.h"

namespace {

std::uint8_t Nibbles(int low, int high)
{
    // The first colour goes into the low nibble and each index is cut to 4 bits. Example: 3 and 12
    // give 0xC3.
    return static_cast<std::uint8_t>((low & 0x0F) | (high & 0x0F) << 4);
}

void SetPair(std::array<std::uint8_t, 4>& colors, int first, std::uint8_t byte)
{
    // The inverse of Nibbles: 0xC3 sets colors[first] = 3 and colors[first + 1] = 12.
    colors[first] = byte & 0x0F;
    colors[first + 1] = byte >> 4;
}

}  // namespace

void ColorPoint::SetTag(std::uint16_t tag)
{
    // With one colour no tag is kept, so the reference is left as it was.
    if (count_ < 2)
        return;
    // Only the kind bits picked by kTagRefBit are tested. An analog reference (bits clear) is the
    // number itself. A digital one is cut to its number. Any other kind leaves the tag as it was.
    switch (tag & kTagRefBit) {
    case 0:
        kind_ = 0;
        number_ = tag;
        break;
    case kTagRefDigital:
        kind_ = 2;
        number_ = tag & kTagRefNumberMask;
        break;
    default:
        break;
    }
}

std::uint16_t ColorPoint::GetTag() const
{
    // 0 when the number is 0, when there are fewer than two colours, or when the kind is 4 or
    // above.
    return HasTag() ? Reference() : 0;
}

void ColorPoint::SetTagReference(std::uint16_t tag)
{
    // The top two bits give the kind, so a reference can only set kinds 0-3. Example: 0x8005 gives
    // kind 2.
    kind_ = static_cast<std::uint8_t>(tag >> 14);
    number_ = tag & kTagRefNumberMask;
}

void ColorPoint::SetBackground(int index)
{
    background_ = static_cast<std::uint8_t>(PaletteIndex(index));
}

void ColorPoint::SetCount(int count)
{
    // A count of 0 would divide by zero in the animation, one above 4 read
    // past the colours.
    count_ = static_cast<std::uint8_t>(count == 2 || count == 4 ? count : 1);
}

void ColorPoint::SetColorIndex(int state, int index)
{
    // state & 3 keeps the write within the four slots; state 5 writes slot 1.
    colors_[state & 3] = static_cast<std::uint8_t>(PaletteIndex(index));
}

TColor ColorPoint::GetColor(int state) const
{
    if (state >= 0 && state < count_)
        return PaletteColor(colors_[state]);
    return PaletteColor(IsColorPanel() ? kWhite : kBlack);
}

int ColorPoint::GetAnimatedIndex(bool blinkPhase, int step) const
{
    // Steps below 0 are treated as step 0, so the modulo below never sees a negative value.
    if (step < 0)
        step = 0;
    // Monochrome panels show black, and white only on odd steps of the blink phase.
    if (!IsColorPanel())
        return blinkPhase && step % 2 ? kWhite : kBlack;
    if (!blinkPhase)
        return colors_[step % count_];
    // While blinking, odd steps show the background and even steps move through the colours.
    // Example with two colours: steps 0-3 show colour 0, background, colour 1, background.
    return step % 2 ? background_ : colors_[(step / 2) % count_];
}

bool ColorPoint::Pack(RecordWriter& out) const
{
    // Two colours take 2 bytes when the kind stores no reference (kind 4 and above) and 4 bytes
    // otherwise. Four colours always take 5 bytes, and one colour takes 2.
    switch (count_) {
    case 2:
        out.WriteByte(static_cast<std::uint8_t>(background_ | 0x20));
        out.WriteByte(Nibbles(colors_[0], colors_[1]));
        if (kind_ < kNoTagKind)
            out.WriteWord(Reference());
        // Failed() covers every write above, not only the last.
        return !out.Failed();
    case 4:
        out.WriteByte(static_cast<std::uint8_t>(background_ | 0x40));
        out.WriteByte(Nibbles(colors_[0], colors_[1]));
        out.WriteByte(Nibbles(colors_[2], colors_[3]));
        return out.WriteWord(Reference());
    default:
        out.WriteByte(static_cast<std::uint8_t>(background_ | 0x10));
        return out.WriteByte(colors_[0]);
    }
}

bool ColorPoint::Unpack(RecordReader& in)
{
    ColorPoint read = *this;
    std::uint8_t form = 0;
    std::uint8_t pair = 0;
    if (!in.ReadByte(form) || !in.ReadByte(pair))
        return false;
    read.background_ = form & 0x0F;
    std::uint16_t tag = 0;
    // 0x20 is tested before 0x40. A form with neither bit reads as one colour; 0x10 itself is
    // never tested.
    if (form & 0x20) {
        read.count_ = 2;
        SetPair(read.colors_, 0, pair);
        // Attributes without a tag (touch regions) store no reference.
        if (kind_ < kNoTagKind) {
            if (!in.ReadWord(tag))
                return false;
            read.SetTagReference(tag);
        }
    } else if (form & 0x40) {
        std::uint8_t pair2 = 0;
        if (!in.ReadByte(pair2) || !in.ReadWord(tag))
            return false;
        read.count_ = 4;
        SetPair(read.colors_, 0, pair);
        SetPair(read.colors_, 2, pair2);
        read.SetTagReference(tag);
    } else {
        read.count_ = 1;
        // One colour keeps only the low nibble of its byte.
        read.colors_[0] = pair & 0x0F;
    }
    *this = read;
    return true;
}

bool ColorPoint::PackCompact(RecordWriter& out) const
{
    // The compact form stores no tag reference: 2 bytes for one or two colours, 3 for four.
    out.WriteByte(static_cast<std::uint8_t>(count_ << 4 | background_));
    if (count_ == 1)
        return out.WriteByte(colors_[0]);
    out.WriteByte(Nibbles(colors_[0], colors_[1]));
    if (count_ == 4)
        out.WriteByte(Nibbles(colors_[2], colors_[3]));
    return !out.Failed();
}

bool ColorPoint::UnpackCompact(RecordReader& in)
{
    ColorPoint read = *this;
    std::uint8_t form = 0;
    std::uint8_t pair = 0;
    if (!in.ReadByte(form) || !in.ReadByte(pair))
        return false;
    read.background_ = form & 0x0F;
    // A high nibble other than 2 or 4 reads as one colour.
    read.SetCount(form >> 4);
    if (read.count_ == 1) {
        // Unlike Unpack, the single colour byte is taken whole through PaletteIndex, not cut to a
        // nibble.
        read.colors_[0] = static_cast<std::uint8_t>(PaletteIndex(pair));
    } else {
        SetPair(read.colors_, 0, pair);
        if (read.count_ == 4) {
            if (!in.ReadByte(pair))
                return false;
            SetPair(read.colors_, 2, pair);
        }
    }
    *this = read;
    return true;
}

void ColorPoint::Describe(bool isElement, ReportLines& lines) const
{
    const std::string label = Str(isElement ? kStrColorLabelElement : kStrColorLabelBorder);
    // The tag's name is added only when HasTag holds, with the same conditions as GetTag.
    std::string line = HasTag() ? FormatText(Str(kStrColorsWithTag), label.c_str(), GetTagName(Reference()).c_str())
                                : FormatText(Str(kStrColors), label.c_str());
    const std::string background = PaletteColorName(background_);
    std::string names[4];
    for (int i = 0; i < 4; ++i)
        names[i] = PaletteColorName(colors_[i]);
    switch (count_) {
    case 2:
        line += FormatText(Str(kStrColorsTwo), names[0].c_str(), names[1].c_str(), background.c_str());
        break;
    case 4:
        line += FormatText(Str(kStrColorsFour), names[0].c_str(), names[1].c_str(), names[2].c_str(),
                           names[3].c_str(), background.c_str());
        break;
    default:
        line += FormatText(Str(kStrColorsOne), names[0].c_str(), background.c_str());
        break;
    }
    lines.push_back(line);
}

bool ColorPoint::operator==(const ColorPoint& other) const
{
    // Every colour slot is compared, including slots beyond the count.
    return kind_ == other.kind_ && number_ == other.number_ && background_ == other.background_ &&
           count_ == other.count_ && colors_ == other.colors_;
}
