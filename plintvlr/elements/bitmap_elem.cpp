/*
 * Shows one picture from the project's bitmap library, either fixed or chosen by a tag's value: by
 * a digital tag's state (discrete, two or four pictures), by a list of value/picture pairs, or by
 * one or two limits. The element's extent is a whole number of pictures (scaleX_ by scaleY_).
 * RecalcScale derives those factors from a resized rectangle, and RecalcSize refits the rectangle
 * after the shown picture changes. WriteRecord and ReadRecord pack and unpack the record: a header
 * with code, flags, colour, position and dynamics, then a length-prefixed body whose layout
 * depends on the mode, then an optional field record holding the scale. Editor animation steps
 * cycle the shown picture, and the copy, paste and use methods reach every stored bitmap number
 * through the pointers BitmapNumbers returns.
 */
#include "plintvlr/elements/bitmap_elem.h"

#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "plintvlr/base/message_box.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/bitmap_paster.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/bitmap_elem_string_ids.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/no_bitmap_picture.h"
#include "plintvlr/elements/palette.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Element coordinates are in units and records store pixels, so every conversion in this file
// multiplies or divides by this.
constexpr int kPixel = kUnitsPerPixel;
// The code byte as written: the code with the short-form bit.
constexpr std::uint8_t kCodeByte = kBitmapCode | 0x40;
// The element flags byte: always 0x01; 0x02 when the scale field follows.
constexpr std::uint8_t kElementFlags = 0x01;
constexpr std::uint8_t kScaleFollows = 0x02;
// The colour spec: background | 0x10 (0x80 more on colour panels), colour 1.
constexpr std::uint8_t kColourSpec = 0x10;
// ReadRecord compares only the high nibble of this value, because the low nibble of a written spec
// carries the panel's background colour.
constexpr std::uint8_t kColourPanelSpec = 0x90;
constexpr std::uint8_t kColourIndex = 0x01;
// The field id under which the pair of scale factors is stored in the trailing field record.
constexpr int kScaleField = 4;
// The size of the "nobmp" picture, should the resource be missing.
constexpr TSize kNoBitmapPictureSize{24, 22};
// Body lengths of the fixed layouts.
constexpr std::uint16_t kStaticLength = 3;
// Each body is one kind byte, a tag word and then bitmap words: static is 1 + 2 = 3, and discrete
// is 1 + 2 + 2×2 = 7 or 1 + 2 + 4×2 = 11.
constexpr std::uint16_t kDiscreteTwoLength = 7;
constexpr std::uint16_t kDiscreteFourLength = 11;

// The analog tag behind a reference; false for other kinds, no tag or a
// tag the project lacks.
bool ReadAnalogTag(std::uint16_t reference, atag& tag)
{
    if ((reference & kTagRefBit) != 0 || (reference & kTagRefNumberMask) == 0)
        return false;
    return tag.Read(reference & kTagRefNumberMask);
}

// The low word goes first and the high word follows for 4-byte values, so 0x12345678 is written as
// 0x5678 then 0x1234, which is the order ReadValue reassembles.
void PutValue(RecordWriter& out, std::int32_t value, int width)
{
    const auto bits = static_cast<std::uint32_t>(value);
    out.WriteWord(static_cast<std::uint16_t>(bits & 0xFFFF));
    if (width == 4)
        out.WriteWord(static_cast<std::uint16_t>(bits >> 16));
}

// A 2-byte value is sign-extended for a Signed Word tag, zero-extended otherwise.
bool ReadValue(RecordReader& in, int width, bool signedWord, std::int32_t& value)
{
    // For example, a low word of 0xFFFF reads as -1 for a Signed Word tag and as 65535 for every
    // other tag.
    std::uint16_t low = 0;
    std::uint16_t high = 0;
    if (!in.ReadWord(low) || (width == 4 && !in.ReadWord(high)))
        return false;
    if (width == 4)
        value = static_cast<std::int32_t>((static_cast<std::uint32_t>(high) << 16) | low);
    else
        value = signedWord ? static_cast<std::int16_t>(low) : static_cast<std::int32_t>(low);
    return true;
}

bool IsIntegerType(int dataType)
{
    // Only types numbered from Unsigned Word through Signed Dword count as integers; ShownToRaw
    // stores any other type as the bits of a float.
    return dataType >= kTypeUnsignedWord && dataType <= kTypeSignedDword;
}

bool IsSignedType(int dataType)
{
    return dataType == kTypeSignedWord || dataType == kTypeSignedDword;
}

long double PowerOfTen(int decimals)
{
    return std::pow(10.0L, static_cast<long double>(decimals));
}

Quellstor PanelOfPage()
{
    if (const ActivePageEditor* editor = GetActivePageEditor())
        return editor->GetPanelModel();
    return Quellstor(_QSglobals.GetDatabase().GetPanelType());
}

HWND MessageOwner()
{
    const ActivePageEditor* editor = GetActivePageEditor();
    return WindowHandleOf(editor ? editor->GetMessageOwner() : nullptr);
}

}  // namespace

