#include "plintvlr/dataelements/meter_elem.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/meter_string_ids.h"
#include "plintvlr/dataelements/sub_record.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/point_elem.h"
#include "platform/base/little_endian.h"
#include "platform/base/profile.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr int kPixel = kUnitsPerPixel;
constexpr int kNoColor = -1;

std::uint16_t StoredY(int pageY)
{
    return static_cast<std::uint16_t>(GetScreenSize().cy - pageY / kPixel + GetScreenYOrigin());
}

int PageYOf(int storedY)
{
    return (GetScreenSize().cy - (storedY - GetScreenYOrigin())) * kPixel;
}

// A profile colour: 0-15, or -1 where the key allows "not shown"; anything
// else is the key's default, so no stored value can reach past the palette.
int ProfileColor(int key, int fallback, bool allowNone)
{
    const int value = GetPrivateProfileInt(Str(kStrMeterSection), Str(key), fallback, Str(kStrProfileFileName));
    if (value >= 0 && value < kPaletteSize)
        return value;
    if (allowNone && value == kNoColor)
        return kNoColor;
    return fallback;
}

void WriteProfileNumber(int key, int value)
{
    const std::string text = FormatText("%d", value);
    WritePrivateProfileString(Str(kStrMeterSection), Str(key), text.c_str(), Str(kStrProfileFileName));
}

// Places a label with its frame round it; `fromTop` puts the label's top-left
// corner at the point, otherwise its bottom-left corner.
void PlaceLabel(LabelRect& label, FrameRect& frame, const TPoint& point, int length, bool fromTop)
{
    if (fromTop)
        label.SetOrigin(point);
    else
        label.SetBottomLeft(point);
    label.SetLength(length);
    const int b = frame.GetBorderWidth();
    frame.SetRect(label.Inflate(b, b));
}

void Fill(TDC& dc, int left, int top, int width, int height, int color)
{
    if (width <= 0 || height <= 0)
        return;
    dc.SelectObject(TBrush(PaletteColor(color)));
    dc.PatBlt(left, top, width, height, PATCOPY);
}

std::uint8_t ColorPair(int high, int low)
{
    return static_cast<std::uint8_t>((PaletteIndex(high) << 4) | PaletteIndex(low));
}

}  // namespace

// --- Construction -------------------------------------------------------------

MeterElem::MeterElem()
{
    SetColors(IsColorPanel() ? kGreen : kBlack, IsColorPanel() ? kYellow : kWhite, IsColorPanel() ? kRed : kWhite);
    Init();
}

MeterElem::MeterElem(const TPoint& a, const TPoint& b) : SizeRect(a, b)
{
    SetColors(IsColorPanel() ? kGreen : kBlack, IsColorPanel() ? kYellow : kWhite, IsColorPanel() ? kRed : kWhite);
    Init();
    LoadDefaults();
    UpdateValueText();
    EnsureMinSize();
}

void MeterElem::Init()
{
    showTagName_ = showValue_ = showUnit_ = showAlarmBar_ = showScale_ = false;
    outerFrame_ = FrameRect(GetRect(), true, true);
    titleFrame_ = FrameRect({}, true, false);
    barFrame_ = FrameRect({}, true, true);
    barWidth_ = std::max(GetFontSize(0).cx, 1);
    AssignTag(1, true);
    SetAnimationStep(0);
}

void MeterElem::AssignFrom(const MeterElem& other)
{
    SetRect(other.GetRect());
    GetColors() = other.GetColors();
    GetDynPosition() = other.GetDynPosition();
    GetDynRotation() = other.GetDynRotation();
    GetDynFill() = other.GetDynFill();
    GetDynBlink() = other.GetDynBlink();
    SetAnimationStep(other.GetAnimationStep());
    tag_ = other.tag_;
    fillColor_ = other.fillColor_;
    lowerAlarmColor_ = other.lowerAlarmColor_;
    upperAlarmColor_ = other.upperAlarmColor_;
    barWidth_ = other.barWidth_;
    lowerAlarm_ = other.lowerAlarm_;
    upperAlarm_ = other.upperAlarm_;
    low_ = other.low_;
    high_ = other.high_;
    decimals_ = other.decimals_;
    alarmType_ = other.alarmType_;
    showTagName_ = other.showTagName_;
    showValue_ = other.showValue_;
    showUnit_ = other.showUnit_;
    showAlarmBar_ = other.showAlarmBar_;
    showScale_ = other.showScale_;
    outerFrame_ = other.outerFrame_;
    barFrame_ = other.barFrame_;
    alarmFrame_ = other.alarmFrame_;
    scale_ = other.scale_;
    titleFrame_ = other.titleFrame_;
    titleLabel_ = other.titleLabel_;
    tagFrame_ = other.tagFrame_;
    tagLabel_ = other.tagLabel_;
    valueLabel_ = other.valueLabel_;
    valueFrame_ = other.valueFrame_;
    unitLabel_ = other.unitLabel_;
    unitFrame_ = other.unitFrame_;
    lowerZone_ = other.lowerZone_;
    upperZone_ = other.upperZone_;
    std::copy(std::begin(other.zoneColors_), std::end(other.zoneColors_), std::begin(zoneColors_));
}

void MeterElem::SetColors(int fill, int lowerAlarm, int upperAlarm)
{
    fillColor_ = static_cast<std::uint8_t>(PaletteIndex(fill));
    lowerAlarmColor_ = static_cast<std::uint8_t>(PaletteIndex(lowerAlarm));
    upperAlarmColor_ = static_cast<std::uint8_t>(PaletteIndex(upperAlarm));
    UpdateZoneColors();
}

// --- The tag and the texts ----------------------------------------------------

