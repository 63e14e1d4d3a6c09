#include "plintvlr/dataelements/trend_record.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/carried_record_elem.h"
#include "plintvlr/dataelements/trend_record_string_ids.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/palette.h"
#include "platform/base/little_endian.h"
#include "platform/base/profile.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kPixel = kUnitsPerPixel;
// The narrowest and widest trend area the dialog makes.
constexpr int kMinTrendWidth = 420;
constexpr int kMaxTrendWidth = 4800;
// The narrowest a recorder is placed with (half of 800), and what a scale of
// whole pixels makes of the narrowest the dialog makes.
constexpr int kSmallestTrendWidth = 400;
constexpr int kMaxTrendHeight = 5080;
constexpr int kMinTrendHeight = 400;
// The smallest recorder the tool places.
constexpr int kMinNewWidth = 800;
constexpr int kMinNewHeight = 1120;
constexpr int kMaxFrequency = 3600;

// The analog tag of a pen, when the tag is analog and can be read.
bool ReadAnalogTag(std::uint16_t tag, atag& tagRecord)
{
    return tag != 0 && (tag & 0xC000) == 0 && tagRecord.Read(tag & 0x3FFF);
}

bool IsUnsignedType(int dataType)
{
    return dataType == 0 || dataType == 2;
}

long double PowerOfTen(int decimals)
{
    long double scale = 1.0L;
    for (int i = 0; i < std::clamp(decimals, 0, 30); ++i)
        scale *= 10.0L;
    return scale;
}

// A limit in the tag's raw form: float bits, or the value times ten per
// decimal place truncated toward zero, saturating at the type's range.
std::uint32_t RawLimit(long double value, int dataType, int decimals)
{
    if (dataType == 4)
        return std::bit_cast<std::uint32_t>(static_cast<float>(value));
    // Whole digits the engineer typed stay whole: 12.34 is stored as 1234,
    // although its binary value times 100 lies just below.
    const long double product = value * PowerOfTen(decimals);
    const long double nearest = std::round(product);
    const long double scaled = std::fabs(product - nearest) < 1e-6L ? nearest : std::trunc(product);
    if (IsUnsignedType(dataType)) {
        if (!(scaled > 0.0L))
            return 0;
        return scaled >= 4294967295.0L ? 0xFFFFFFFFu : static_cast<std::uint32_t>(scaled);
    }
    if (!(scaled == scaled))
        return 0;
    const long double clamped = std::clamp(scaled, static_cast<long double>(INT32_MIN),
                                           static_cast<long double>(INT32_MAX));
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(clamped));
}

long double LimitFromRaw(std::uint32_t raw, int dataType, int decimals)
{
    if (dataType == 4)
        return std::bit_cast<float>(raw);
    const long double value = IsUnsignedType(dataType) ? static_cast<long double>(raw)
                                                       : static_cast<long double>(static_cast<std::int32_t>(raw));
    return value / PowerOfTen(decimals);
}

TFramePoint MakeTagField(std::uint16_t tag, int color)
{
    return TFramePoint(tag, "TG", 0, 1, true, {0, 0}, 0, {1, 1}, 9, color);
}

TFramePoint MakeUnitField(std::uint16_t tag, int color)
{
    return TFramePoint(tag, "UN", 1, 0, true, {0, 0}, 0, {1, 1}, 9, color);
}

TFrameLabel MakeLimitsField(const std::string& text, int color)
{
    return TFrameLabel(text, 1, 0, true, {0, 0}, 0, {1, 1}, 9, color);
}

// A framed part's repaint area: the box with its one-pixel frame.
TRect FramedArea(const TTextRect& part)
{
    return part.rect.Inflate(kPixel, kPixel);
}

std::uint16_t ClampFrequency(long long frequency)
{
    return static_cast<std::uint16_t>(std::clamp<long long>(frequency, 1, kMaxFrequency));
}

}  // namespace

// --- TTrendAttr -------------------------------------------------------------

TTrendAttr::TTrendAttr(std::uint16_t newTag, int penColor) : color(static_cast<std::uint8_t>(PaletteIndex(penColor)))
{
    SetTag(newTag);
}

TTrendAttr::TTrendAttr(const TTrendAttr& other)
    : tag(other.tag), color(other.color), lower(other.lower), upper(other.upper)
{
    if (other.limitsField)
        limitsField = std::make_unique<TFrameLabel>(*other.limitsField);
    if (other.tagField)
        tagField = std::make_unique<TFramePoint>(*other.tagField);
    if (other.unitField)
        unitField = std::make_unique<TFramePoint>(*other.unitField);
}

TTrendAttr& TTrendAttr::operator=(const TTrendAttr& other)
{
    if (this != &other) {
        TTrendAttr copy(other);
        *this = std::move(copy);
    }
    return *this;
}

int TTrendAttr::GetDecimals() const
{
    atag tagRecord;
    return ReadAnalogTag(tag, tagRecord) ? tagRecord.GetDecimals() : 0;
}

void TTrendAttr::SetTag(std::uint16_t newTag)
{
    tag = newTag;
    atag tagRecord;
    if (!ReadAnalogTag(tag, tagRecord))
        return;
    long double lo = 0.0L;
    long double hi = 0.0L;
    if (tagRecord.GetInternalRange(lo, hi) && lo < hi)
        SetLimits(lo, hi);
    else
        SetLimits(0.0L, 100.0L);
}

std::string TTrendAttr::GetLimitsText() const
{
    char format[16];
    std::snprintf(format, sizeof format, "%%.%dLf", GetDecimals());
    // Room for any u8 of decimals after the widest long double.
    char low[4960];
    char high[4960];
    std::snprintf(low, sizeof low, format, lower);
    std::snprintf(high, sizeof high, format, upper);
    return std::string(low) + "\\" + high;
}

void TTrendAttr::SetLimits(long double lo, long double hi)
{
    lower = lo;
    upper = hi;
    if (limitsField) {
        limitsField->text = GetLimitsText();
        InvalidatePageRect(FramedArea(*limitsField));
    }
}

void TTrendAttr::ShowTagField(bool on)
{
    if (!on)
        tagField.reset();
    else if (!tagField)
        tagField = std::make_unique<TFramePoint>(MakeTagField(tag, color));
}

void TTrendAttr::ShowLimitsField(bool on)
{
    if (!on)
        limitsField.reset();
    else if (!limitsField)
        limitsField = std::make_unique<TFrameLabel>(MakeLimitsField(GetLimitsText(), color));
}

void TTrendAttr::ShowUnitField(bool on)
{
    if (!on)
        unitField.reset();
    else if (!unitField)
        unitField = std::make_unique<TFramePoint>(MakeUnitField(tag, color));
}