// --- Values -----------------------------------------------------------------

long double RawToShown(std::int32_t raw, int dataType, int decimals)
{
    // Unsigned types reread the 32 bits as unsigned, so 0xFFFFFFFF shows as 4294967295 rather than
    // -1, and non-integer types read the bits as a float. Decimals then scale the value down: raw
    // 1234 with 2 decimals shows as 12.34.
    long double value = 0;
    if (dataType == kTypeUnsignedWord || dataType == kTypeUnsignedDword)
        value = static_cast<std::uint32_t>(raw);
    else if (IsSignedType(dataType))
        value = raw;
    else
        value = std::bit_cast<float>(raw);
    return value / PowerOfTen(decimals);
}

std::int32_t ShownToRaw(long double shown, int dataType, int decimals)
{
    // This is the inverse of RawToShown: 1.5 with 1 decimal gives a product of 15, which is stored
    // as the integer 15, or as the bit pattern of 15.0f for a non-integer type.
    const long double product = shown * PowerOfTen(decimals);
    if (!IsIntegerType(dataType))
        return std::bit_cast<std::int32_t>(static_cast<float>(product));
    // Truncated toward zero into the 32 bits the type stores.
    if (dataType == kTypeUnsignedWord || dataType == kTypeUnsignedDword) {
        // Clamping first keeps the conversion from long double inside the target's range, so a
        // negative value stored to an unsigned type becomes 0.
        const long double bounded = std::clamp(product, 0.0L, 4294967295.0L);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bounded));
    }
    return static_cast<std::int32_t>(std::clamp(product, -2147483648.0L, 2147483647.0L));
}

// Bitmap numbers count from 1 while library slots count from 0. A number whose slot is empty is
// measured as the placeholder picture, and as 24 by 22 pixels if that picture does not load.
TSize GetBitmapPictureSize(int number)
{
    const TQSBitmaps& library = GetBitmapLibrary();
    if (library.HasBitmap(number - 1)) {
        const TDib* dib = library.GetDib(number - 1);
        return {dib->Width(), dib->Height()};
    }
    const TDib nobmp = NoBitmapPicture();
    return nobmp.IsOK() ? TSize(nobmp.Width(), nobmp.Height()) : kNoBitmapPictureSize;
}

// --- Construction -----------------------------------------------------------

BitmapElem::BitmapElem(const TPoint& p) : SizeRect(p, p)
{
    // The scale comes from the drawn rectangle and is at least 1 each way, so a single point gives
    // one picture; RecalcSize then trims the rectangle to whole pictures.
    RecalcScale();
    RecalcSize();
}

BitmapElem::BitmapElem(const TPoint& p1, const TPoint& p2) : SizeRect(p1, p2)
{
    RecalcScale();
    RecalcSize();
}

// shownBitmap_ is not copied. UpdateImage(0) derives it again from the initial bitmap and refits
// the size, so a copy always starts at its first picture.
BitmapElem::BitmapElem(const BitmapElem& other)
    : SizeRect(other),
      mode_(other.mode_),
      tag_(other.tag_),
      kind_(other.kind_),
      defaultBitmap_(other.defaultBitmap_),
      entries_(other.entries_),
      scaleX_(other.scaleX_),
      scaleY_(other.scaleY_)
{
    UpdateImage(0);
}

std::unique_ptr<SizeRect> BitmapElem::Clone() const
{
    return std::make_unique<BitmapElem>(*this);
}

// --- Modes and entries ------------------------------------------------------

std::uint16_t BitmapElem::GetInitialBitmap() const
{
    // A discrete element's first state is its first entry; every other mode starts on
    // defaultBitmap_.
    if (mode_ == kDiscrete)
        return entries_.empty() ? kNoBitmap : entries_[0].bitmap;
    return defaultBitmap_;
}

void BitmapElem::SetInitialBitmap(std::uint16_t number)
{
    // In discrete mode with no entries nothing is stored, but the image is still refreshed.
    if (mode_ == kDiscrete) {
        if (!entries_.empty())
            entries_[0].bitmap = number;
    } else {
        defaultBitmap_ = number;
    }
    UpdateImage(0);
}

int BitmapElem::GetImageCount() const
{
    // List and limit modes add the default picture to their entries: a list with n entries has n +
    // 1 images, high-low has default, low and high (3), and a single limit has default and limit
    // (2).
    switch (mode_) {
    case kDiscrete:
        return static_cast<int>(entries_.size());
    case kList:
        return static_cast<int>(entries_.size()) + 1;
    case kHighLowLimit:
        return 3;
    case kLimit:
        return 2;
    default:
        return 1;
    }
}

int BitmapElem::GetTypeIndex() const
{
    // Both limit modes share one type index, and SetTypeFromIndex maps it back to kLimit only, so
    // a high-low element is made only through SetLimits or ReadBody.
    switch (mode_) {
    case kDiscrete:
        return kTypeDiscrete;
    case kList:
        return kTypeList;
    case kHighLowLimit:
    case kLimit:
        return kTypeLimit;
    default:
        return kTypeStatic;
    }
}