void MeterElem::AssignTag(std::uint16_t tag, bool takeScaleLimits)
{
    tag_ = tag;
    tagLabel_.SetText(GetTagName(tag));
    atag analog;
    // Only an analog tag (kind bits 00) can be read as one.
    const bool exists = tag != 0 && (tag & 0xC000) == 0 && analog.Read(tag);
    if (!exists) {
        decimals_ = 0;
        low_ = 0;
        high_ = 100;
        lowerAlarm_ = 25;
        upperAlarm_ = 75;
        alarmType_ = 'A';
    } else {
        decimals_ = analog.GetDecimals();
        if (takeScaleLimits) {
            long double lower = 0;
            long double upper = 0;
            if (analog.GetInternalRange(lower, upper)) {
                low_ = lower;
                high_ = upper;
            } else {
                low_ = 0;
                high_ = 100;
            }
        }
        long double lower = 0;
        long double upper = 0;
        if (analog.GetAlarmRange(lower, upper)) {
            lowerAlarm_ = lower;
            upperAlarm_ = upper;
            alarmType_ = static_cast<char>(std::toupper(static_cast<unsigned char>(analog.GetAlarmType())));
        } else {
            lowerAlarm_ = low_;
            upperAlarm_ = high_;
            alarmType_ = 0;
        }
        unitLabel_.SetText(analog.UnitsString());
    }
    UpdateValueText();
    UpdateLimitLabels();
    Layout();
}

int MeterElem::TagDataType() const
{
    atag analog;
    if (tag_ != 0 && (tag_ & 0xC000) == 0 && analog.Read(tag_))
        return analog.GetDataType();
    return kTypeUnsignedWord;
}

std::string MeterElem::FormatValue(long double value) const
{
    // The decimals come from a tag record, which may be damaged: the text is
    // made as long as it needs to be, never into a fixed buffer.
    return FormatText("%.*Lf", std::clamp(decimals_, 0, 255), value);
}

void MeterElem::UpdateValueText()
{
    const long double value = low_ + 0.05L * GetAnimationStep() * (high_ - low_);
    valueLabel_.SetText(FormatValue(value));
}

void MeterElem::UpdateLimitLabels()
{
    scale_.GetLowLabel().SetText(FormatValue(low_));
    scale_.GetHighLabel().SetText(FormatValue(high_));
    scale_.GetMiddleLabel().SetText(FormatValue((low_ + high_) * 0.5L));
}

// --- Layout -------------------------------------------------------------------

TSize MeterElem::ZoneHeights(long double low, long double high, long double lowerAlarm, long double upperAlarm,
                             int barHeight)
{
    const long double range = high - low;
    if (range == 0 || barHeight <= 0)
        return {0, 0};
    // Clamped while still a real number: a limit far outside the scale would
    // not fit an integer.
    const auto height = [&](long double limit) {
        long double h = (limit - low) / range * barHeight;
        if (!(h > 0))
            return 0;
        if (h > barHeight)
            return barHeight;
        return static_cast<int>(h);
    };
    const int upper = height(upperAlarm);
    const int lower = std::min(height(lowerAlarm), upper);
    return {lower, upper};
}

void MeterElem::UpdateZoneColors()
{
    if (!IsColorPanel()) {
        zoneColors_[0] = kBlack;
        zoneColors_[1] = kWhite;
        zoneColors_[2] = kBlack;
        return;
    }
    const std::uint8_t c0 = fillColor_;
    const std::uint8_t c1 = lowerAlarmColor_;
    const std::uint8_t c2 = upperAlarmColor_;
    std::array<std::uint8_t, 3> zones{};
    switch (alarmType_) {
    case 0: zones = {c0, c0, c0}; break;
    case 'B': zones = {c0, c0, c2}; break;
    case 'C': zones = {c1, c0, c0}; break;
    case 'D': zones = {c0, c1, c2}; break;
    case 'E': zones = {c1, c2, c0}; break;
    default: zones = {c1, c0, c2}; break;
    }
    std::copy(zones.begin(), zones.end(), std::begin(zoneColors_));
}

void MeterElem::TakeColorsFromZones()
{
    if (!IsColorPanel())
        return;
    const std::uint8_t lower = zoneColors_[0];
    const std::uint8_t middle = zoneColors_[1];
    const std::uint8_t upper = zoneColors_[2];
    switch (alarmType_) {
    // Without alarms every zone shows the fill colour; the alarm colours
    // stay as the bar part stored them rather than being lost at each save.
    case 0: fillColor_ = middle; break;
    case 'B':
        fillColor_ = middle;
        upperAlarmColor_ = upper;
        break;
    case 'C':
        lowerAlarmColor_ = lower;
        fillColor_ = middle;
        break;
    case 'D':
        fillColor_ = lower;
        lowerAlarmColor_ = middle;
        upperAlarmColor_ = upper;
        break;
    case 'E':
        lowerAlarmColor_ = lower;
        upperAlarmColor_ = middle;
        fillColor_ = upper;
        break;
    default:
        lowerAlarmColor_ = lower;
        fillColor_ = middle;
        upperAlarmColor_ = upper;
        break;
    }
}

void MeterElem::Layout()
{
    const int m = kMargin;
    const int width = Width();
    int top = this->top;
    int bottom = this->bottom;
    outerFrame_.SetRect(GetRect());
    if (!titleLabel_.GetText().empty()) {
        PlaceLabel(titleLabel_, titleFrame_, {left + m, top + m}, width - 2 * m, true);
        top = titleLabel_.bottom;
    }
    if (showTagName_) {
        PlaceLabel(tagLabel_, tagFrame_, {left + m, top + m}, width - 2 * m, true);
        top = tagLabel_.bottom;
    }
    if (showUnit_) {
        PlaceLabel(unitLabel_, unitFrame_, {left + m, bottom - m}, width - 2 * m, false);
        bottom = unitLabel_.top;
    }
    if (showValue_) {
        PlaceLabel(valueLabel_, valueFrame_, {left + m, bottom - m}, width - 2 * m, false);
        bottom = valueLabel_.top;
    }

    const TRect r(left, top + 60, right - 40, bottom - 80);
    scale_.SetRect(r);
    const TSize ticks = scale_.GetTickExtent();
    const TRect z(left + m, r.top + ticks.cx + kPixel, left + m + 80, r.top + ticks.cx + ticks.cy);
    const int zb = alarmFrame_.GetBorderWidth();
    TRect alarm = z.Inflate(zb, zb);
    if (!IsColorPanel()) {
        alarm.top += kPixel;
        alarm.bottom -= kPixel;
    }
    alarmFrame_.SetRect(alarm);

    const int x = showAlarmBar_ ? alarmFrame_.GetRect().right + 60 : left + m;
    const TRect bar(x, z.top + kPixel, x + barWidth_ * kPixel, z.bottom - kPixel);
    const int bb = barFrame_.GetBorderWidth();
    barFrame_.SetRect(bar.Inflate(bb, bb));

    TRect scaleRect = scale_;
    scaleRect.left = barFrame_.GetRect().right + kPixel;
    scale_.SetRect(scaleRect);

    const int total = (showScale_ ? scale_.GetWidth() : 0) +
                      (showAlarmBar_ ? alarmFrame_.GetRect().Width() + 40 : 0) + barFrame_.GetRect().Width();
    const int d = (width - 160 - total) / 2;
    if (d > 0) {
        barFrame_.SetRect(barFrame_.GetRect().Offset(d, 0));
        if (showAlarmBar_)
            alarmFrame_.SetRect(alarmFrame_.GetRect().Offset(d, 0));
        if (showScale_)
            scale_.SetRect(scale_.Offset(d, 0));
    }

    const TRect area = barFrame_.GetInnerRect();
    const TSize zones = ZoneHeights(low_, high_, lowerAlarm_, upperAlarm_, area.Height());
    lowerZone_ = zones.cx;
    upperZone_ = zones.cy;
    UpdateZoneColors();
}

