/*
 * Implements the bar meter's construction, its copy back from another meter, its binding to an
 * analog tag and the texts derived from that tag, and the editing and report slots. Most own
 * operations record GetRepaintRect first, change a field, call EnsureMinSize or Layout, and pass
 * the old area to Repaint so that both old and new areas are redrawn. AssignTag is shared by the
 * constructors, SetTag and RecalcLayout, and it ends by refreshing the value text, the limit
 * labels and the layout. RegisterMeterElemKind ties the class to record type 17 and the Meter
 * tool, and it refuses to store a meter whose parts do not fit.
 */
#include "plintvlr/dataelements/meter_elem.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/meter_string_ids.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/palette.h"

#include <algorithm>
#include <cctype>

// --- Construction -------------------------------------------------------------

MeterElem::MeterElem()
{
    // A colour panel gets a green fill with yellow and red alarms, and a monochrome one gets a
    // black fill with white alarms. SetColors also refreshes the zone colours.
    SetColors(IsColorPanel() ? kGreen : kBlack, IsColorPanel() ? kYellow : kWhite, IsColorPanel() ? kRed : kWhite);
    Init();
}

MeterElem::MeterElem(const TPoint& a, const TPoint& b) : SizeRect(a, b)
{
    // Order matters here. Init hides every part and binds a tag, LoadDefaults may turn parts on
    // from the profile, and EnsureMinSize comes last so that the placed rectangle grows to hold
    // whichever parts are now on.
    SetColors(IsColorPanel() ? kGreen : kBlack, IsColorPanel() ? kYellow : kWhite, IsColorPanel() ? kRed : kWhite);
    Init();
    LoadDefaults();
    UpdateValueText();
    EnsureMinSize();
}

void MeterElem::Init()
{
    // Every optional part starts hidden until LoadDefaults or a caller turns it on.
    showTagName_ = showValue_ = showUnit_ = showAlarmBar_ = showScale_ = false;
    // The outer frame takes the element's whole rectangle, while the title and bar frames start
    // empty until Layout places them.
    outerFrame_ = FrameRect(GetRect(), true, true);
    titleFrame_ = FrameRect({}, true, false);
    barFrame_ = FrameRect({}, true, true);
    // The bar stays at least one unit wide, even when the font reports a width of zero or less.
    barWidth_ = std::max(GetFontSize(0).cx, 1);
    // AssignTag also lays the meter out, so it must follow the frame setup above.
    AssignTag(1, true);
    // Step 0 is the empty bar.
    SetAnimationStep(0);
}

// Copies the base's rectangle, colours, dynamic attributes and animation step, and then every
// meter field. No layout or repaint follows, so the frames and labels keep the places they had in
// the other meter.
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
    // Each colour is kept as a one-byte palette index.
    fillColor_ = static_cast<std::uint8_t>(PaletteIndex(fill));
    lowerAlarmColor_ = static_cast<std::uint8_t>(PaletteIndex(lowerAlarm));
    upperAlarmColor_ = static_cast<std::uint8_t>(PaletteIndex(upperAlarm));
    // The zone colours derive from these three, so they are refreshed after each change.
    UpdateZoneColors();
}

// --- The tag and the texts ----------------------------------------------------