void BitmapElem::SetTypeFromIndex(int index)
{
    switch (index) {
    case kTypeDiscrete:
        mode_ = kDiscrete;
        break;
    case kTypeLimit:
        mode_ = kLimit;
        break;
    case kTypeList:
        mode_ = kList;
        break;
    default:
        mode_ = kStatic;
        break;
    }
}

// Slots beyond the stored entries are filled with kNoBitmap; the return value is the real entry
// count, which is 2 or 4 for a discrete element.
int BitmapElem::GetDiscreteBitmaps(std::uint16_t& b0, std::uint16_t& b1, std::uint16_t& b2, std::uint16_t& b3) const
{
    std::uint16_t* out[] = {&b0, &b1, &b2, &b3};
    for (std::size_t i = 0; i < 4; ++i)
        *out[i] = i < entries_.size() ? entries_[i].bitmap : kNoBitmap;
    return static_cast<int>(entries_.size());
}

void BitmapElem::SetDiscrete(std::uint16_t b0, std::uint16_t b1, std::uint16_t b2, std::uint16_t b3, bool four)
{
    mode_ = kDiscrete;
    kind_ = kKindDiscrete;
    entries_ = {{0, b0}, {0, b1}};
    if (four) {
        entries_.push_back({0, b2});
        entries_.push_back({0, b3});
    }
    UpdateImage(GetAnimationStep());
}

// A low limit lives in slot 0 and a high limit in slot 1, and an output whose slot is absent is
// left as the caller passed it.
int BitmapElem::GetLimits(BmpRecord& low, BmpRecord& high, std::uint8_t& kind) const
{
    if (kind_ == kKindLowLimit) {
        if (!entries_.empty())
            low = entries_[0];
    } else if (kind_ == kKindHighLimit) {
        if (entries_.size() >= 2)
            high = entries_[1];
    } else if (entries_.size() >= 2) {
        low = entries_[0];
        high = entries_[1];
    }
    kind = kind_;
    return static_cast<int>(entries_.size());
}

// A high limit is stored at index 1 behind an empty record, so UpdateImage, WriteRecord and
// Describe always find the high limit at index 1. Any kind that is neither low nor high becomes a
// high-low element.
void BitmapElem::SetLimits(const BmpRecord& low, const BmpRecord& high, std::uint8_t kind)
{
    mode_ = kLimit;
    kind_ = kind;
    if (kind == kKindLowLimit) {
        entries_ = {low};
    } else if (kind == kKindHighLimit) {
        entries_ = {BmpRecord{}, high};
    } else {
        entries_ = {low, high};
        mode_ = kHighLowLimit;
        kind_ = kKindHighLow;
    }
}

void BitmapElem::SetList(const BmpRecordArray& entries)
{
    mode_ = kList;
    kind_ = kKindList;
    entries_ = entries;
}

// --- Size -------------------------------------------------------------------

TSize BitmapElem::GetPictureSize() const
{
    // The size follows whichever picture is currently shown, so an animation step that changes the
    // picture can also change the element's extent.
    const TSize pixels = GetBitmapPictureSize(shownBitmap_);
    return {pixels.cx * kPixel, pixels.cy * kPixel};
}

void BitmapElem::RecalcScale()
{
    const TSize picture = GetPictureSize();
    // Integer division counts whole pictures: a width of 100 units over a 30-unit picture gives 3,
    // bounded to 1 through kMaxScale.
    scaleX_ = static_cast<std::uint8_t>(std::clamp(Width() / picture.cx, 1, kMaxScale));
    scaleY_ = static_cast<std::uint8_t>(std::clamp(Height() / picture.cy, 1, kMaxScale));
}

TRect BitmapElem::RecalcSize()
{
    const TSize picture = GetPictureSize();
    // Left and bottom stay fixed while right and top move; top lies above bottom by the scaled
    // picture height.
    right = left + picture.cx * scaleX_;
    top = bottom - picture.cy * scaleY_;
    return KeepOnScreen();
}

TRect BitmapElem::SnapToGrid(int handle, const TSize& offset)
{
    // A picture cut by the screen's edge is not resized.
    const TSize picture = GetPictureSize();
    if (Width() < picture.cx || Height() < picture.cy)
        return {};
    const TRect repaint = SizeRect::SnapToGrid(handle, offset);
    // The factors are taken from the snapped rectangle, so a drag changes how many pictures are
    // shown rather than stretching them.
    RecalcScale();
    return repaint;
}

TSize BitmapElem::GetMinSize() const
{
    return GetPictureSize();
}

// Resizing moves in whole-picture steps in either direction, so the direction flag is ignored.
TSize BitmapElem::GetSizeStep(bool) const
{
    return GetPictureSize();
}