TSize MeterElem::GetMinSize() const
{
    int width = barFrame_.GetRect().Width() + 240;
    if (showScale_)
        width += scale_.GetMinSize().cx + 40;
    if (showAlarmBar_)
        width += alarmFrame_.GetRect().Width() + 40;
    int height = scale_.GetMinSize().cy + kMargin;
    const auto add = [&](bool shown, const LabelRect& label) {
        if (shown)
            height += label.Height() + kMargin;
    };
    add(!titleLabel_.GetText().empty(), titleLabel_);
    add(showTagName_, tagLabel_);
    add(showValue_, valueLabel_);
    add(showUnit_, unitLabel_);
    return {width, height};
}

TRect MeterElem::EnsureMinSize()
{
    Layout();
    const TSize least = GetMinSize();
    const TRect before = GetRepaintRect();
    TRect grown = GetRect();
    if (grown.Width() < least.cx)
        grown.right = grown.left + least.cx;
    if (grown.Height() < least.cy)
        grown.top = grown.bottom - least.cy;
    if (grown == GetRect())
        return {};
    SetRect(grown);
    SizeRect::KeepOnScreen();
    Layout();
    return before | GetRepaintRect();
}

int MeterElem::GetMaxBarWidth() const
{
    int room = Width() - (showScale_ ? 440 : 240);
    if (showAlarmBar_)
        room -= alarmFrame_.GetRect().Width();
    return std::max(room / kPixel, 1);
}

// --- Editing slots ------------------------------------------------------------

TRect MeterElem::SnapToGrid(int handle, const TSize& offset)
{
    const TRect before = GetRepaintRect();
    SizeRect::SnapToGrid(handle, offset);
    Layout();
    return before | GetRepaintRect();
}

bool MeterElem::CanToggleOrientation() const
{
    return false;
}

TRect MeterElem::KeepOnScreen()
{
    const TRect repaint = SizeRect::KeepOnScreen();
    Layout();
    return repaint;
}

TRect MeterElem::MoveBy(const TSize& offset)
{
    const TRect repaint = SizeRect::MoveBy(offset);
    Layout();
    return repaint;
}

std::unique_ptr<SizeRect> MeterElem::Clone() const
{
    return std::make_unique<MeterElem>(*this);
}

void MeterElem::Edit(TWindow* parent)
{
    OpenElementSheet(kSheetKind, *this, parent);
}

bool MeterElem::IsAllowedOnPanel() const
{
    return Quellstor(_QSglobals.GetDatabase().GetPanelType()).SupportsMeters();
}

void MeterElem::SetTag(std::uint16_t tag)
{
    AssignTag(tag, true);
}

TRect MeterElem::RecalcLayout()
{
    AssignTag(tag_, false);
    UpdateValueText();
    return GetRepaintRect();
}

std::string MeterElem::GetTypeName() const
{
    return "tlmeter";
}

// --- Own operations -----------------------------------------------------------

TRect MeterElem::Repaint(const TRect& before)
{
    const TRect area = before | GetRepaintRect();
    InvalidatePageRect(area);
    return area;
}

TRect MeterElem::SetTitle(const std::string& text)
{
    const std::string title = text.substr(0, std::min(text.size(), kMaxTitle));
    const bool wasEmpty = titleLabel_.GetText().empty();
    const TRect oldLabel = titleFrame_.GetRect();
    titleLabel_.SetText(title);
    TRect area;
    if (wasEmpty || title.empty()) {
        area = EnsureMinSize();
        if (area.IsEmpty())
            area = GetRepaintRect();
    } else {
        Layout();
        area = oldLabel | titleFrame_.GetRect();
    }
    InvalidatePageRect(area);
    return area;
}

TRect MeterElem::ShowAlarmBar(bool show)
{
    const TRect before = GetRepaintRect();
    showAlarmBar_ = show;
    EnsureMinSize();
    return Repaint(before);
}

TRect MeterElem::ShowScale(bool show)
{
    const TRect before = GetRepaintRect();
    showScale_ = show;
    EnsureMinSize();
    return Repaint(before);
}

bool MeterElem::IsPartShown(int id) const
{
    switch (id) {
    case kPartTitle: return !titleLabel_.GetText().empty();
    case kPartTagName: return showTagName_;
    case kPartValue: return showValue_;
    case kPartUnit: return showUnit_;
    case kPartLimits: return scale_.GetShowLabels();
    default: return false;
    }
}

TRect MeterElem::ShowPart(int id, bool show)
{
    const TRect before = GetRepaintRect();
    switch (id) {
    case kPartTitle:
        if (!show)
            titleLabel_.SetText("");
        break;
    case kPartTagName: showTagName_ = show; break;
    case kPartValue:
        showValue_ = show;
        if (show)
            UpdateValueText();
        break;
    case kPartUnit: showUnit_ = show; break;
    case kPartLimits: scale_.SetShowLabels(show); break;
    default: return {};
    }
    EnsureMinSize();
    return Repaint(before);
}

TSize MeterElem::GetLabelSize(int which) const
{
    switch (which) {
    case kTitleLabel: return titleLabel_.GetTextSize();
    case kTagLabel: return tagLabel_.GetTextSize();
    case kValueLabel: return valueLabel_.GetTextSize();
    case kUnitLabel: return unitLabel_.GetTextSize();
    case kScaleLabels: return scale_.GetLowLabel().GetTextSize();
    default: return {0, 0};
    }
}