void MeterElem::AssignTag(std::uint16_t tag, bool takeScaleLimits)
{
    // The tag name label is set even when the tag turns out not to be a readable analog tag.
    tag_ = tag;
    tagLabel_.SetText(GetTagName(tag));
    atag analog;
    // Only an analog tag (kind bits 00) can be read as one.
    const bool exists = tag != 0 && (tag & 0xC000) == 0 && analog.Read(tag);
    // Tag 0, a non-analog tag and an unreadable one all get a fixed 0-100 scale with alarms at 25
    // and 75. The unit text is left as it was.
    if (!exists) {
        decimals_ = 0;
        low_ = 0;
        high_ = 100;
        lowerAlarm_ = 25;
        upperAlarm_ = 75;
        alarmType_ = 'A';
    } else {
        decimals_ = analog.GetDecimals();
        // With takeScaleLimits false, as from RecalcLayout, the user's scale is kept and only the
        // decimals and alarms are refreshed.
        if (takeScaleLimits) {
            long double lower = 0;
            long double upper = 0;
            // A tag without an internal range falls back to a 0-100 scale.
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
        // Without an alarm range, the alarms sit on the scale limits and alarm type 0 marks that
        // there is none.
        if (analog.GetAlarmRange(lower, upper)) {
            lowerAlarm_ = lower;
            upperAlarm_ = upper;
            // The type letter is stored in upper case. The cast through unsigned char keeps
            // toupper defined for bytes above 127.
            alarmType_ = static_cast<char>(std::toupper(static_cast<unsigned char>(analog.GetAlarmType())));
        } else {
            lowerAlarm_ = low_;
            upperAlarm_ = high_;
            alarmType_ = 0;
        }
        unitLabel_.SetText(analog.UnitsString());
    }
    // Layout runs after the texts change, so it places the labels with their new texts.
    UpdateValueText();
    UpdateLimitLabels();
    Layout();
}

int MeterElem::TagDataType() const
{
    atag analog;
    if (tag_ != 0 && (tag_ & 0xC000) == 0 && analog.Read(tag_))
        return analog.GetDataType();
    // This is the same test AssignTag uses, and anything that fails it counts as an unsigned word.
    return kTypeUnsignedWord;
}

// With decimals 2, the value 12.5 becomes "12.50". Negative decimals format as 0 places and
// anything above 255 as 255.
std::string MeterElem::FormatValue(long double value) const
{
    // The decimals come from a tag record, which may be damaged: the text is
    // made as long as it needs to be, never into a fixed buffer.
    return FormatText("%.*Lf", std::clamp(decimals_, 0, 255), value);
}

void MeterElem::UpdateValueText()
{
    // The step runs from 0 to kMaxStep (20), so 0.05 per step spans the whole scale. For example,
    // low 0, high 200 and step 7 give 0.35 × 200 = 70.
    const long double value = low_ + 0.05L * GetAnimationStep() * (high_ - low_);
    valueLabel_.SetText(FormatValue(value));
}

void MeterElem::UpdateLimitLabels()
{
    scale_.GetLowLabel().SetText(FormatValue(low_));
    scale_.GetHighLabel().SetText(FormatValue(high_));
    // The middle label shows the midpoint, so low 10 and high 50 give 30.
    scale_.GetMiddleLabel().SetText(FormatValue((low_ + high_) * 0.5L));
}

// --- Editing slots ------------------------------------------------------------

TRect MeterElem::SnapToGrid(int handle, const TSize& offset)
{
    // The result joins the area before the snap with the area after Layout, so both positions are
    // redrawn.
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
    // Layout moves the inner frames and labels to follow the rectangle the base class adjusted.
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
    // The defaulted copy constructor copies every frame and label as well.
    return std::make_unique<MeterElem>(*this);
}

void MeterElem::Edit(TWindow* parent)
{
    OpenElementSheet(kSheetKind, *this, parent);
}

bool MeterElem::IsAllowedOnPanel() const
{
    // The answer depends on the panel type of the open database.
    return Quellstor(_QSglobals.GetDatabase().GetPanelType()).SupportsMeters();
}

void MeterElem::SetTag(std::uint16_t tag)
{
    // A newly chosen tag brings its own scale limits.
    AssignTag(tag, true);
}

TRect MeterElem::RecalcLayout()
{
    // Re-reads the current tag's decimals, alarms and unit without touching the user's scale.
    AssignTag(tag_, false);
    UpdateValueText();
    return GetRepaintRect();
}

std::string MeterElem::GetTypeName() const
{
    // The same string is registered as the kind's type name below.
    return "tlmeter";
}

// --- Own operations -----------------------------------------------------------

TRect MeterElem::Repaint(const TRect& before)
{
    // Both the old and the new area are invalidated on the page and returned.
    const TRect area = before | GetRepaintRect();
    InvalidatePageRect(area);
    return area;
}

TRect MeterElem::SetTitle(const std::string& text)
{
    // For example, a 40-character text keeps only its first 32 characters.
    const std::string title = text.substr(0, std::min(text.size(), kMaxTitle));
    const bool wasEmpty = titleLabel_.GetText().empty();
    const TRect oldLabel = titleFrame_.GetRect();
    titleLabel_.SetText(title);
    TRect area;
    // Adding or removing the title changes the smallest size, so EnsureMinSize may grow the meter.
    // If nothing grew, the whole repaint rectangle is used instead. A title that only changes text
    // needs just the old and new title frame areas.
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
    // The alarm bar needs room beside the bar, so the meter may grow.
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
    // The title has no flag of its own, because a non-empty text is what makes it shown.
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
        // Hiding the title clears its text. Showing it sets nothing, because the text only comes
        // from SetTitle.
        if (!show)
            titleLabel_.SetText("");
        break;
    case kPartTagName: showTagName_ = show; break;
    case kPartValue:
        showValue_ = show;
        // AnimateStep refreshes the value text only while the value is shown, so it may be stale
        // when the value reappears.
        if (show)
            UpdateValueText();
        break;
    case kPartUnit: showUnit_ = show; break;
    case kPartLimits: scale_.SetShowLabels(show); break;
    // An unknown id changes nothing and returns an empty rectangle.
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
    // The low label's size stands for all of the scale's labels.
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
    // An unknown label number changes nothing and returns an empty rectangle.
    default: return {};
    }
    EnsureMinSize();
    return Repaint(before);
}