TSize BitmapElem::GetMaxSize() const
{
    const TSize picture = GetPictureSize();
    const TSize screen = GetScreenSize();
    // At least one picture: a picture wider than the screen keeps its size
    // and is cut by KeepOnScreen instead of shrinking to nothing.
    const int nx = std::clamp(screen.cx * kPixel / picture.cx, 1, kMaxScale);
    const int ny = std::clamp(screen.cy * kPixel / picture.cy, 1, kMaxScale);
    // For example, a 320-pixel screen and a 100-pixel picture allow 3 pictures, while a 400-pixel
    // picture gives 0, which is raised to 1.
    return {nx * picture.cx, ny * picture.cy};
}

bool BitmapElem::CanToggleOrientation() const
{
    return false;
}

// --- Drawing and animation --------------------------------------------------

TRect BitmapElem::UpdateImage(int step)
{
    // The old repaint rectangle is taken first, so the returned union also covers the area a
    // larger previous picture filled.
    const TRect before = GetRepaintRect();
    if (mode_ == kStatic || step == 0) {
        shownBitmap_ = GetInitialBitmap();
    } else {
        const int n = std::max(GetImageCount(), 1);
        // The double modulo keeps the index non-negative: step -1 with 3 images gives 2.
        const int i = ((step % n) + n) % n;
        auto entryBitmap = [this](int e) {
            return e >= 0 && e < static_cast<int>(entries_.size()) ? entries_[static_cast<std::size_t>(e)].bitmap
                                                                   : kNoBitmap;
        };
        // Discrete steps index the entries directly, while other modes reserve index 0 for the
        // default. For a list with 3 entries, n is 4 and step 5 gives i = 1, which shows
        // entries_[0]. A high limit's only picture is in slot 1.
        if (mode_ == kDiscrete)
            shownBitmap_ = entryBitmap(i);
        else if (i == 0)
            shownBitmap_ = defaultBitmap_;
        else if (mode_ == kLimit && kind_ == kKindHighLimit)
            shownBitmap_ = entryBitmap(1);
        else
            shownBitmap_ = entryBitmap(i - 1);
    }
    RecalcSize();
    return before | GetRepaintRect();
}

bool BitmapElem::HasDynamics() const
{
    // Two or more images are enough to animate in the editor, even with no position or blink
    // dynamics.
    return SizeRect::HasDynamics() || GetImageCount() >= 2;
}

TRect BitmapElem::AnimateStep()
{
    if (!HasDynamics())
        return {};
    const TRect moved = SizeRect::AnimateStep();
    int step = GetAnimationStep();
    // Each picture stays for one on/off pair of the blink.
    if (GetDynBlink().IsBlinkPhase(step))
        step /= 2;
    // During the blink phase odd steps are drawn blank by Draw, so halving shows steps 4 and 5 as
    // picture 2, with the second of them blanked.
    return moved | UpdateImage(step);
}

TRect BitmapElem::StopAnimation()
{
    // The initial picture is restored before the base class ends its dynamics, and the repaint
    // rectangles of both are joined.
    const TRect shown = UpdateImage(0);
    return shown | SizeRect::StopAnimation();
}

void BitmapElem::Draw(TDC& dc)
{
    const int step = GetAnimationStep();
    // On the off half of a blink the rectangle is filled with the panel background, or with white
    // on panels without colour. SaveDC and RestoreDC put back the brush that was selected before.
    if (GetDynBlink().IsBlinkPhase(step) && step % 2 == 1) {
        const TColor color = IsColorPanel() ? PaletteColor(GetColors().GetBackground()) : TColor::White;
        dc.SaveDC();
        dc.SelectObject(TBrush(color));
        dc.PatBlt(*this, PATCOPY);
        dc.RestoreDC();
        return;
    }
    // Library slots count from 0, hence the number minus one.
    DrawLibraryBitmap(*this, dc, shownBitmap_ - 1);
}

// --- Record -----------------------------------------------------------------

int BitmapElem::ValueWidth() const
{
    atag tag;
    // Only a dword analog tag widens values to 4 bytes; digital references, no tag and unknown
    // tags all use 2.
    return ReadAnalogTag(tag_, tag) && tag.IsDword() ? 4 : 2;
}

