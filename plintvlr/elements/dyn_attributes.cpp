/*
 * Reads, writes, previews and reports the four dynamic attributes. Each Pack writes fields only
 * for an active attribute and sets its bits in the caller's flags byte. Each Unpack reads only
 * what those bits announce and otherwise resets the attribute to zero, so the flags byte alone
 * decides the layout of the record body. Position and blink normalise what they read into what
 * Pack would write back. The editor's previews share the 21-step cycle: position moves for 20
 * steps, fill grows with the step, and blink shows during the first ten.
 */
#include "plintvlr/elements/dyn_attributes.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/color_point.h"
#include "plintvlr/elements/element_string_ids.h"
#include "plintvlr/elements/packed_point.h"

namespace {

// The animation moves an element in 20 ticks and puts it back on the 21st.
constexpr int kMoveSteps = 20;

}  // namespace

// --- Position ---------------------------------------------------------------

TPoint TDynPosition::GetOffset() const
{
    // Example: x tag 0, y tag 7 and offsets (5, 3) give (0, 3).
    return {xTag_ ? xOffset_ : 0, yTag_ ? yOffset_ : 0};
}

void TDynPosition::SetOffset(const TPoint& offset)
{
    if (offset.x == xOffset_ && offset.y == yOffset_)
        return;
    xOffset_ = offset.x;
    yOffset_ = offset.y;
    step_ = 0;
}

void TDynPosition::SaveRect(const TRect& rect)
{
    // Only the first call after ResetAnimation stores a rectangle, so AnimateStep returns to the
    // rectangle from before any move.
    if (saved_)
        return;
    savedRect_ = rect;
    saved_ = true;
    step_ = 0;
}

void TDynPosition::ResetAnimation()
{
    saved_ = false;
    step_ = 0;
}

// Steps 0 to 19 each shift the rectangle by the whole offset; the call that finds the step at 20
// restores the saved rectangle. Example: offset (3, 2) moves 3 right and 2 up per call, 60 right
// and 40 up after 20 calls, then back.
void TDynPosition::AnimateStep(TRect& rect)
{
    if (step_ >= kMoveSteps) {
        rect = savedRect_;
        step_ = 0;
        return;
    }
    // One twentieth of an offset in pixels is the offset in page units.
    const TPoint offset = GetOffset();
    rect = rect.Offset(offset.x, -offset.y);
    ++step_;
}

bool TDynPosition::Pack(RecordWriter& out, std::uint8_t& flags) const
{
    if (!IsActive())
        return !out.Failed();
    // Both offsets are written before the tags whenever either axis is active, in the order Unpack
    // reads them.
    PackXY(xOffset_, yOffset_, out);
    if (xTag_) {
        flags |= kDynPositionX;
        out.WriteWord(xTag_);
    }
    if (yTag_) {
        flags |= kDynPositionY;
        out.WriteWord(yTag_);
    }
    return !out.Failed();
}

bool TDynPosition::Unpack(RecordReader& in, std::uint8_t flags)
{
    int x = 0;
    int y = 0;
    std::uint16_t xTag = 0;
    std::uint16_t yTag = 0;
    if (flags & (kDynPositionX | kDynPositionY)) {
        if (!UnpackXY(x, y, in))
            return false;
        if ((flags & kDynPositionX) && !in.ReadWord(xTag))
            return false;
        if ((flags & kDynPositionY) && !in.ReadWord(yTag))
            return false;
    }
    // A stored position that moves nothing (a tag without an offset, an
    // offset without a tag) reads as none, as it will be written: otherwise
    // the element would hold tags it drops when saved, and a group listing
    // its members' tags would change each time it is read and saved.
    const bool moves = (xTag != 0 && x != 0) || (yTag != 0 && y != 0);
    // Example: x tag 5 with offset 0, and y offset 4 without a y tag, clears all four fields.
    xTag_ = moves ? xTag : 0;
    yTag_ = moves ? yTag : 0;
    xOffset_ = moves ? x : 0;
    yOffset_ = moves ? y : 0;
    return true;
}