TRect MeterElem::SetLabelSize(int which, int x, int y)
{
    const TRect before = GetRepaintRect();
    switch (which) {
    case kTitleLabel: titleLabel_.SetTextSize(x, y); break;
    case kTagLabel: tagLabel_.SetTextSize(x, y); break;
    case kValueLabel: valueLabel_.SetTextSize(x, y); break;
    case kUnitLabel: unitLabel_.SetTextSize(x, y); break;
    case kScaleLabels: scale_.SetTextSize(x, y); break;
    default: return {};
    }
    EnsureMinSize();
    return Repaint(before);
}

bool MeterElem::SetLowerLimit(long double value)
{
    if (!(value < high_))
        return false;
    low_ = value;
    UpdateLimitLabels();
    UpdateValueText();
    Layout();
    return true;
}

bool MeterElem::SetUpperLimit(long double value)
{
    if (!(value > low_))
        return false;
    high_ = value;
    UpdateLimitLabels();
    UpdateValueText();
    Layout();
    return true;
}

TRect MeterElem::SetBarWidth(int pixels)
{
    const TRect before = GetRepaintRect();
    barWidth_ = std::max(pixels, 1);
    Layout();
    return Repaint(before);
}

// --- Profile ------------------------------------------------------------------

void MeterElem::SaveDefaults() const
{
    const auto shown = [](bool on, int color) { return on ? color : kNoColor; };
    WriteProfileNumber(kStrMeterKeyFrame, outerFrame_.GetColor());
    WriteProfileNumber(kStrMeterKeyBar, barFrame_.GetColor());
    WriteProfileNumber(kStrMeterKeyFill, fillColor_);
    WritePrivateProfileString(Str(kStrMeterSection), Str(kStrMeterKeyTitle), titleLabel_.GetText().c_str(),
                              Str(kStrProfileFileName));
    WriteProfileNumber(kStrMeterKeyTitleText, titleLabel_.GetColor());
    WriteProfileNumber(kStrMeterKeyTitleFrame, titleFrame_.GetColor());
    WriteProfileNumber(kStrMeterKeyTagText, shown(showTagName_, tagLabel_.GetColor()));
    WriteProfileNumber(kStrMeterKeyTagFrame, tagFrame_.GetColor());
    WriteProfileNumber(kStrMeterKeyValueFrame, shown(showValue_, valueLabel_.GetColor()));
    WriteProfileNumber(kStrMeterKeyUnitText, shown(showUnit_, unitLabel_.GetColor()));
    WriteProfileNumber(kStrMeterKeyUnitFrame, unitFrame_.GetColor());
    WriteProfileNumber(kStrMeterKeyLowerAlarm, shown(showAlarmBar_, lowerAlarmColor_));
    WriteProfileNumber(kStrMeterKeyUpperAlarm, upperAlarmColor_);
    WriteProfileNumber(kStrMeterKeyScale, shown(showScale_, scale_.GetColor()));
    WriteProfileNumber(kStrMeterKeyLowerLimit, shown(scale_.GetShowLabels(), scale_.GetLowLabel().GetColor()));
    WriteProfileNumber(kStrMeterKeyMiddleLabel, scale_.GetMiddleLabel().GetColor());
    WriteProfileNumber(kStrMeterKeyUpperLimit, scale_.GetHighLabel().GetColor());
}

void MeterElem::LoadDefaults()
{
    outerFrame_.SetColor(ProfileColor(kStrMeterKeyFrame, kGray, false));
    barFrame_.SetColor(ProfileColor(kStrMeterKeyBar, kGray, false));
    const int fill = ProfileColor(kStrMeterKeyFill, kNoColor, true);
    if (fill >= 0)
        fillColor_ = static_cast<std::uint8_t>(fill);

    char title[80] = {};
    GetPrivateProfileString(Str(kStrMeterSection), Str(kStrMeterKeyTitle), "", title, sizeof title,
                            Str(kStrProfileFileName));
    if (title[0]) {
        titleLabel_.SetText(std::string(title).substr(0, kMaxTitle));
        titleLabel_.SetColor(ProfileColor(kStrMeterKeyTitleText, kBlue, false));
        titleFrame_.SetColor(ProfileColor(kStrMeterKeyTitleFrame, kGray, false));
    }
    const int tagText = ProfileColor(kStrMeterKeyTagText, kNoColor, true);
    if (tagText >= 0) {
        showTagName_ = true;
        tagLabel_.SetColor(tagText);
        tagFrame_.SetColor(ProfileColor(kStrMeterKeyTagFrame, kGray, false));
    }
    const int value = ProfileColor(kStrMeterKeyValueFrame, kNoColor, true);
    if (value >= 0) {
        showValue_ = true;
        valueLabel_.SetColor(value);
    }
    const int unit = ProfileColor(kStrMeterKeyUnitText, kNoColor, true);
    if (unit >= 0) {
        showUnit_ = true;
        unitLabel_.SetColor(unit);
        unitFrame_.SetColor(ProfileColor(kStrMeterKeyUnitFrame, kGray, false));
    }
    const int lowerAlarm = ProfileColor(kStrMeterKeyLowerAlarm, kNoColor, true);
    if (lowerAlarm >= 0) {
        showAlarmBar_ = true;
        lowerAlarmColor_ = static_cast<std::uint8_t>(lowerAlarm);
        upperAlarmColor_ = static_cast<std::uint8_t>(ProfileColor(kStrMeterKeyUpperAlarm, kGray, false));
    }
    const int scale = ProfileColor(kStrMeterKeyScale, kNoColor, true);
    if (scale >= 0) {
        showScale_ = true;
        scale_.SetColor(scale);
        const int lowLabel = ProfileColor(kStrMeterKeyLowerLimit, kNoColor, true);
        scale_.SetShowLabels(lowLabel >= 0);
        if (lowLabel >= 0) {
            scale_.GetLowLabel().SetColor(lowLabel);
            // A profile written by hand may lack these two: black, as on a new scale.
            scale_.GetMiddleLabel().SetColor(ProfileColor(kStrMeterKeyMiddleLabel, kBlack, false));
            scale_.GetHighLabel().SetColor(ProfileColor(kStrMeterKeyUpperLimit, kBlack, false));
        }
    }
    UpdateZoneColors();
    Layout();
}