void TTrendAttr::SetColor(int index)
{
    color = static_cast<std::uint8_t>(PaletteIndex(index));
    if (tagField)
        tagField->color = color;
    if (limitsField)
        limitsField->color = color;
    if (unitField)
        unitField->color = color;
}

std::vector<TPoint> TTrendAttr::GetPreviewPoints(const TRect& r, int amplitude, int phase) const
{
    const int W = r.Width();
    const int H = r.Height();
    if (W <= 0)
        return {};
    const int a = static_cast<int>(amplitude * 0.01 * H * 0.5);
    const int low = r.bottom - H / 2 + a;
    const int high = low - 2 * a;
    const int half = W / 2;
    const double slope = a * 4.0 / W;
    const int s = static_cast<int>((((phase % 100) + 100) % 100) * 0.01 * W);
    const auto y = [&](int d) { return static_cast<int>(low - d * slope); };
    if (!IsDigital()) {
        if (s < half)
            return {{r.right, y(s)}, {r.right - s, low}, {r.right - s - half, high}, {r.left, y(s)}};
        const int t = W - s;
        return {{r.left, y(t)}, {r.left + t, low}, {r.left + t + half, high}, {r.right, y(t)}};
    }
    if (s < half)
        return {{r.right, high},          {r.right - s, high},       {r.right - s, low},
                {r.right - s - half, low}, {r.right - s - half, high}, {r.left, high}};
    return {{r.right, low},      {r.right - (s - half), low}, {r.right - (s - half), high},
            {r.right - s, high}, {r.right - s, low},          {r.left, low}};
}

void TTrendAttr::DrawPreview(TDC& dc, const TRect& r, int amplitude, int phase) const
{
    const std::vector<TPoint> points = GetPreviewPoints(r, amplitude, phase);
    if (points.empty())
        return;
    dc.SaveDC();
    dc.SelectObject(TPen(PaletteColor(IsColorPanel() ? color : static_cast<int>(kBlack)), kPixel));
    dc.Polyline(points.data(), static_cast<int>(points.size()));
    dc.RestoreDC();
}

bool TTrendAttr::Write(RecordWriter& out, const TRect& area, std::uint16_t frequency, int trendFrameColor) const
{
    std::uint8_t freq[2];
    PutLe16(freq, frequency);
    const bool colour = IsColorPanel();
    const std::uint8_t colours[2] = {static_cast<std::uint8_t>(colour ? (PaletteIndex(trendFrameColor) | 0x10) : 0x10),
                                     static_cast<std::uint8_t>(colour ? color : 0x11)};
    std::uint8_t place[10];
    PutLe16(place, static_cast<std::uint16_t>(area.left / kPixel));
    PutLe16(place + 2, StoredBottom(area.bottom));
    PutLe16(place + 4, static_cast<std::uint16_t>(area.Width() / kPixel));
    PutLe16(place + 6, static_cast<std::uint16_t>(area.Height() / kPixel));
    PutLe16(place + 8, static_cast<std::uint16_t>((tagField ? 0x01 : 0) | (limitsField ? 0x02 : 0) |
                                                  (unitField ? 0x04 : 0)));
    std::uint8_t limits[8] = {};
    // A missing analog tag counts as a new one: Unsigned Word, no decimals.
    atag tagRecord;
    const bool analog = !IsDigital();
    if (analog) {
        ReadAnalogTag(tag, tagRecord);
        PutLe32(limits, RawLimit(lower, tagRecord.GetDataType(), tagRecord.GetDecimals()));
        PutLe32(limits + 4, RawLimit(upper, tagRecord.GetDataType(), tagRecord.GetDecimals()));
    }

    FieldRecordCursor cursor;
    BeginFieldRecord(cursor, out, kRecordType, 0);
    FieldRecordPutBytes(cursor, 1, freq, sizeof freq);
    FieldRecordPutWords(cursor, 1, &tag, 1);
    FieldRecordPutBytes(cursor, 2, colours, sizeof colours);
    FieldRecordPutBytes(cursor, 3, place, sizeof place);
    if (analog)
        FieldRecordPutBytes(cursor, 4, limits, sizeof limits);
    if (!EndFieldRecord(cursor, out))
        return false;
    if (tagField && !tagField->Write(out))
        return false;
    if (limitsField && !limitsField->Write(out))
        return false;
    return !unitField || unitField->Write(out);
}

bool TTrendAttr::Read(RecordReader& in, TRect& area, std::uint16_t& frequency, int& trendFrameColor)
{
    unsigned flags = 0;
    return ReadPenRecord(in, area, frequency, trendFrameColor, flags) && ReadFields(in, flags);
}

bool TTrendAttr::ReadPenRecord(RecordReader& in, TRect& area, std::uint16_t& frequency, int& trendFrameColor,
                               unsigned& fieldFlags)
{
    std::uint8_t freq[2] = {};
    std::uint16_t storedTag = 0;
    std::uint8_t colours[2] = {};
    std::uint8_t place[10] = {};
    std::uint8_t limits[8] = {};
    if (!ReadTrendFields(in, kRecordType,
                        {{1, freq, sizeof freq}, {2, colours, sizeof colours}, {3, place, sizeof place},
                         {4, limits, sizeof limits}},
                        &storedTag, 1))
        return false;
    frequency = GetLe16(freq);
    if (IsColorPanel()) {
        trendFrameColor = PaletteIndex(colours[0]);
        SetColor(colours[1]);
    }
    const int x = GetLe16(place) * kPixel;
    const int bottom = (GetScreenSize().cy - GetLe16(place + 2) + GetScreenYOrigin()) * kPixel;
    area = TRect(x, bottom - GetLe16(place + 6) * kPixel, x + GetLe16(place + 4) * kPixel, bottom);
    atag tagRecord;
    const bool limitsStored = std::any_of(std::begin(limits), std::end(limits), [](std::uint8_t b) { return b != 0; });
    if (!IsDigital() && limitsStored) {
        ReadAnalogTag(tag, tagRecord);
        const int type = tagRecord.GetDataType();
        const int decimals = tagRecord.GetDecimals();
        lower = LimitFromRaw(GetLe32(limits), type, decimals);
        upper = LimitFromRaw(GetLe32(limits + 4), type, decimals);
    }
    fieldFlags = GetLe16(place + 8);
    return true;
}