bool BitmapElem::WriteRecord(RecordWriter& out) const
{
    // The warnings only inform the user; the record is still written at the element's current
    // size.
    const TSize picture = GetMinSize();
    if (Width() < picture.cx || Height() < picture.cy) {
        // When a bitmap went from the library, the picture that stands in for
        // it is what does not fit: the missing bitmap is named, not measured.
        if (const int missing = MissingBitmap())
            AppMessageBox(MessageOwner(), FormatText(Str(kStrBitmapMissing), missing).c_str(),
                          Str(kStrApplicationMessage), MB_OK);
        else
            AppMessageBox(MessageOwner(), Str(kStrBitmapTooLargeForPanel), Str(kStrApplicationMessage), MB_OK);
    }

    // Both factors are kept at 1 or more, so the product exceeds 1 exactly when either factor
    // does.
    const bool scaled = scaleX_ * scaleY_ > 1;
    const bool colour = IsColorPanel();
    out.WriteByte(kCodeByte);
    out.WriteByte(kElementFlags | (scaled ? kScaleFollows : 0));
    // The dynamics flags byte is written as 0 and patched once both Pack calls have set their
    // bits.
    const std::size_t flagsAt = out.Written();
    std::uint8_t flags = 0;
    out.WriteByte(flags);
    // A colour panel writes 0x90 with the background in the low nibble; any other panel writes
    // 0x10.
    out.WriteByte(colour ? static_cast<std::uint8_t>(kColourPanelSpec | (GetColors().GetBackground() & 0x0F))
                         : kColourSpec);
    out.WriteByte(kColourIndex);
    // Colour panels store y counted up from the screen's bottom to the element's bottom edge;
    // other panels store the top edge offset by the screen's y origin. ReadRecord reverses both
    // forms.
    if (colour)
        PackPoint(left / kPixel, GetScreenSize().cy - bottom / kPixel, out);
    else
        PackXY(left / kPixel, GetScreenYOrigin() + top / kPixel, out);
    GetDynPosition().Pack(out, flags);
    GetDynBlink().Pack(out, flags);
    out.SetByteAt(flagsAt, flags);

    // The body's length stands before it.
    const std::size_t lengthAt = out.Written();
    // A zero word reserves the length, which is patched low byte first once the body's size is
    // known.
    out.WriteWord(0);
    const std::size_t body = out.Written();
    // A missing entry yields an empty record, so a short entries_ still produces the fixed layout
    // of its mode.
    auto entry = [this](std::size_t i) { return i < entries_.size() ? entries_[i] : BmpRecord{}; };
    switch (mode_) {
    case kDiscrete:
        out.WriteByte(kKindDiscrete);
        out.WriteWord(tag_);
        out.WriteWord(entry(0).bitmap);
        out.WriteWord(entry(1).bitmap);
        // Only two or four bitmaps are written, giving the body lengths 7 and 11 that ReadBody
        // accepts.
        if (entries_.size() >= 4) {
            out.WriteWord(entry(2).bitmap);
            out.WriteWord(entry(3).bitmap);
        }
        break;
    case kList: {
        const int width = ValueWidth();
        out.WriteByte(kKindList);
        out.WriteWord(tag_);
        // The list body is kind, tag, count and default (7 bytes) followed by one value and one
        // bitmap per entry: 3 entries with 2-byte values give 7 + 3×4 = 19.
        out.WriteWord(static_cast<std::uint16_t>(entries_.size()));
        out.WriteWord(defaultBitmap_);
        for (const BmpRecord& e : entries_) {
            PutValue(out, e.value, width);
            out.WriteWord(e.bitmap);
        }
        break;
    }
    case kLimit: {
        // A single limit writes kind, tag, value, default and limit bitmap, which is 7 plus the
        // value width: 9 or 11.
        const BmpRecord limit = entry(kind_ == kKindHighLimit ? 1 : 0);
        out.WriteByte(static_cast<std::uint8_t>(kind_));
        out.WriteWord(tag_);
        PutValue(out, limit.value, ValueWidth());
        out.WriteWord(defaultBitmap_);
        out.WriteWord(limit.bitmap);
        break;
    }
    // High-low writes two values and three bitmaps, 9 plus twice the width: 13 or 17.
    case kHighLowLimit: {
        const int width = ValueWidth();
        out.WriteByte(kKindHighLow);
        out.WriteWord(tag_);
        PutValue(out, entry(0).value, width);
        PutValue(out, entry(1).value, width);
        out.WriteWord(defaultBitmap_);
        out.WriteWord(entry(0).bitmap);
        out.WriteWord(entry(1).bitmap);
        break;
    }
    default:
        out.WriteByte(kKindStatic);
        out.WriteWord(defaultBitmap_);
        break;
    }
    // The body length counts only what follows the length word itself.
    const auto length = static_cast<std::uint16_t>(out.Written() - body);
    out.SetByteAt(lengthAt, static_cast<std::uint8_t>(length & 0xFF));
    out.SetByteAt(lengthAt + 1, static_cast<std::uint8_t>(length >> 8));

    // The scale field record follows the body only when scaled, matching the kScaleFollows flag
    // that ReadRecord checks before looking for it.
    if (scaled) {
        FieldRecordCursor cursor;
        const std::uint8_t scale[2] = {scaleX_, scaleY_};
        BeginRawFieldRecord(cursor, out);
        FieldRecordPutBytes(cursor, kScaleField, scale, 2);
        EndFieldRecord(cursor, out);
    }
    return !out.Failed();
}