// --- Drawing and animation ----------------------------------------------------

int MeterElem::BarColor() const
{
    if (!IsColorPanel())
        return kBlack;
    const TRect area = GetBarArea();
    const int h = (area.Height() / kPixel) * GetAnimationStep();
    if (h < lowerZone_)
        return zoneColors_[0];
    if (h > upperZone_)
        return zoneColors_[2];
    return zoneColors_[1];
}

void MeterElem::Draw(TDC& dc)
{
    outerFrame_.Draw(dc);
    if (!titleLabel_.GetText().empty()) {
        titleFrame_.Draw(dc);
        titleLabel_.Draw(dc);
    }
    if (showTagName_) {
        tagFrame_.Draw(dc);
        tagLabel_.Draw(dc);
    }
    barFrame_.Draw(dc);
    if (showScale_)
        scale_.Draw(dc);

    dc.SaveDC();
    const TRect area = GetBarArea();
    const int h = (area.Height() / kPixel) * GetAnimationStep();
    const int barColor = BarColor();
    Fill(dc, area.left, area.bottom - h, area.Width(), h, barColor);
    if (showAlarmBar_) {
        alarmFrame_.Draw(dc);
        const TRect a = alarmFrame_.GetInnerRect();
        Fill(dc, a.left, a.top, a.Width(), a.Height() - upperZone_, zoneColors_[2]);
        Fill(dc, a.left, a.bottom - upperZone_, a.Width(), upperZone_ - lowerZone_, zoneColors_[1]);
        Fill(dc, a.left, a.bottom - lowerZone_, a.Width(), lowerZone_, zoneColors_[0]);
    }
    dc.RestoreDC();
    if (showValue_) {
        valueFrame_.Draw(dc);
        valueLabel_.SetColor(barColor);
        valueLabel_.Draw(dc);
    }
    if (showUnit_) {
        unitFrame_.Draw(dc);
        unitLabel_.Draw(dc);
    }
}

TRect MeterElem::AnimateStep()
{
    int step = GetAnimationStep() + 1;
    if (step > kMaxStep)
        step = 0;
    SetAnimationStep(static_cast<std::uint8_t>(step));
    const TRect area = GetBarArea();
    const int p = area.Height() / kPixel;
    if (showValue_) {
        UpdateValueText();
        InvalidatePageRect(valueFrame_.GetRect());
    }
    if (step == 0)
        return area;
    return {area.left, area.bottom - step * p, area.right, area.bottom};
}

TRect MeterElem::StopAnimation()
{
    SetAnimationStep(0);
    UpdateValueText();
    if (showValue_)
        InvalidatePageRect(valueFrame_.GetRect());
    return GetBarArea();
}

// --- Report -------------------------------------------------------------------

void MeterElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    const bool color = IsColorPanel();
    const auto name = [](int index) { return PaletteColorName(index); };
    AddDescriptionLine(*this, number, lines, subnumber, Str(kStrMeterTypeText));
    lines.push_back(FormatText(Str(kStrMeterPointLine), GetTagName(tag_).c_str(), barWidth_,
                               scale_.GetLowLabel().GetText().c_str(), scale_.GetHighLabel().GetText().c_str()));
    if (color)
        lines.push_back(FormatText(Str(kStrMeterColorsLine), name(outerFrame_.GetColor()).c_str(),
                                   name(barFrame_.GetColor()).c_str(), name(fillColor_).c_str(),
                                   name(lowerAlarmColor_).c_str(), name(upperAlarmColor_).c_str()));
    if (!titleLabel_.GetText().empty()) {
        const TSize size = titleLabel_.GetTextSize();
        lines.push_back(color ? FormatText(Str(kStrMeterTitleColorLine), titleLabel_.GetText().c_str(), size.cx,
                                           size.cy, name(titleLabel_.GetColor()).c_str(),
                                           name(titleFrame_.GetColor()).c_str())
                              : FormatText(Str(kStrMeterTitleLine), titleLabel_.GetText().c_str(), size.cx, size.cy));
    }
    const auto field = [&](bool shown, const LabelRect& label, const FrameRect& frame, int plain, int colored) {
        if (!shown)
            return;
        const TSize size = label.GetTextSize();
        lines.push_back(color ? FormatText(Str(colored), size.cx, size.cy, name(label.GetColor()).c_str(),
                                           name(frame.GetColor()).c_str())
                              : FormatText(Str(plain), size.cx, size.cy));
    };
    field(showTagName_, tagLabel_, tagFrame_, kStrMeterTagLine, kStrMeterTagColorLine);
    field(showValue_, valueLabel_, valueFrame_, kStrMeterValueLine, kStrMeterValueColorLine);
    field(showUnit_, unitLabel_, unitFrame_, kStrMeterUnitLine, kStrMeterUnitColorLine);
    if (showScale_ && scale_.GetShowLabels()) {
        const TSize size = scale_.GetLowLabel().GetTextSize();
        lines.push_back(color ? FormatText(Str(kStrMeterScaleColorLine), size.cx, size.cy,
                                           name(scale_.GetLowLabel().GetColor()).c_str(),
                                           name(scale_.GetMiddleLabel().GetColor()).c_str(),
                                           name(scale_.GetHighLabel().GetColor()).c_str())
                              : FormatText(Str(kStrMeterScaleLine), size.cx, size.cy));
    }
    lines.emplace_back();
}

// --- Record -------------------------------------------------------------------

std::uint32_t MeterElem::EncodeLimit(long double value, int dataType, int decimals)
{
    if (dataType == kTypeFloat) {
        float f = 0;
        // A damaged record's NaN keeps its sign: the labels show "-nan" or
        // "nan" from it, and a record must read back as it was written.
        if (std::isnan(value))
            f = std::copysign(std::numeric_limits<float>::quiet_NaN(), std::signbit(value) ? -1.0f : 1.0f);
        else
            f = static_cast<float>(std::clamp<long double>(value, -FLT_MAX, FLT_MAX));
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    long double scaled = value;
    for (int i = 0; i < decimals && std::isfinite(scaled); ++i)
        scaled *= 10;
    if (std::isnan(scaled))
        return 0;
    // A limit read back from its stored integer carries the division's
    // rounding (0.29 is a little under it): what lies within that rounding of
    // a whole number is that number, so a stored limit stays the same at every
    // save. Anything further off is truncated toward zero.
    const long double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) <= 1e-9L * std::max<long double>(1, std::fabs(nearest)))
        scaled = nearest;
    else
        scaled = std::trunc(scaled);
    const bool isUnsigned = dataType == kTypeUnsignedWord || dataType == kTypeUnsignedDword;
    if (isUnsigned)
        return static_cast<std::uint32_t>(std::clamp<long double>(scaled, 0, 4294967295.0L));
    const auto s = static_cast<std::int32_t>(std::clamp<long double>(scaled, -2147483648.0L, 2147483647.0L));
    return static_cast<std::uint32_t>(s);
}