bool TTrendAttr::ReadFields(RecordReader& in, unsigned flags)
{
    if (flags & 0x01) {
        ShowTagField(true);
        if (!tagField->Read(in))
            return false;
    }
    if (flags & 0x02) {
        ShowLimitsField(true);
        const bool read = limitsField->Read(in);
        // The field shows the limits, whatever text was stored, even when the
        // record is cut after it.
        limitsField->text = GetLimitsText();
        if (!read)
            return false;
    }
    if (flags & 0x04) {
        ShowUnitField(true);
        if (!unitField->Read(in))
            return false;
    }
    return true;
}

// --- TTrendRecord: life -----------------------------------------------------

TTrendRecord::TTrendRecord()
{
    pens_.reserve(kMaxPens + 1);
}

TTrendRecord::TTrendRecord(const TPoint& a, const TPoint& b) : SizeRect(a, b)
{
    pens_.reserve(kMaxPens + 1);
    AddPen(TTrendAttr(1, 2));
    const int width = Width();
    const int height = Height();
    right = left + std::max(kMinNewWidth, width);
    top = bottom - std::max(kMinNewHeight, height);
    KeepOnScreen();
    trendTop_ = top + 120;
    trendBottom_ = std::min(bottom - 120, trendTop_ + kMaxTrendHeight);
    // The record stores the trend area in pixels: a new recorder has it in
    // whole pixels already, or its first save would store what a load then
    // lays out differently.
    trendLeftOffset_ = Width() / 4 / kPixel * kPixel;
    trendWidth_ = std::min(Width() / 2, kMaxTrendWidth) / kPixel * kPixel;
    LoadDefaults();
    Layout();
}

TTrendRecord::TTrendRecord(const TTrendRecord& other) : SizeRect(other)
{
    Assign(other);
}

void TTrendRecord::Assign(const TTrendRecord& other)
{
    if (this == &other)
        return;
    SetRect(other);
    pens_ = other.pens_;
    currentPen_ = other.currentPen_;
    frequency_ = other.frequency_;
    trendTop_ = other.trendTop_;
    trendBottom_ = other.trendBottom_;
    trendLeftOffset_ = other.trendLeftOffset_;
    trendWidth_ = other.trendWidth_;
    contentHeight_ = other.contentHeight_;
    mainFrameColor_ = other.mainFrameColor_;
    trendFrameColor_ = other.trendFrameColor_;
    for (std::size_t i = 0; i < labels_.size(); ++i)
        labels_[i] = other.labels_[i] ? std::make_unique<TFrameLabel>(*other.labels_[i]) : nullptr;
    xScale_ = other.xScale_ ? std::make_unique<TScale>(*other.xScale_) : nullptr;
    yScale_ = other.yScale_ ? std::make_unique<TScale>(*other.yScale_) : nullptr;
}

std::unique_ptr<SizeRect> TTrendRecord::Clone() const
{
    return std::make_unique<TTrendRecord>(*this);
}

std::unique_ptr<SizeRect> TTrendRecord::Duplicate() const
{
    std::unique_ptr<SizeRect> copy = SizeRect::Duplicate();
    if (auto* recorder = dynamic_cast<TTrendRecord*>(copy.get())) {
        recorder->KeepOnScreen();
        recorder->Layout();
    }
    return copy;
}

std::string TTrendRecord::GetTypeName() const
{
    return "tltrndr";
}

bool TTrendRecord::IsAllowedOnPanel() const
{
    return carried_record::PanelShowsBitmaps();
}

void TTrendRecord::Edit(TWindow* parent)
{
    OpenElementSheet(kSheetKind, *this, parent);
}

void TTrendRecord::SetFrequency(int frequency)
{
    frequency_ = ClampFrequency(frequency);
}

TRect TTrendRecord::GetTrendArea() const
{
    return {left + trendLeftOffset_, trendTop_, left + trendLeftOffset_ + trendWidth_, trendBottom_};
}

void TTrendRecord::RepaintArea(const TRect& area) const
{
    InvalidatePageRect(area);
}

// --- Pens -------------------------------------------------------------------

bool TTrendRecord::AddPen(TTrendAttr pen)
{
    // A tag of 0 ends the stored tag list: such a pen could not be stored.
    if (pens_.size() >= kMaxPens || pen.tag == 0)
        return false;
    if (std::find(pens_.begin(), pens_.end(), pen) != pens_.end())
        return true;
    int colour = 2;
    while (std::any_of(pens_.begin(), pens_.end(), [&](const TTrendAttr& p) { return p.color == colour; }))
        ++colour;
    pen.SetColor(colour);
    pens_.push_back(std::move(pen));
    currentPen_ = static_cast<int>(pens_.size()) - 1;
    RepaintArea(GetTrendArea());
    return true;
}

TTrendAttr* TTrendRecord::GetCurrentPen()
{
    if (currentPen_ < 0 || currentPen_ >= static_cast<int>(pens_.size()))
        return nullptr;
    return &pens_[static_cast<std::size_t>(currentPen_)];
}

const TTrendAttr* TTrendRecord::GetCurrentPen() const
{
    return const_cast<TTrendRecord*>(this)->GetCurrentPen();
}

bool TTrendRecord::SelectPen(int index)
{
    if (index < 0 || index >= static_cast<int>(pens_.size()))
        return false;
    currentPen_ = index;
    return true;
}

void TTrendRecord::RemoveCurrentPen()
{
    const TTrendAttr* pen = GetCurrentPen();
    if (!pen)
        return;
    const std::uint16_t tag = pen->tag;
    std::erase_if(pens_, [tag](const TTrendAttr& p) { return p.tag == tag; });
    currentPen_ = pens_.empty() ? -1 : 0;
    Layout();
}

bool TTrendRecord::GetCurrentPenLimits(long double& lower, long double& upper) const
{
    const TTrendAttr* pen = GetCurrentPen();
    if (!pen)
        return false;
    lower = pen->lower;
    upper = pen->upper;
    return true;
}

void TTrendRecord::SetCurrentPenLimits(long double lower, long double upper)
{
    if (TTrendAttr* pen = GetCurrentPen())
        pen->SetLimits(lower, upper);
}

void TTrendRecord::ShowPenField(int field, bool on)
{
    TTrendAttr* pen = GetCurrentPen();
    if (!pen)
        return;
    switch (field) {
    case 0: pen->ShowTagField(on); break;
    case 1: pen->ShowLimitsField(on); break;
    case 2: pen->ShowUnitField(on); break;
    default: return;
    }
    Layout();
}

bool TTrendRecord::HasPenField(int field) const
{
    const TTrendAttr* pen = GetCurrentPen();
    if (!pen)
        return false;
    switch (field) {
    case 0: return pen->tagField != nullptr;
    case 1: return pen->limitsField != nullptr;
    case 2: return pen->unitField != nullptr;
    default: return false;
    }
}