bool BitmapElem::ReadBody(RecordReader& in, std::uint16_t length)
{
    // Each layout must match its length exactly. The element's fields are assigned only after
    // every read succeeds, so a rejected body leaves the element unchanged.
    std::uint8_t kind = 0;
    if (!in.ReadByte(kind))
        return false;
    if (kind == kKindStatic) {
        std::uint16_t bitmap = 0;
        if (length != kStaticLength || !in.ReadWord(bitmap))
            return false;
        mode_ = kStatic;
        kind_ = kKindStatic;
        tag_ = 0;
        defaultBitmap_ = bitmap;
        entries_.clear();
        return true;
    }
    std::uint16_t tag = 0;
    if (!in.ReadWord(tag))
        return false;
    // A digital tag reference forces the discrete layout whatever the kind byte says.
    if (kind == kKindDiscrete || (tag & kTagRefDigital) != 0) {
        if (length != kDiscreteTwoLength && length != kDiscreteFourLength)
            return false;
        BmpRecordArray entries(length == kDiscreteFourLength ? 4 : 2);
        for (BmpRecord& e : entries)
            if (!in.ReadWord(e.bitmap))
                return false;
        mode_ = kDiscrete;
        kind_ = kKindDiscrete;
        tag_ = tag;
        entries_ = std::move(entries);
        return true;
    }
    atag analog;
    const bool signedWord = ReadAnalogTag(tag, analog) && analog.GetDataType() == kTypeSignedWord;
    BmpRecordArray entries;
    std::uint16_t defaultBitmap = kNoBitmap;
    switch (kind) {
    case kKindList: {
        std::uint16_t n = 0;
        if (!in.ReadWord(n) || !in.ReadWord(defaultBitmap))
            return false;
        // With 2-byte values a list body is 4n + 7 bytes and with 4-byte values it is 6n + 7, so
        // any greater length means 4-byte values. For example, n = 3 and length 25 exceeds 19, so
        // the width is 4, and 6×3 + 7 = 25 passes the check. With n = 0 both forms are 7 and the
        // width is 2.
        const int width = 4 * n + 7 < length ? 4 : 2;
        if (length != (width + 2) * n + 7)
            return false;
        entries.resize(n);
        for (BmpRecord& e : entries)
            if (!ReadValue(in, width, signedWord, e.value) || !in.ReadWord(e.bitmap))
                return false;
        mode_ = kList;
        break;
    }
    case kKindLowLimit:
    case kKindHighLimit: {
        // The only valid lengths are 9 and 11, so anything above 9 means a 4-byte value.
        const int width = length > 9 ? 4 : 2;
        BmpRecord limit;
        if (length != 7 + width || !ReadValue(in, width, signedWord, limit.value) || !in.ReadWord(defaultBitmap) ||
            !in.ReadWord(limit.bitmap))
            return false;
        // Both slots hold the limit, so the low lookup at index 0 and the high lookup at index 1
        // each find it.
        entries = {limit, limit};
        mode_ = kLimit;
        break;
    }
    case kKindHighLow: {
        // The only valid lengths are 13 and 17, so anything above 13 means 4-byte values.
        const int width = length > 13 ? 4 : 2;
        BmpRecord low;
        BmpRecord high;
        if (length != 9 + 2 * width || !ReadValue(in, width, signedWord, low.value) ||
            !ReadValue(in, width, signedWord, high.value) || !in.ReadWord(defaultBitmap) ||
            !in.ReadWord(low.bitmap) || !in.ReadWord(high.bitmap))
            return false;
        entries = {low, high};
        mode_ = kHighLowLimit;
        break;
    }
    default:
        return false;
    }
    kind_ = kind;
    tag_ = tag;
    defaultBitmap_ = defaultBitmap;
    entries_ = std::move(entries);
    return true;
}

bool BitmapElem::ReadRecord(RecordReader& in)
{
    // A wrong code byte marks the reader failed; the byte skipped after the colour spec is the
    // colour index that WriteRecord writes.
    std::uint8_t code = 0;
    std::uint8_t elementFlags = 0;
    std::uint8_t dynFlags = 0;
    std::uint8_t colourSpec = 0;
    if (!in.ReadByte(code))
        return false;
    if (code != kCodeByte) {
        in.Fail();
        return false;
    }
    if (!in.ReadByte(elementFlags) || !in.ReadByte(dynFlags) || !in.ReadByte(colourSpec) || !in.Skip(1))
        return false;
    // Only a colour-panel spec carries a background in its low nibble.
    if ((colourSpec >> 4) == (kColourPanelSpec >> 4))
        GetColors().SetBackground(colourSpec & 0x0F);
    const bool colour = IsColorPanel();
    int x = 0;
    int y = 0;
    if (!(colour ? UnpackPoint(x, y, in) : UnpackXY(x, y, in)) || !GetDynPosition().Unpack(in, dynFlags) ||
        !GetDynBlink().Unpack(in, dynFlags))
        return false;

    std::uint16_t length = 0;
    if (!in.ReadWord(length))
        return false;
    // The length is checked against what remains before a sub-reader is built over the body.
    // ReadBody must consume that body exactly, and only then does the outer reader skip past it.
    if (length > in.Remaining()) {
        in.Fail();
        return false;
    }
    RecordReader body(in.Position(), length);
    if (!ReadBody(body, length) || body.Remaining() != 0 || !in.Skip(length)) {
        in.Fail();
        return false;
    }

    scaleX_ = 1;
    scaleY_ = 1;
    // Scale defaults to 1, an absent field is accepted, and a factor of 0 or above kMaxScale reads
    // as 1. The outer reader is moved to the end of the field record.
    if (elementFlags & kScaleFollows) {
        FieldRecordCursor cursor;
        FieldRecordBeginReadRaw(cursor, in.Position(), in.Remaining());
        std::uint8_t scale[2] = {};
        const int rc = FieldRecordGetBytes(cursor, kScaleField, scale, sizeof scale);
        const std::uint8_t* after = FieldRecordEnd(cursor);
        if ((rc != FR_OK && rc != FR_ABSENT) || !after || !in.MoveTo(after)) {
            in.Fail();
            return false;
        }
        auto factor = [](std::uint8_t f) { return static_cast<std::uint8_t>(f == 0 || f > kMaxScale ? 1 : f); };
        scaleX_ = factor(scale[0]);
        scaleY_ = factor(scale[1]);
    }

    // The shown picture is set before measuring because the size depends on it. For other panels
    // the stored y is the top edge, so bottom is that edge plus the scaled picture height;
    // RecalcSize then sets right and top.
    shownBitmap_ = GetInitialBitmap();
    const TSize picture = GetPictureSize();
    left = x * kPixel;
    if (colour)
        bottom = (GetScreenSize().cy - y) * kPixel;
    else
        bottom = (y - GetScreenYOrigin()) * kPixel + picture.cy * scaleY_;
    RecalcSize();
    return true;
}