long double MeterElem::DecodeLimit(std::uint32_t raw, int dataType, int decimals)
{
    if (dataType == kTypeFloat) {
        float f = 0;
        std::memcpy(&f, &raw, sizeof f);
        return f;
    }
    const bool isUnsigned = dataType == kTypeUnsignedWord || dataType == kTypeUnsignedDword;
    long double value = isUnsigned ? static_cast<long double>(raw) : static_cast<long double>(static_cast<std::int32_t>(raw));
    for (int i = 0; i < decimals; ++i)
        value /= 10;
    return value;
}

bool MeterElem::WriteTagField(RecordWriter& out, const LabelRect& label, const FrameRect& frame,
                              const char* type) const
{
    const long long cell = 1LL * GetFontSize(0).cx * std::max(1, label.GetTextSize().cx) * kPixel;
    const long long chars = cell > 0 ? label.GetTextWidth() / cell : 0;
    const std::string reference =
        FormatText("A%.4d.%s,%.2d,0", static_cast<int>(tag_), type, static_cast<int>(std::min(chars, 255LL)));
    PointElem point(label.GetDrawRect(), reference.c_str(), true);
    point.SetFont(0);
    point.GetColors().SetCount(1);
    point.GetColors().SetColorIndex(0, label.GetColor());
    point.GetColors().SetBackground(frame.GetColor());
    const TSize size = label.GetTextSize();
    point.SetTextSize(size.cx, size.cy);
    return point.WriteRecord(out);
}

bool MeterElem::WriteZone(RecordWriter& out, const TRect& zone, int color) const
{
    const bool colorPanel = IsColorPanel();
    const std::uint8_t head[4] = {
        kShapeNoFillCode, 0x00, static_cast<std::uint8_t>(colorPanel ? (outerFrame_.GetColor() | 0x10) : 0x10),
        static_cast<std::uint8_t>(colorPanel ? PaletteIndex(color) : (color == 0 ? 1 : 0))};
    out.WriteBytes(head, sizeof head);
    const int x0 = zone.left / kPixel;
    const int x1 = zone.right / kPixel;
    const int yBottom = StoredY(zone.bottom) - GetScreenYOrigin();
    const int yTop = StoredY(zone.top) - GetScreenYOrigin();
    const std::array<std::pair<int, int>, 4> corners{{{x0, yBottom}, {x0, yTop}, {x1, yTop}, {x1, yBottom}}};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        PackPoint(corners[i].first, corners[i].second, out);
        out.WriteByte(i + 1 < corners.size() ? kNodeMarker : 0x00);
    }
    return !out.Failed();
}

bool MeterElem::WriteParts(RecordWriter& out, std::uint16_t& count, std::uint16_t& flags) const
{
    const bool colorPanel = IsColorPanel();
    count = 0;
    flags = 0;
    const auto part = [&](bool written) {
        if (written)
            ++count;
    };
    part(outerFrame_.WriteRecord(out));
    part(barFrame_.WriteRecord(out));

    // The bar.
    {
        const std::uint8_t colors[2] = {
            colorPanel ? ColorPair(fillColor_, barFrame_.GetColor()) : std::uint8_t{0x10},
            colorPanel ? ColorPair(upperAlarmColor_, lowerAlarmColor_) : std::uint8_t{0x11}};
        std::uint8_t place[8];
        PackPixelPlace(GetBarArea(), place);
        const int type = TagDataType();
        std::uint8_t limits[8];
        PutLe32(limits, EncodeLimit(low_, type, decimals_));
        PutLe32(limits + 4, EncodeLimit(high_, type, decimals_));
        FieldRecordCursor cursor;
        BeginFieldRecord(cursor, out, kBarRecordType, 0);
        FieldRecordPutBytes(cursor, 1, colors, sizeof colors);
        FieldRecordPutWords(cursor, 1, &tag_, 1);
        FieldRecordPutBytes(cursor, 2, place, sizeof place);
        FieldRecordPutBytes(cursor, 3, limits, sizeof limits);
        part(EndFieldRecord(cursor, out));
    }
    if (!titleLabel_.GetText().empty()) {
        flags |= kFlagTitle;
        part(titleFrame_.WriteRecord(out));
        part(titleLabel_.WriteRecord(out));
    }
    if (showTagName_) {
        flags |= kFlagTagName;
        part(tagFrame_.WriteRecord(out));
        part(WriteTagField(out, tagLabel_, tagFrame_, "TG"));
    }
    if (showValue_) {
        flags |= kFlagValue;
        part(valueFrame_.WriteRecord(out));
        const std::uint8_t four = 4;
        const TSize size = valueLabel_.GetTextSize();
        const std::uint8_t sizeByte = ColorPair(size.cx, size.cy);
        std::uint8_t place[8];
        PackPixelPlace(valueLabel_, place);
        const std::uint8_t colors[2] = {
            colorPanel ? ColorPair(fillColor_, valueFrame_.GetColor()) : std::uint8_t{0x10},
            colorPanel ? ColorPair(upperAlarmColor_, lowerAlarmColor_) : std::uint8_t{0x11}};
        FieldRecordCursor cursor;
        BeginFieldRecord(cursor, out, kValueRecordType, 0);
        FieldRecordPutBytes(cursor, 1, &four, 1);
        FieldRecordPutWords(cursor, 1, &tag_, 1);
        if (size.cx > 1 || size.cy > 1)
            FieldRecordPutBytes(cursor, 2, &sizeByte, 1);
        FieldRecordPutBytes(cursor, 3, place, sizeof place);
        FieldRecordPutBytes(cursor, 5, colors, sizeof colors);
        FieldRecordPutWords(cursor, 5, &tag_, 1);
        part(EndFieldRecord(cursor, out));
    }
    if (showUnit_) {
        flags |= kFlagUnit;
        part(unitFrame_.WriteRecord(out));
        part(WriteTagField(out, unitLabel_, unitFrame_, "UN"));
    }
    if (showScale_) {
        flags |= kFlagScale;
        part(scale_.WriteRecord(out));
        if (scale_.GetShowLabels()) {
            flags |= kFlagLimits;
            part(scale_.GetLowLabel().WriteRecord(out));
            part(scale_.GetHighLabel().WriteRecord(out));
            if (scale_.HasMiddleLabel()) {
                flags |= kFlagMiddle;
                part(scale_.GetMiddleLabel().WriteRecord(out));
            }
        }
    }
    if (showAlarmBar_) {
        flags |= kFlagAlarmBar;
        part(alarmFrame_.WriteRecord(out));
        const TRect a = alarmFrame_.GetInnerRect();
        if (lowerZone_ > 0) {
            flags |= kFlagLowerZone;
            part(WriteZone(out, {a.left, a.bottom - lowerZone_, a.right, a.bottom}, zoneColors_[0]));
        }
        if (lowerZone_ < upperZone_) {
            flags |= kFlagMiddleZone;
            part(WriteZone(out, {a.left, a.bottom - upperZone_, a.right, a.bottom - lowerZone_}, zoneColors_[1]));
        }
        if (upperZone_ < a.Height()) {
            flags |= kFlagUpperZone;
            part(WriteZone(out, {a.left, a.top, a.right, a.bottom - upperZone_}, zoneColors_[2]));
        }
    }
    return !out.Failed();
}