void TTrendRecord::NoteUses(const UseNote& note) const
{
    SizeRect::NoteUses(note);
    for (const TTrendAttr& pen : pens_)
        NoteTagReference(note, pen.tag);
}

std::uint32_t TTrendRecord::GetEditTag() const
{
    return pens_.empty() ? 0 : pens_.front().tag;
}

void TTrendRecord::SetEditTag(std::uint32_t tag)
{
    const auto newTag = static_cast<std::uint16_t>(tag);
    // No tag chosen (an empty tag list) leaves the pens: a pen of tag 0 would
    // end the stored tag list and take the pens' records with it.
    if (newTag == 0)
        return;
    if (pens_.empty()) {
        AddPen(TTrendAttr(newTag, 2));
        return;
    }
    // The limits stay; the fields show the new tag.
    TTrendAttr& pen = pens_.front();
    pen.tag = newTag;
    if (pen.tagField)
        pen.tagField->tag = newTag;
    if (pen.unitField)
        pen.unitField->tag = newTag;
    if (pen.limitsField)
        pen.limitsField->text = pen.GetLimitsText();
}

// --- Scales and labels ------------------------------------------------------

void TTrendRecord::ShowXScale(bool on)
{
    if (on == (xScale_ != nullptr))
        return;
    xScale_ = on ? std::make_unique<TScale>(1, 10, 2, 6, 0) : nullptr;
    Layout();
}

void TTrendRecord::ShowYScale(bool on)
{
    if (on == (yScale_ != nullptr))
        return;
    yScale_ = on ? std::make_unique<TScale>(0, 10, 2, 6, 0) : nullptr;
    Layout();
}

TFrameLabel TTrendRecord::MakeLabel(int index, const std::string& text) const
{
    switch (index) {
    case 0: return TFrameLabel(text, 0, 1, true, {0, 0}, 0, {1, 1}, 9, 4);
    case 1: return TFrameLabel(text, 1, 0, true, {0, 0}, 0, {1, 1}, 9, 4);
    default: return TFrameLabel(text, 1, 2, false, {0, 0}, 0, {1, 1}, 9, 4);
    }
}

std::string TTrendRecord::GetLabelText(int index) const
{
    const TFrameLabel* label = GetLabel(index);
    return label ? label->text : std::string();
}

void TTrendRecord::SetLabelText(int index, const std::string& text)
{
    auto& label = labels_[static_cast<std::size_t>(((index % 3) + 3) % 3)];
    if (text.empty()) {
        if (!label)
            return;
        RepaintArea(GetRepaintRect());
        label.reset();
        Layout();
        return;
    }
    if (!label) {
        label = std::make_unique<TFrameLabel>(MakeLabel(((index % 3) + 3) % 3, text));
        Layout();
        return;
    }
    if (label->text != text) {
        label->text = text;
        RepaintArea(FramedArea(*label));
    }
}

TTextRect* TTrendRecord::TextItem(int item)
{
    if (item >= 0 && item < 3)
        return labels_[static_cast<std::size_t>(item)].get();
    TTrendAttr* pen = GetCurrentPen();
    if (!pen)
        return nullptr;
    switch (item) {
    case 3: return pen->tagField.get();
    case 4: return pen->limitsField.get();
    case 5: return pen->unitField.get();
    default: return nullptr;
    }
}

const TTextRect* TTrendRecord::TextItem(int item) const
{
    return const_cast<TTrendRecord*>(this)->TextItem(item);
}

TSize TTrendRecord::GetTextSize(int item) const
{
    const TTextRect* part = TextItem(item);
    return part ? part->GetTextSize() : TSize(1, 1);
}

void TTrendRecord::SetTextSize(int item, int x, int y)
{
    TTextRect* part = TextItem(item);
    if (!part || part->GetTextSize() == TSize(x, y))
        return;
    const bool sameHeight = part->sizeY == y;
    const TRect before = FramedArea(*part);
    part->SetTextSize(x, y);
    if (sameHeight)
        RepaintArea(before | FramedArea(*part));
    else
        Layout();
}

void TTrendRecord::ChangeTextSize(int item, bool xAxis, bool grow)
{
    const TSize size = GetTextSize(item);
    int value = xAxis ? size.cx : size.cy;
    if (grow && value <= 5)
        ++value;
    else if (!grow && value >= 2)
        --value;
    SetTextSize(item, xAxis ? value : size.cx, xAxis ? size.cy : value);
}

// --- Colours ----------------------------------------------------------------

bool TTrendRecord::GetColor(int item, int& color) const
{
    const TTrendAttr* pen = GetCurrentPen();
    const auto label = [this](int index) { return labels_[static_cast<std::size_t>(index)].get(); };
    switch (item) {
    case kMainFrameColor: color = mainFrameColor_; return true;
    case kTrendFrameColor: color = trendFrameColor_; return true;
    case kXScaleColor:
        if (!xScale_)
            return false;
        color = xScale_->color;
        return true;
    case kYScaleColor:
        if (!yScale_)
            return false;
        color = yScale_->color;
        return true;
    case kPenColor:
        if (!pen)
            return false;
        color = pen->color;
        return true;
    case kPenTagFrameColor:
        if (!pen || !pen->tagField)
            return false;
        color = pen->tagField->frame.color;
        return true;
    case kPenLimitsFrameColor:
        if (!pen || !pen->limitsField)
            return false;
        color = pen->limitsField->frame.color;
        return true;
    case kPenUnitFrameColor:
        if (!pen || !pen->unitField)
            return false;
        color = pen->unitField->frame.color;
        return true;
    case kTitleTextColor:
    case kXLabelTextColor:
    case kYLabelTextColor:
        if (!label((item - kTitleTextColor) / 2))
            return false;
        color = label((item - kTitleTextColor) / 2)->color;
        return true;
    case kTitleFrameColor:
    case kXLabelFrameColor:
    case kYLabelFrameColor:
        if (!label((item - kTitleFrameColor) / 2))
            return false;
        color = label((item - kTitleFrameColor) / 2)->frame.color;
        return true;
    default: return false;
    }
}