// --- Report, editor and the other slots -------------------------------------

void BitmapElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    // The report is a type line, then the picture name or the tag with one line per picture, then
    // blink and position, and ends with an empty line.
    int typeText = kStrBmpTypeStatic;
    switch (mode_) {
    case kDiscrete:
        typeText = kStrBmpTypeDiscrete;
        break;
    case kList:
        typeText = kStrBmpTypeList;
        break;
    case kHighLowLimit:
        typeText = kStrBmpTypeHighLow;
        break;
    case kLimit:
        typeText = kStrBmpTypeLimit;
        break;
    default:
        break;
    }
    AddDescriptionLine(*this, number, lines, subnumber, std::string(Str(typeText)) + Str(kStrBmpTypeBitmap));

    const TQSBitmaps& library = GetBitmapLibrary();
    // A removed bitmap's number stays: said as the bitmap that is missing,
    // not by the name its empty slot has.
    auto name = [&library](std::uint16_t bitmap) {
        // Number 0 reads as no bitmap, and a number whose slot is empty is reported by number.
        if (bitmap == 0)
            return std::string(Str(kStrBmpNoBitmap));
        if (!library.HasBitmap(bitmap - 1))
            return FormatText(Str(kStrBmpMissingName), static_cast<int>(bitmap));
        return library.GetName(bitmap - 1);
    };
    if (mode_ == kStatic) {
        lines.push_back(FormatText(Str(kStrBmpNameLine), name(defaultBitmap_).c_str()));
    } else {
        lines.push_back(FormatText(Str(kStrBmpPointTagLine), GetTagName(tag_).c_str()));
        // A tag the project lacks reads as a blank one: Unsigned Word, no decimals.
        atag tag;
        if (!ReadAnalogTag(tag_, tag))
            tag = atag();
        // Text tags get no value. The format is built from the decimals, so 2 decimals gives
        // "%.2f" and a shown value prints as 12.34.
        auto valueText = [&tag](std::int32_t raw) -> std::string {
            if (tag.GetDataType() == kTypeText)
                return {};
            return FormatText(FormatText("%%.%df", tag.GetDecimals()).c_str(),
                              static_cast<double>(RawToShown(raw, tag.GetDataType(), tag.GetDecimals())));
        };
        auto withValue = [&](const BmpRecord& e) {
            lines.push_back(FormatText(Str(kStrBmpNameValueLine), name(e.bitmap).c_str(), valueText(e.value).c_str()));
        };
        if (mode_ == kDiscrete) {
            for (const BmpRecord& e : entries_)
                lines.push_back(FormatText(Str(kStrBmpNameLine), name(e.bitmap).c_str()));
        } else if (mode_ == kLimit) {
            // A single limit reports only the slot its kind uses, slot 1 for a high limit.
            const std::size_t limit = kind_ == kKindHighLimit ? 1 : 0;
            if (limit < entries_.size())
                withValue(entries_[limit]);
        } else {
            // High-low reports at most its two limits; a list reports every entry.
            const std::size_t count = mode_ == kHighLowLimit ? std::min<std::size_t>(2, entries_.size()) : entries_.size();
            for (std::size_t i = 0; i < count; ++i)
                withValue(entries_[i]);
        }
    }
    GetDynBlink().Describe(lines);
    GetDynPosition().Describe(lines);
    lines.emplace_back();
}