bool MeterElem::PartsFit() const
{
    std::array<std::uint8_t, kMaxPartBytes> room{};
    RecordWriter parts(room.data(), room.size());
    std::uint16_t count = 0;
    std::uint16_t flags = 0;
    return WriteParts(parts, count, flags);
}

bool MeterElem::WriteRecord(RecordWriter& out) const
{
    std::array<std::uint8_t, kMaxPartBytes> room{};
    RecordWriter parts(room.data(), room.size());
    std::uint16_t count = 0;
    std::uint16_t flags = 0;
    // Parts that would need more than the panel reads are refused whole
    // rather than cut.
    if (!WriteParts(parts, count, flags)) {
        out.Fail();
        return false;
    }
    const std::uint16_t header[8] = {count,
                                     1,
                                     static_cast<std::uint16_t>(left / kPixel),
                                     StoredY(bottom),
                                     static_cast<std::uint16_t>(right / kPixel),
                                     StoredY(top),
                                     0,
                                     flags};
    std::uint8_t head[16];
    for (int i = 0; i < 8; ++i)
        PutLe16(head + 2 * i, header[i]);
    FieldRecordCursor cursor;
    BeginFieldRecord(cursor, out, kRecordType, FR_KEEP_ZEROS);
    FieldRecordPutBytes(cursor, 1, head, sizeof head);
    FieldRecordPutWords(cursor, 1, &tag_, 1);
    FieldRecordPutBytes(cursor, 2, parts.Start(), static_cast<std::uint16_t>(parts.Written()));
    return EndFieldRecord(cursor, out);
}

namespace {

// A tag-display part: the label takes its size and, on colour panels, its
// colour from it.
bool ReadTagField(RecordReader& in, LabelRect& label)
{
    PointElem point(TRect(), "A0001.TG", true);
    if (!point.ReadRecord(in))
        return false;
    const TSize size = point.GetTextSize();
    label.SetTextSize(std::max(size.cx, 1), std::max(size.cy, 1));
    if (IsColorPanel())
        label.SetColor(PaletteIndex(point.GetColors().GetColorIndex(0)));
    return true;
}

bool ReadTextLabel(RecordReader& in, LabelRect& label)
{
    LabelRect read = label;
    if (!read.ReadRecord(in))
        return false;
    const TSize size = read.GetTextSize();
    label.SetText(read.GetText());
    label.SetTextSize(std::max(size.cx, 1), std::max(size.cy, 1));
    label.SetColor(PaletteIndex(read.GetColor()));
    return true;
}

bool ReadZone(RecordReader& in, std::uint8_t& color)
{
    std::uint8_t zone[MeterElem::kZoneRecordSize];
    if (in.Remaining() < sizeof zone || in.Position()[0] != kShapeNoFillCode) {
        in.Fail();
        return false;
    }
    in.ReadBytes(zone, sizeof zone);
    color = static_cast<std::uint8_t>(PaletteIndex(zone[3]));
    return true;
}

}  // namespace