void TTrendRecord::SetColor(int item, int color)
{
    const auto c = static_cast<std::uint8_t>(PaletteIndex(color));
    TTrendAttr* pen = GetCurrentPen();
    const auto scaleArea = [](const TScale& scale) {
        TRect r = scale.GetRect();
        r.right += kPixel;
        r.bottom += kPixel;
        return r;
    };
    switch (item) {
    case kMainFrameColor:
        mainFrameColor_ = c;
        RepaintArea(GetRepaintRect());
        break;
    case kTrendFrameColor:
        trendFrameColor_ = c;
        RepaintArea(GetTrendArea());
        break;
    case kXScaleColor:
    case kYScaleColor:
        if (TScale* scale = item == kXScaleColor ? xScale_.get() : yScale_.get()) {
            scale->color = c;
            RepaintArea(scaleArea(*scale));
        }
        break;
    case kPenColor:
        if (pen) {
            pen->SetColor(c);
            RepaintArea(GetTrendArea());
        }
        break;
    case kPenTagFrameColor:
    case kPenLimitsFrameColor:
    case kPenUnitFrameColor:
        if (TTextRect* part = TextItem(item - kPenTagFrameColor + 3)) {
            if (item == kPenLimitsFrameColor)
                pen->limitsField->frame.color = c;
            else
                static_cast<TFramePoint*>(part)->frame.color = c;
            RepaintArea(FramedArea(*part));
        }
        break;
    case kTitleTextColor:
    case kXLabelTextColor:
    case kYLabelTextColor:
    case kTitleFrameColor:
    case kXLabelFrameColor:
    case kYLabelFrameColor:
        if (TFrameLabel* label = labels_[static_cast<std::size_t>((item - kTitleTextColor) / 2)].get()) {
            if ((item - kTitleTextColor) % 2 == 0)
                label->color = c;
            else
                label->frame.color = c;
            RepaintArea(FramedArea(*label));
        }
        break;
    default: break;
    }
}

// --- Geometry ---------------------------------------------------------------

TSize TTrendRecord::GetMinSize() const
{
    long long width = 1LL * trendWidth_ + 240;
    if (yScale_)
        width += yScale_->GetSize().cx + 80;
    if (labels_[2])
        width += labels_[2]->rect.Width() + 80;
    long long height = labels_[0] ? labels_[0]->rect.Height() + 680LL : 600LL;
    if (labels_[1])
        height += labels_[1]->rect.Height() + 80;
    if (xScale_)
        height += xScale_->GetSize().cy + 80;
    height = std::max<long long>(height, contentHeight_);
    return {static_cast<int>(std::min<long long>(width, INT_MAX / 4)),
            static_cast<int>(std::min<long long>(height, INT_MAX / 4))};
}

TRect TTrendRecord::SnapToGrid(int handle, const TSize& offset)
{
    const int oldLeft = left;
    const int oldRight = right;
    SizeRect::SnapToGrid(handle, offset);
    const bool leftHandle = handle == 0 || handle == 3 || handle == 6;
    const bool rightHandle = handle == 2 || handle == 5 || handle == 8;
    if (leftHandle) {
        trendLeftOffset_ -= left - oldLeft;
    } else if (rightHandle && right - (left + trendLeftOffset_ + trendWidth_) < 120) {
        trendLeftOffset_ += right - oldRight;
    }
    if (leftHandle || rightHandle)
        trendLeftOffset_ = std::max(trendLeftOffset_, 120);
    Layout();
    return GetRepaintRect();
}

bool TTrendRecord::IsTrendAreaAtMinimum() const
{
    return trendWidth_ < 441;
}

bool TTrendRecord::IsTrendAreaAtMaximum() const
{
    const int scale = yScale_ ? yScale_->GetSize().cx : 0;
    return !(trendWidth_ < Width() - (240 + scale) - 40 && trendWidth_ < kMaxTrendWidth);
}

void TTrendRecord::ResizeTrendArea(int delta)
{
    if (delta < 0) {
        if (IsTrendAreaAtMinimum())
            return;
        if (trendWidth_ + delta < kMinTrendWidth)
            delta = kMinTrendWidth - trendWidth_;
        trendLeftOffset_ += -delta / 2;
        trendWidth_ += delta;
        Layout();
    } else if (delta > 0) {
        if (IsTrendAreaAtMaximum())
            return;
        const int m = trendLeftOffset_ - 120;
        if (m > 0)
            trendLeftOffset_ -= std::min(delta / 2, m);
        const int f = Width() - trendLeftOffset_ - trendWidth_ - 120 - (yScale_ ? yScale_->GetSize().cx : 0);
        if (f > 0)
            trendWidth_ += std::min(delta, f);
        trendWidth_ = std::min(trendWidth_, kMaxTrendWidth);
        Layout();
    }
}

TRect TTrendRecord::EnsureMinSize()
{
    const TSize minimum = GetMinSize();
    bool grew = false;
    if (Width() < minimum.cx) {
        right = left + minimum.cx;
        grew = true;
    }
    if (Height() < minimum.cy) {
        top = bottom - minimum.cy;
        grew = true;
    }
    if (!grew)
        return {};
    KeepOnScreen();
    Layout();
    return GetRepaintRect();
}