void BitmapElem::Edit(TWindow* parent)
{
    // Elements of the oldest projects name a register or a bit of one;
    // offered once to become a tag element.
    const std::uint16_t kindBits = tag_ & kTagRefBit;
    const int registers = Quellstor(_QSglobals.GetDatabase().GetPanelType()).GetInternalRegisterCount();
    // Only non-static elements whose reference number falls below the panel's register count are
    // offered the change. Answering No leaves the element unchanged and opens no sheet.
    if (mode_ != kStatic && (kindBits == 0x4000 || kindBits == kTagRefBit) &&
        (tag_ & kTagRefNumberMask) < registers) {
        if (AppMessageBox(WindowHandleOf(parent), Str(kStrOldTagKindQuestion),
                          Str(kStrOldTagKindCaption), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // The converted reference names tag 1, as a digital reference when every kTagRefBit bit
        // was set.
        tag_ = kindBits == kTagRefBit ? static_cast<std::uint16_t>(kTagRefDigital | 1) : 1;
    }
    OpenElementSheet(kSheetKind, *this, parent);
}

bool BitmapElem::IsAllowedOnPanel() const
{
    // The active page's panel model decides, or the database's panel type when no page editor is
    // active.
    return PanelOfPage().bitmapSupport != 0;
}

std::uint16_t BitmapElem::GetTag() const
{
    return tag_;
}

void BitmapElem::SetTag(std::uint16_t tag)
{
    tag_ = tag;
}

std::string BitmapElem::GetTypeName() const
{
    return "obj_bmp";
}

// --- Copy and paste with pictures -------------------------------------------

std::vector<std::uint16_t*> BitmapElem::BitmapNumbers()
{
    // The pointers point into this element and stay valid only while entries_ is not resized.
    // Discrete mode never shows defaultBitmap_, so it is left out.
    std::vector<std::uint16_t*> numbers;
    if (mode_ != kDiscrete)
        numbers.push_back(&defaultBitmap_);
    for (BmpRecord& e : entries_)
        numbers.push_back(&e.bitmap);
    return numbers;
}

int BitmapElem::MissingBitmap() const
{
    const TQSBitmaps& library = GetBitmapLibrary();
    // Only numbers inside the library's slot range are checked; the first one whose slot is empty
    // is returned, and 0 means none is missing.
    for (std::uint16_t* number : const_cast<BitmapElem*>(this)->BitmapNumbers())
        if (*number >= 1 && *number <= TQSBitmaps::kSlotCount && !library.HasBitmap(*number - 1))
            return *number;
    return 0;
}

bool BitmapElem::UsesBitmap(int number) const
{
    for (std::uint16_t* used : const_cast<BitmapElem*>(this)->BitmapNumbers())
        if (*used == number)
            return true;
    return false;
}

void BitmapElem::NoteUses(const UseNote& note) const
{
    // A static picture keeps the tag of an earlier mode but reads none.
    if (mode_ != kStatic)
        NoteTagReference(note, tag_);
    // Bitmap number 0 means no picture and is not noted as a use.
    NoteAttributeUses(note);
    for (std::uint16_t* used : const_cast<BitmapElem*>(this)->BitmapNumbers())
        if (*used != 0)
            note(UseKind::Bitmap, *used);
}

void BitmapElem::CopyBitmapsTo(BitmapPaster& paster) const
{
    for (std::uint16_t* number : const_cast<BitmapElem*>(this)->BitmapNumbers())
        paster.AddNumber(*number);
}

void BitmapElem::PasteBitmapsFrom(const BitmapPaster& paster)
{
    TQSBitmaps& library = GetBitmapLibrary();
    // Once the library is full every further picture would repeat its
    // message; the rest become "no bitmap" quietly.
    bool full = false;
    // Each number is replaced by the slot its carried picture gets in this library. A number the
    // paster did not carry, or an add that returns 0 or less, becomes kNoBitmap.
    for (std::uint16_t* number : BitmapNumbers()) {
        const BitmapPaster::NamedDib* carried = paster.FindNumber(*number);
        int added = -1;
        if (carried && !full) {
            added = library.AddBitmap(carried->dib);
            // A failed add counts as full only when no free slot remains, so a failure with free
            // slots left does not stop later pictures.
            full = added < 0 && library.FindFreeSlot() < 0;
        }
        *number = added > 0 ? static_cast<std::uint16_t>(added) : kNoBitmap;
    }
}

void RegisterBitmapElemKind()
{
    ElementKind kind;
    kind.name = "bitmap";
    kind.type = typeid(BitmapElem);
    kind.codes = {kBitmapCode};
    kind.read = [](const ElementReadContext&) { return std::make_unique<BitmapElem>(); };
    // A placement whose two points coincide builds the one-point element, which sizes itself to a
    // single picture.
    kind.tools = {{BitmapElem::kTool, "bitmap", ToolPanels::Bitmap, [](const ElementPlacement& p) {
                       return p.a == p.b ? std::make_unique<BitmapElem>(p.a) : std::make_unique<BitmapElem>(p.a, p.b);
                   }}};
    kind.typeNames = {"obj_bmp"};
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 2;
    kind.tools[0].barPlace = 130;
    RegisterElementKind(std::move(kind));
}