void TDynPosition::Describe(ReportLines& lines) const
{
    if (IsXActive())
        lines.push_back(FormatText(Str(kStrXPositionLine), GetTagName(xTag_).c_str(), xOffset_));
    if (IsYActive())
        lines.push_back(FormatText(Str(kStrYPositionLine), GetTagName(yTag_).c_str(), yOffset_));
}

bool TDynPosition::operator==(const TDynPosition& other) const
{
    return xTag_ == other.xTag_ && yTag_ == other.yTag_ && xOffset_ == other.xOffset_ &&
           yOffset_ == other.yOffset_;
}

// --- Rotation ---------------------------------------------------------------

TPoint TDynRotation::GetCentre() const
{
    // The stored y counts up from the screen's bottom: on a screen 480 high, a centre y of 80 lies
    // 400 pixels below the top, before both are scaled.
    return {centreX_ * kUnitsPerPixel, (GetScreenSize().cy - centreY_) * kUnitsPerPixel};
}

bool TDynRotation::Pack(RecordWriter& out, std::uint8_t& flags) const
{
    if (!IsActive())
        return !out.Failed();
    flags |= kDynRotation;
    return PackPoint(centreX_, centreY_, out) && out.WriteWord(tag_);
}

bool TDynRotation::Unpack(RecordReader& in, std::uint8_t flags)
{
    int x = 0;
    int y = 0;
    std::uint16_t tag = 0;
    if ((flags & kDynRotation) && (!UnpackPoint(x, y, in) || !in.ReadWord(tag)))
        return false;
    tag_ = tag;
    centreX_ = x;
    centreY_ = y;
    return true;
}

void TDynRotation::Describe(ReportLines& lines) const
{
    if (IsActive())
        lines.push_back(FormatText(Str(kStrRotationLine), GetTagName(tag_).c_str(), centreX_, centreY_));
}

// --- Fill -------------------------------------------------------------------

TRect TDynFill::FillPart(const TRect& rect, int mode, double f)
{
    TRect r = rect;
    const int w = rect.Width();
    const int h = rect.Height();
    // Products are truncated toward zero, as the panel computes them.
    auto part = [](double value) { return static_cast<int>(value); };
    switch (mode) {
    case 0:
        // Height 100 at 0.25 keeps the bottom 25.
        r.top = rect.bottom - part(h * f);
        break;
    case 1:
        r.right = rect.left + part(w * f);
        break;
    case 2:
        // Below one half the part runs from the middle down to h*f above the bottom (height 100 at
        // 0.25: 50 to 75); from one half on it grows up from the middle (0.75: 25 to 50).
        if (f < 0.5) {
            r.top = rect.top + h / 2;
            r.bottom = rect.bottom - part(h * f);
        } else {
            r.top = rect.top + part((1 - f) * h);
            r.bottom = rect.bottom - h / 2;
        }
        break;
    case 3:
        // The same across the width: width 100 gives 25 to 50 at 0.25 and 50 to 75 at 0.75.
        if (f < 0.5) {
            r.right = rect.right - w / 2;
            r.left = rect.left + part(w * f);
        } else {
            r.right = rect.right - part((1 - f) * w);
            r.left = rect.left + w / 2;
        }
        break;
    case 4: {
        // Both edges move in by the same amount: 1 keeps the whole height, 0.5 the middle half.
        const int d = part((0.5 - 0.5 * f) * h);
        r.top = rect.top + d;
        r.bottom = rect.bottom - d;
        break;
    }
    // Every other mode, above 4 or negative, works this way across the width.
    default: {
        const int d = part((0.5 - 0.5 * f) * w);
        r.left = rect.left + d;
        r.right = rect.right - d;
        break;
    }
    }
    return r;
}

TRect TDynFill::GetFillRect(const TRect& rect, int step) const
{
    if (!IsActive())
        return rect;
    // The step folds into 0 to 20 even when negative (-1 gives 20); 0 shows the whole rectangle
    // and any other n shows n/21 of it, so step 7 shows a third.
    const int n = ((step % kAnimationCycle) + kAnimationCycle) % kAnimationCycle;
    const double f = n == 0 ? 1.0 : static_cast<double>(n) / kAnimationCycle;
    return FillPart(rect, mode_, f);
}