void TTrendRecord::ComputeLayout()
{
    // A trend area a damaged record gave is brought back to what the dialog
    // could have made.
    trendWidth_ = std::clamp(trendWidth_, kSmallestTrendWidth, kMaxTrendWidth);
    trendLeftOffset_ = std::clamp(trendLeftOffset_, 0, std::max(Width(), 0));
    const int L = left;
    const int T = top;
    int R = right;
    int B = bottom;
    int y = T + 120;
    int yb = B - 120;
    trendTop_ = T + 120;
    trendBottom_ = B - 120;

    TFrameLabel* title = labels_[0].get();
    TFrameLabel* xLabel = labels_[1].get();
    TFrameLabel* yLabel = labels_[2].get();
    if (title) {
        title->SetPosition({L + 120, T + 120}, R - L - 240);
        y = title->rect.bottom + 80;
        trendTop_ = y;
    }
    if (xLabel) {
        xLabel->SetPositionFromBottom({L + trendLeftOffset_, yb}, trendWidth_);
        yb = xLabel->rect.top - 80;
        trendBottom_ = yb;
    }
    if (xScale_) {
        xScale_->step = std::max(xScale_->divisions, 1) > 0 ? (trendWidth_ / kPixel) / std::max(xScale_->divisions, 1)
                                                           : 0;
        yb -= xScale_->GetSize().cy;
        trendBottom_ = yb;
        xScale_->x = L + trendLeftOffset_;
        xScale_->y = trendBottom_;
        trendWidth_ = xScale_->GetSize().cx;
        if (xLabel) {
            xLabel->rect.left = xScale_->x;
            xLabel->rect.right = xScale_->x + trendWidth_;
        }
    }
    if (trendBottom_ - trendTop_ > kMaxTrendHeight) {
        const int cut = trendBottom_ - (trendTop_ + kMaxTrendHeight);
        trendBottom_ = trendTop_ + kMaxTrendHeight;
        if (xScale_)
            xScale_->y = trendBottom_;
        if (xLabel)
            xLabel->rect = xLabel->rect.Offset(0, -cut);
    }
    int xr = L + trendLeftOffset_ + trendWidth_ + 80;
    if (yScale_) {
        yScale_->step = ((trendBottom_ - trendTop_) / kPixel) / std::max(yScale_->divisions, 1);
        if (yScale_->step < 0)
            yScale_->step = 0;
        trendBottom_ = trendTop_ + yScale_->GetSize().cy;
        yScale_->x = L + trendLeftOffset_ + trendWidth_;
        yScale_->y = trendTop_;
        if (xScale_)
            xScale_->y = trendBottom_;
        xr += yScale_->GetSize().cx;
    }
    y += 20;
    for (TTrendAttr& pen : pens_) {
        if (!pen.tagField)
            continue;
        pen.tagField->SetPosition({L + 120, y}, trendLeftOffset_ - 200);
        y = pen.tagField->rect.bottom + 80;
    }
    B = std::max(B, y);
    contentHeight_ = y - T;
    if (yLabel) {
        yLabel->SetPosition({xr, trendTop_ + 20}, trendBottom_ - trendTop_);
        xr = yLabel->rect.right + 120;
        if (xr > R - 120) {
            R = yLabel->rect.right + 240;
            if (title)
                title->rect.right = R - 120;
        }
    }
    y = trendTop_ + 20;
    for (TTrendAttr& pen : pens_) {
        for (TTextRect* field : {static_cast<TTextRect*>(pen.limitsField.get()),
                                 static_cast<TTextRect*>(pen.unitField.get())}) {
            if (!field)
                continue;
            field->SetPosition({xr, y}, std::max(1, R - 120 - xr));
            y = field->rect.bottom + 80;
        }
    }
    B = std::max(B, y);
    contentHeight_ = std::max(contentHeight_, y - T);
    right = R;
    bottom = B;
}

TRect TTrendRecord::KeepOnScreen()
{
    const TRect before = GetRect();
    const TRect repaint = SizeRect::KeepOnScreen();
    if (GetRect() != before)
        ComputeLayout();
    return repaint;
}

TRect TTrendRecord::MoveBy(const TSize& offset)
{
    const TRect repaint = SizeRect::MoveBy(offset);
    ComputeLayout();
    return repaint;
}

void TTrendRecord::Layout()
{
    // Fields that made the element taller give the trend area the new height
    // too, so a recorder laid out again (as when it is read back) stays as
    // it is.
    const int before = bottom;
    ComputeLayout();
    if (bottom != before)
        ComputeLayout();
    const int height = trendBottom_ - trendTop_;
    if (height < kMinTrendHeight) {
        bottom += kMinTrendHeight - height;
        ComputeLayout();
    }
    if (labels_[0])
        labels_[0]->rect.left = left + 120;
    KeepOnScreen();
    RepaintArea(GetRepaintRect());
}

// --- Drawing and animation --------------------------------------------------

void TTrendRecord::Draw(TDC& dc)
{
    const TRect area = GetTrendArea();
    // The trend frame paints its own area.
    TClrFrame(0, true, 2, mainFrameColor_).Draw(dc, *this, &area);
    TClrFrame(0, true, 1, trendFrameColor_).Draw(dc, area);
    for (const auto& label : labels_) {
        if (label)
            label->Draw(dc);
    }
    const TRect curve(area.left + kPixel, area.top, area.right - kPixel, area.bottom);
    for (std::size_t i = 0; i < pens_.size(); ++i) {
        const TTrendAttr& pen = pens_[i];
        const int n = static_cast<int>(i);
        pen.DrawPreview(dc, curve, 90 - 10 * n, GetAnimationStep() + 10 + 20 * n);
        if (pen.limitsField)
            pen.limitsField->Draw(dc);
        if (pen.tagField)
            pen.tagField->Draw(dc);
        if (pen.unitField)
            pen.unitField->Draw(dc);
    }
    if (xScale_)
        xScale_->Draw(dc);
    if (yScale_)
        yScale_->Draw(dc);
}

TRect TTrendRecord::AnimateStep()
{
    const int step = GetAnimationStep() + 5;
    SetAnimationStep(static_cast<std::uint8_t>(step > 99 ? 0 : step));
    return GetTrendArea();
}

TRect TTrendRecord::StopAnimation()
{
    SetAnimationStep(0);
    return GetTrendArea();
}

// --- The record -------------------------------------------------------------

int TTrendRecord::CountedParts() const
{
    int count = 2;
    for (const auto& label : labels_)
        count += label ? 2 : 0;
    return count + (xScale_ ? 1 : 0) + (yScale_ ? 1 : 0);
}

std::uint16_t TTrendRecord::Flags() const
{
    return static_cast<std::uint16_t>((labels_[0] ? 0x01 : 0) | (labels_[1] ? 0x02 : 0) | (labels_[2] ? 0x04 : 0) |
                                      (xScale_ ? 0x08 : 0) | (yScale_ ? 0x10 : 0) | 0x20);
}

bool TTrendRecord::WriteParts(RecordWriter& out) const
{
    TClrFrame(0, true, 2, mainFrameColor_).Write(out, *this);
    const TRect area = GetTrendArea();
    TClrFrame(0, false, 1, trendFrameColor_).Write(out, area);
    for (const TTrendAttr& pen : pens_)
        pen.Write(out, area, frequency_, trendFrameColor_);
    for (const auto& label : labels_) {
        if (label)
            label->Write(out);
    }
    if (xScale_)
        xScale_->Write(out);
    if (yScale_)
        yScale_->Write(out);
    return !out.Failed();
}

bool TTrendRecord::PartsFit() const
{
    std::array<std::uint8_t, kMaxPartBytes> parts{};
    RecordWriter partsOut(parts.data(), parts.size());
    return WriteParts(partsOut);
}