bool MeterElem::ReadParts(RecordReader& in, std::uint16_t flags, std::uint8_t barColors[2], std::uint32_t limits[2],
                          std::uint8_t zoneColors[3], bool zonesRead[3])
{
    FrameRect frame;
    if (!frame.ReadRecord(in))
        return false;
    outerFrame_.SetColor(frame.GetColor());
    if (!frame.ReadRecord(in))
        return false;
    barFrame_.SetColor(frame.GetColor());

    std::uint8_t colors[2] = {};
    std::uint16_t tag = 0;
    std::uint8_t place[8] = {};
    std::uint8_t limitBytes[8] = {};
    if (!ReadSubRecord(in, kBarRecordType,
                       {{1, false, colors, 2}, {1, true, &tag, 1}, {2, false, place, 8}, {3, false, limitBytes, 8}}))
        return false;
    barColors[0] = colors[0];
    barColors[1] = colors[1];
    barWidth_ = std::max<int>(GetLe16(place + 4), 1);
    limits[0] = GetLe32(limitBytes);
    limits[1] = GetLe32(limitBytes + 4);

    if (flags & kFlagTitle) {
        if (!frame.ReadRecord(in))
            return false;
        titleFrame_.SetColor(frame.GetColor());
        if (!ReadTextLabel(in, titleLabel_))
            return false;
        titleLabel_.SetText(titleLabel_.GetText().substr(0, std::min(titleLabel_.GetText().size(), kMaxTitle)));
    }
    if (flags & kFlagTagName) {
        if (!frame.ReadRecord(in))
            return false;
        tagFrame_.SetColor(frame.GetColor());
        if (!ReadTagField(in, tagLabel_))
            return false;
        showTagName_ = true;
    }
    if (flags & kFlagValue) {
        if (!frame.ReadRecord(in))
            return false;
        valueFrame_.SetColor(frame.GetColor());
        std::uint8_t four = 0;
        std::uint16_t tagAgain[1] = {};
        std::uint8_t sizeByte = 0;
        std::uint8_t valuePlace[8] = {};
        if (!ReadSubRecord(in, kValueRecordType,
                           {{1, false, &four, 1}, {1, true, tagAgain, 1}, {2, false, &sizeByte, 1},
                            {3, false, valuePlace, 8}}))
            return false;
        int x = sizeByte >> 4;
        int y = sizeByte & 15;
        if (x == 0 || y == 0)
            x = y = 1;
        valueLabel_.SetTextSize(x, y);
        showValue_ = true;
    }
    if (flags & kFlagUnit) {
        if (!frame.ReadRecord(in))
            return false;
        unitFrame_.SetColor(frame.GetColor());
        if (!ReadTagField(in, unitLabel_))
            return false;
        showUnit_ = true;
    }
    if (flags & kFlagScale) {
        if (!scale_.ReadRecord(in))
            return false;
        showScale_ = true;
        scale_.SetShowLabels(false);
        if (flags & kFlagLimits) {
            if (!ReadTextLabel(in, scale_.GetLowLabel()) || !ReadTextLabel(in, scale_.GetHighLabel()))
                return false;
            scale_.SetShowLabels(true);
            // The three labels have one size, the low label's (a record may
            // hold a middle label of another).
            const TSize size = scale_.GetLowLabel().GetTextSize();
            scale_.SetTextSize(size.cx, size.cy);
            const bool middleRead = !(flags & kFlagMiddle) || ReadTextLabel(in, scale_.GetMiddleLabel());
            scale_.SetTextSize(size.cx, size.cy);
            if (!middleRead)
                return false;
        }
    }
    if (flags & kFlagAlarmBar) {
        if (!frame.ReadRecord(in))
            return false;
        alarmFrame_.SetColor(frame.GetColor());
        showAlarmBar_ = true;
        const std::uint16_t zoneFlags[3] = {kFlagLowerZone, kFlagMiddleZone, kFlagUpperZone};
        for (int i = 0; i < 3; ++i) {
            if (!(flags & zoneFlags[i]))
                continue;
            if (!ReadZone(in, zoneColors[i]))
                return false;
            zonesRead[i] = true;
        }
    }
    return true;
}

bool MeterElem::ReadRecord(RecordReader& in)
{
    if (in.Failed())
        return false;
    std::uint8_t head[16] = {};
    std::uint16_t tag = 0;
    std::array<std::uint8_t, kMaxPartBytes> parts{};
    std::size_t partBytes = 0;
    if (!ReadSubRecord(in, kRecordType,
                       {{1, false, head, sizeof head},
                        {1, true, &tag, 1},
                        {2, false, parts.data(), static_cast<std::uint16_t>(parts.size()), &partBytes}}))
        return false;

    std::uint16_t header[8];
    for (int i = 0; i < 8; ++i)
        header[i] = GetLe16(head + 2 * i);
    TRect rect;
    rect.left = header[2] * kPixel;
    rect.bottom = PageYOf(header[3]);
    rect.right = rect.left + (header[4] - header[2]) * kPixel;
    rect.top = rect.bottom - (header[5] - header[3]) * kPixel;
    SetRect(rect.Normalized());

    showTagName_ = showValue_ = showUnit_ = showAlarmBar_ = showScale_ = false;
    titleLabel_.SetText("");
    // The parts are taken as far as they can be read: a flag whose part is
    // missing or cut ends them there, and the layout places what was read.
    std::uint8_t barColors[2] = {};
    std::uint32_t limits[2] = {0, 0};
    std::uint8_t zoneColors[3] = {};
    bool zonesRead[3] = {false, false, false};
    RecordReader partReader(parts.data(), partBytes);
    const bool barRead = [&] {
        FrameRect frame;
        RecordReader probe = partReader;
        return frame.ReadRecord(probe) && frame.ReadRecord(probe) && ReadSubRecord(probe, kBarRecordType, {});
    }();
    ReadParts(partReader, header[7], barColors, limits, zoneColors, zonesRead);

    AssignTag(tag, false);
    if (barRead) {
        if (IsColorPanel()) {
            fillColor_ = barColors[0] >> 4;
            upperAlarmColor_ = barColors[1] >> 4;
            lowerAlarmColor_ = barColors[1] & 15;
        }
        const int type = TagDataType();
        const long double low = DecodeLimit(limits[0], type, decimals_);
        const long double high = DecodeLimit(limits[1], type, decimals_);
        atag analog;
        if (tag != 0 && (tag & 0xC000) == 0 && analog.Read(tag)) {
            low_ = low;
            high_ = high;
            long double lower = 0;
            long double upper = 0;
            if (!analog.GetAlarmRange(lower, upper)) {
                lowerAlarm_ = low_;
                upperAlarm_ = high_;
            }
        }
    }
    // Zones the record lacks keep the colours of its bar part; the ones it
    // holds give the colours back.
    UpdateZoneColors();
    for (int i = 0; i < 3; ++i) {
        if (zonesRead[i])
            zoneColors_[i] = zoneColors[i];
    }
    TakeColorsFromZones();
    UpdateLimitLabels();
    UpdateValueText();
    Layout();
    return true;
}

// --- The kind -----------------------------------------------------------------

void RegisterMeterElemKind()
{
    ElementKind kind;
    kind.name = "meter";
    kind.type = typeid(MeterElem);
    kind.recordTypes = {MeterElem::kRecordType};
    kind.read = [](const ElementReadContext&) { return std::make_unique<MeterElem>(); };
    kind.tools = {{MeterElem::kTool, "meter", ToolPanels::Bitmap,
                   [](const ElementPlacement& p) { return std::make_unique<MeterElem>(p.a, p.b); }}};
    kind.typeNames = {"tlmeter"};
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 2;
    kind.tools[0].barPlace = 160;
    kind.unstorable = [](const SizeRect& element) {
        const auto* meter = dynamic_cast<const MeterElem*>(&element);
        return meter && !meter->PartsFit();
    };
    kind.unstorableRefusal = {kStrMeterTooLong, kStrMeterTooLongCaption, MB_ICONSTOP};
    RegisterElementKind(std::move(kind));
}