bool TDynFill::Pack(RecordWriter& out, std::uint8_t& flags) const
{
    if (!IsActive())
        return !out.Failed();
    flags |= kDynFill;
    return out.WriteByte(static_cast<std::uint8_t>(mode_)) && out.WriteWord(tag_);
}

bool TDynFill::Unpack(RecordReader& in, std::uint8_t flags)
{
    std::uint8_t mode = 0;
    std::uint16_t tag = 0;
    if ((flags & kDynFill) && (!in.ReadByte(mode) || !in.ReadWord(tag)))
        return false;
    mode_ = mode;
    tag_ = tag;
    return true;
}

std::string TDynFill::ModeText(int mode)
{
    // Modes 0, 2 and 4 are vertical; 0 and 1 are graphs, 2 and 3 charts, and anything above 3 a
    // band.
    const bool vertical = mode == 0 || mode == 2 || mode == 4;
    const int kind = mode <= 1 ? kStrFillGraph : mode <= 3 ? kStrFillChart : kStrFillBand;
    return std::string(Str(vertical ? kStrFillVertical : kStrFillHorizontal)) + Str(kind);
}

void TDynFill::Describe(ReportLines& lines) const
{
    if (IsActive())
        lines.push_back(FormatText(Str(kStrFillLine), GetTagName(tag_).c_str(), ModeText(mode_).c_str()));
}

// --- Blink ------------------------------------------------------------------

void TDynBlink::SetState(std::uint8_t bits, bool on)
{
    mask_ = static_cast<std::uint8_t>(on ? mask_ | bits : mask_ & ~bits);
}

bool TDynBlink::IsBlinkPhase(int step) const
{
    // Checked before IsActive, which a stored unconditional blink fails because FromStored clears
    // its tag.
    if (IsUnconditional())
        return true;
    if (!IsActive())
        return false;
    // Step 30 folds to 9 and blinks; step 31 folds to 10 and does not.
    return ((step % kAnimationCycle) + kAnimationCycle) % kAnimationCycle < 10;
}

int TDynBlink::GetColorIndex(const ColorPoint& colors, int step) const
{
    const int n = ((step % kAnimationCycle) + kAnimationCycle) % kAnimationCycle;
    return colors.GetAnimatedIndex(IsBlinkPhase(n), n);
}

bool TDynBlink::Pack(RecordWriter& out, std::uint8_t& flags) const
{
    // Unconditional blinking is written as the flag bit alone, without mask or tag, and wins over
    // a tag-driven blink.
    if (IsUnconditional()) {
        flags |= kDynBlinkAlways;
        return !out.Failed();
    }
    if (!IsActive())
        return !out.Failed();
    flags |= kDynBlinkByTag;
    return out.WriteByte(mask_) && out.WriteWord(tag_);
}

bool TDynBlink::Unpack(RecordReader& in, std::uint8_t flags)
{
    std::uint8_t mask = 0;
    std::uint16_t tag = 0;
    // With both blink bits set the always bit wins and no mask or tag is read.
    if (flags & kDynBlinkAlways)
        mask = kAlways;
    else if ((flags & kDynBlinkByTag) && (!in.ReadByte(mask) || !in.ReadWord(tag)))
        return false;
    // Read as it will be written (see the position above).
    *this = FromStored(tag, mask);
    return true;
}

TDynBlink TDynBlink::FromStored(std::uint16_t tag, std::uint8_t mask)
{
    // Example: mask 0x1F with tag 9 becomes 0x0F with tag 0; a zero mask also loses its tag.
    if ((mask & kAlways) == kAlways)
        mask = kAlways;
    if (mask == 0 || mask == kAlways)
        tag = 0;
    return TDynBlink(tag, mask);
}

void TDynBlink::Describe(ReportLines& lines) const
{
    if (IsUnconditional()) {
        lines.push_back(Str(kStrUnconditionalBlink));
        return;
    }
    if (!IsActive())
        return;
    std::uint16_t tag = 0;
    int dataType = 0;
    GetTag(tag, dataType);
    lines.push_back(FormatText(Str(kStrBlinkLine), GetTagName(tag).c_str(), GetDataTypeText(dataType).c_str(),
                               StatesText(mask_).c_str()));
}