bool TTrendRecord::WriteRecord(RecordWriter& out) const
{
    std::array<std::uint8_t, kMaxPartBytes> parts{};
    RecordWriter partsOut(parts.data(), parts.size());
    if (!WriteParts(partsOut)) {
        out.Fail();
        return false;
    }
    const TSize screen = GetScreenSize();
    std::uint8_t header[16] = {};
    const auto x = static_cast<std::uint16_t>(left / kPixel);
    const auto y = static_cast<std::uint16_t>(screen.cy - bottom / kPixel + GetScreenYOrigin());
    PutLe16(header, static_cast<std::uint16_t>(CountedParts()));
    PutLe16(header + 2, static_cast<std::uint16_t>(pens_.size()));
    PutLe16(header + 4, x);
    PutLe16(header + 6, y);
    PutLe16(header + 8, static_cast<std::uint16_t>(x + Width() / kPixel));
    PutLe16(header + 10, static_cast<std::uint16_t>(y + Height() / kPixel));
    PutLe16(header + 14, Flags());
    std::array<std::uint16_t, kMaxPens> tags{};
    for (std::size_t i = 0; i < pens_.size(); ++i)
        tags[i] = pens_[i].tag;

    FieldRecordCursor cursor;
    BeginFieldRecord(cursor, out, kRecordType, FR_KEEP_ZEROS);
    FieldRecordPutBytes(cursor, 1, header, sizeof header);
    if (!pens_.empty())
        FieldRecordPutWords(cursor, 1, tags.data(), static_cast<std::uint16_t>(pens_.size()));
    FieldRecordPutBytes(cursor, 2, parts.data(), static_cast<std::uint16_t>(partsOut.Written()));
    return EndFieldRecord(cursor, out);
}

bool TTrendRecord::ReadStored(RecordReader& in)
{
    std::uint8_t header[16] = {};
    std::array<std::uint16_t, kMaxPens> tags{};
    std::array<std::uint8_t, kMaxPartBytes> parts{};
    if (!ReadTrendFields(in, kRecordType, {{1, header, sizeof header}, {2, parts.data(), kMaxPartBytes}},
                         tags.data(), kMaxPens))
        return false;

    const TSize screen = GetScreenSize();
    const int x0 = GetLe16(header + 4);
    const int y0 = GetLe16(header + 6);
    const int newLeft = x0 * kPixel;
    const int newBottom = (screen.cy - y0 + GetScreenYOrigin()) * kPixel;
    SetRect(TRect(newLeft, newBottom - (GetLe16(header + 10) - y0) * kPixel,
                  newLeft + (GetLe16(header + 8) - x0) * kPixel, newBottom));
    const unsigned flags = GetLe16(header + 14);

    trendFrameColor_ = 9;
    bool placed = false;

    // Each stored tag up to the first 0 has its pen record in the parts,
    // whether or not it became a pen here (a repeated tag or a fifth).
    std::vector<int> penOf;
    for (std::uint16_t tag : tags) {
        if (tag == 0)
            break;
        const std::size_t before = pens_.size();
        AddPen(TTrendAttr(tag, 2));
        penOf.push_back(pens_.size() > before ? static_cast<int>(before) : -1);
    }

    RecordReader partsIn(parts.data(), parts.size());
    const bool colour = IsColorPanel();
    TClrFrame frame;
    // A cut part ends the reading with what was read.
    [&] {
        if (!frame.Read(partsIn))
            return;
        if (colour)
            mainFrameColor_ = frame.color;
        if ((flags & 0x20) && !TClrFrame().Read(partsIn))
            return;
        for (int index : penOf) {
            TTrendAttr spare;
            TTrendAttr& pen = index >= 0 ? pens_[static_cast<std::size_t>(index)] : spare;
            TRect area;
            std::uint16_t frequency = 1;
            int trendFrame = trendFrameColor_;
            unsigned fieldFlags = 0;
            if (!pen.ReadPenRecord(partsIn, area, frequency, trendFrame, fieldFlags))
                return;
            if (index >= 0) {
                frequency_ = ClampFrequency(frequency);
                trendFrameColor_ = static_cast<std::uint8_t>(trendFrame);
                trendLeftOffset_ = area.left - left;
                trendWidth_ = area.Width();
                trendTop_ = area.top;
                trendBottom_ = area.bottom;
                placed = true;
            }
            // A pen record read counts even when a field after it is cut.
            if (!pen.ReadFields(partsIn, fieldFlags))
                return;
        }
        for (int i = 0; i < 3; ++i) {
            if (!(flags & (1u << i)))
                continue;
            auto label = std::make_unique<TFrameLabel>(MakeLabel(i, ""));
            const bool read = label->Read(partsIn);
            if (!label->text.empty())
                labels_[static_cast<std::size_t>(i)] = std::move(label);
            if (!read)
                return;
        }
        if (flags & 0x08) {
            xScale_ = std::make_unique<TScale>(1, 10, 2, 6, 0);
            if (!xScale_->Read(partsIn))
                return;
        }
        if (flags & 0x10) {
            yScale_ = std::make_unique<TScale>(0, 10, 2, 6, 0);
            if (!yScale_->Read(partsIn))
                return;
        }
    }();
    if (!pens_.empty())
        currentPen_ = 0;
    if (!placed) {
        // What a new element of this rectangle, as the screen holds it, has,
        // in whole pixels as a stored pen record would give them.
        SizeRect::KeepOnScreen();
        trendLeftOffset_ = Width() / 4 / kPixel * kPixel;
        trendWidth_ = std::min(Width() / 2, kMaxTrendWidth) / kPixel * kPixel;
    }
    Layout();
    return true;
}

bool TTrendRecord::ReadRecord(RecordReader& in)
{
    if (!ReadStored(in))
        return false;
    Settle();
    return true;
}

void TTrendRecord::Settle()
{
    // What the record does not hold is made again by the layout (sizes that
    // the screen or the parts change, places in whole pixels): the recorder
    // takes what it reads back as from its own record until that writes what
    // it read, so that a page loaded and saved again stays the same.
    std::vector<std::uint8_t> written(kSettleRoom);
    std::vector<std::uint8_t> rewritten(kSettleRoom);
    for (int round = 0; round < kSettleRounds; ++round) {
        RecordWriter out(written.data(), written.size());
        if (!WriteRecord(out))
            return;
        TTrendRecord again;
        RecordReader in(written.data(), out.Written());
        if (!again.ReadStored(in))
            return;
        RecordWriter second(rewritten.data(), rewritten.size());
        if (!again.WriteRecord(second))
            return;
        if (std::equal(written.begin(), written.begin() + static_cast<long>(out.Written()), rewritten.begin(),
                       rewritten.begin() + static_cast<long>(second.Written())))
            return;
        Assign(again);
    }
}

// --- Report -----------------------------------------------------------------