bool MeterElem::SetLowerLimit(long double value)
{
    // Written as a negation so that NaN is refused too, and a value equal to high is refused as
    // well. Low therefore stays strictly below high.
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
    // The same strict rule applies from the other side: with low at 10, the value 10 is refused
    // and 10.001 is taken.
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
    // The width is at least one pixel, so zero or a negative width becomes 1.
    barWidth_ = std::max(pixels, 1);
    Layout();
    return Repaint(before);
}

// --- Report -------------------------------------------------------------------

void MeterElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    // Colour lines are only added on a colour panel.
    const bool color = IsColorPanel();
    const auto name = [](int index) { return PaletteColorName(index); };
    AddDescriptionLine(*this, number, lines, subnumber, Str(kStrMeterTypeText));
    // The limits come from the scale's label texts, so they appear with the tag's decimals.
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
    // Shared by the tag name, value and unit fields, and it adds nothing for a field that is
    // hidden.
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
    // The scale line needs both the scale and its labels to be shown.
    if (showScale_ && scale_.GetShowLabels()) {
        const TSize size = scale_.GetLowLabel().GetTextSize();
        lines.push_back(color ? FormatText(Str(kStrMeterScaleColorLine), size.cx, size.cy,
                                           name(scale_.GetLowLabel().GetColor()).c_str(),
                                           name(scale_.GetMiddleLabel().GetColor()).c_str(),
                                           name(scale_.GetHighLabel().GetColor()).c_str())
                              : FormatText(Str(kStrMeterScaleLine), size.cx, size.cy));
    }
    // An empty line closes the meter's entry.
    lines.emplace_back();
}

// --- The kind -----------------------------------------------------------------

void RegisterMeterElemKind()
{
    ElementKind kind;
    kind.name = "meter";
    kind.type = typeid(MeterElem);
    kind.recordTypes = {MeterElem::kRecordType};
    // A read meter starts from the default constructor, while a tool placement uses the two
    // corners and gets the profile's defaults.
    kind.read = [](const ElementReadContext&) { return std::make_unique<MeterElem>(); };
    kind.tools = {{MeterElem::kTool, "meter", ToolPanels::Bitmap,
                   [](const ElementPlacement& p) { return std::make_unique<MeterElem>(p.a, p.b); }}};
    kind.typeNames = {"tlmeter"};
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 2;
    kind.tools[0].barPlace = 160;
    // The dynamic_cast lets other element kinds pass as storable. A meter whose parts overflow the
    // record makes the save show the stop-icon refusal.
    kind.unstorable = [](const SizeRect& element) {
        const auto* meter = dynamic_cast<const MeterElem*>(&element);
        return meter && !meter->PartsFit();
    };
    kind.unstorableRefusal = {kStrMeterTooLong, kStrMeterTooLongCaption, MB_ICONSTOP};
    RegisterElementKind(std::move(kind));
}