void TTrendRecord::Describe(int number, ReportLines& lines, int subnumber) const
{
    AddDescriptionLine(*this, number, lines, subnumber, Str(kStrRecorderRecordType));
    const bool colour = IsColorPanel();
    for (const TTrendAttr& pen : pens_) {
        std::string line = FormatText(Str(kStrRecorderPenTag), GetTagName(pen.tag).c_str());
        line += FormatText(Str(kStrRecorderPenFreq), frequency_);
        if (colour)
            line += FormatText(Str(kStrRecorderPenColor), PaletteColorName(pen.color).c_str());
        if (!pen.IsDigital())
            line += FormatText(Str(kStrRecorderPenLimits), pen.GetLimitsText().c_str());
        lines.push_back(line);
    }
    if (colour) {
        lines.push_back(FormatText(Str(kStrRecorderFrameColors), PaletteColorName(mainFrameColor_).c_str(),
                                   PaletteColorName(trendFrameColor_).c_str()));
    }
    for (int i = 0; i < 3; ++i) {
        const TFrameLabel* label = labels_[static_cast<std::size_t>(i)].get();
        if (!label)
            continue;
        const std::string name = Str(kStrRecorderTitle + i);
        if (colour)
            lines.push_back(FormatText(Str(kStrRecorderLabelColorLine), name.c_str(), label->text.c_str(), label->sizeX,
                                       label->sizeY, PaletteColorName(label->color).c_str(),
                                       PaletteColorName(label->frame.color).c_str()));
        else
            lines.push_back(FormatText(Str(kStrRecorderLabelLine), name.c_str(), label->text.c_str(), label->sizeX,
                                       label->sizeY));
    }
    if (colour && xScale_) {
        std::string line = FormatText(Str(kStrRecorderXScaleColor), PaletteColorName(xScale_->color).c_str());
        if (yScale_)
            line += FormatText(Str(kStrRecorderAndYScaleColor), PaletteColorName(yScale_->color).c_str());
        lines.push_back(line);
    } else if (colour && yScale_) {
        lines.push_back(FormatText(Str(kStrRecorderYScaleColor), PaletteColorName(yScale_->color).c_str()));
    }
    lines.emplace_back();
}

// --- Profile defaults -------------------------------------------------------

namespace {

// The profile keys of the three labels: text, text colour, frame colour.
constexpr int kLabelKeys[3][3] = {
    {kStrRecorderTitle, kStrRecorderTitleText, kStrRecorderTitleFrame},
    {kStrRecorderXLabel, kStrRecorderXLabelText, kStrRecorderXLabelFrame},
    {kStrRecorderYLabel, kStrRecorderYLabelText, kStrRecorderYLabelFrame},
};

// A colour key: its default for a value that is no palette colour (and not
// the -1 that the scale keys may hold).
int ProfileColor(int key, int fallback, bool allowNone)
{
    const std::string section = Str(kStrRecorderRecordSection);
    const std::string file = Str(kStrProfileFileName);
    const int value = GetPrivateProfileInt(section.c_str(), Str(key), fallback, file.c_str());
    if ((value >= 0 && value < kPaletteSize) || (allowNone && value == -1))
        return value;
    return fallback;
}

void WriteProfileNumber(int key, int value)
{
    const std::string section = Str(kStrRecorderRecordSection);
    const std::string file = Str(kStrProfileFileName);
    // At least two digits; "no scale" is "-1".
    char text[16];
    std::snprintf(text, sizeof text, value < 0 ? "%d" : "%.2d", value);
    WritePrivateProfileString(section.c_str(), Str(key), text, file.c_str());
}

}  // namespace

void TTrendRecord::LoadDefaults()
{
    const std::string section = Str(kStrRecorderRecordSection);
    const std::string file = Str(kStrProfileFileName);
    for (int i = 0; i < 3; ++i) {
        char text[80] = {};
        GetPrivateProfileString(section.c_str(), Str(kLabelKeys[i][0]), "", text, sizeof text, file.c_str());
        SetLabelText(i, text);
        SetColor(kTitleTextColor + 2 * i, ProfileColor(kLabelKeys[i][1], 4, false));
        SetColor(kTitleFrameColor + 2 * i, ProfileColor(kLabelKeys[i][2], 9, false));
    }
    mainFrameColor_ = static_cast<std::uint8_t>(ProfileColor(kStrRecorderMainFrame, 9, false));
    trendFrameColor_ = static_cast<std::uint8_t>(ProfileColor(kStrRecorderTrendFrame, 9, false));
    const int xScale = ProfileColor(kStrRecorderXScale, -1, true);
    ShowXScale(xScale >= 0);
    SetColor(kXScaleColor, xScale);
    const int yScale = ProfileColor(kStrRecorderYScale, -1, true);
    ShowYScale(yScale >= 0);
    SetColor(kYScaleColor, yScale);
}

void TTrendRecord::SaveDefaults() const
{
    const std::string section = Str(kStrRecorderRecordSection);
    const std::string file = Str(kStrProfileFileName);
    for (int i = 0; i < 3; ++i) {
        const TFrameLabel* label = labels_[static_cast<std::size_t>(i)].get();
        const std::string text = label ? label->text : std::string();
        WritePrivateProfileString(section.c_str(), Str(kLabelKeys[i][0]), text.c_str(), file.c_str());
        if (label && !text.empty()) {
            WriteProfileNumber(kLabelKeys[i][1], label->color);
            WriteProfileNumber(kLabelKeys[i][2], label->frame.color);
        }
    }
    WriteProfileNumber(kStrRecorderMainFrame, mainFrameColor_);
    WriteProfileNumber(kStrRecorderTrendFrame, trendFrameColor_);
    WriteProfileNumber(kStrRecorderXScale, xScale_ ? xScale_->color : -1);
    WriteProfileNumber(kStrRecorderYScale, yScale_ ? yScale_->color : -1);
}

// --- The kind ---------------------------------------------------------------

void RegisterTrendRecordKind()
{
    ElementKind kind;
    kind.name = "trend recorder";
    kind.type = typeid(TTrendRecord);
    kind.recordTypes = {TTrendRecord::kRecordType};
    kind.read = [](const ElementReadContext&) { return std::make_unique<TTrendRecord>(); };
    kind.tools = {{TTrendRecord::kTool, "trndrcrd", ToolPanels::Bitmap,
                   [](const ElementPlacement& p) { return std::make_unique<TTrendRecord>(p.a, p.b); }}};
    kind.typeNames = {"tltrndr"};
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 2;
    kind.tools[0].barPlace = 150;
    // Parts past the record's room refuse the page save by the recorder's
    // number, rather than being cut.
    kind.unstorable = [](const SizeRect& element) {
        const auto* recorder = dynamic_cast<const TTrendRecord*>(&element);
        return recorder && !recorder->PartsFit();
    };
    kind.unstorableRefusal = {kStrRecorderFieldsTooLong, kStrRecorderFieldsTooLongCaption, MB_ICONSTOP};
    RegisterElementKind(std::move(kind));
}
