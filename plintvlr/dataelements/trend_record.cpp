/*
 * Builds, copies and edits trend recorder elements: construction and cloning, the pen list, labels
 * and scales, text sizes, colours, the report lines and the registration of the element kind. The
 * pens live in pens_, and currentPen_ indexes the one the dialog edits. Most pen operations go
 * through GetCurrentPen and do nothing when no pen is selected. Changes that can move other parts
 * call Layout, while changes that keep the geometry only repaint the affected rectangle through
 * RepaintArea. TextItem maps items 0-2 to the labels and 3-5 to the current pen's fields, and the
 * text size and colour methods share that mapping.
 */
#include "plintvlr/dataelements/trend_record.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/carried_record_elem.h"
#include "plintvlr/dataelements/trend_record_parts.h"
#include "plintvlr/dataelements/trend_record_string_ids.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/palette.h"

#include <algorithm>

namespace trend_record_detail {

// The part's rectangle grown by kPixel on every side; it is used as the repaint rectangle of a
// label or pen field, so the edge around its rect is repainted with it.
TRect FramedArea(const TTextRect& part)
{
    return part.rect.Inflate(kPixel, kPixel);
}

std::uint16_t ClampFrequency(long long frequency)
{
    // The clamp is done in long long, so a zero, negative or oversized input is limited to
    // 1..kMaxFrequency before the narrowing cast to 16 bits.
    return static_cast<std::uint16_t>(std::clamp<long long>(frequency, 1, kMaxFrequency));
}

}  // namespace trend_record_detail

using namespace trend_record_detail;

// --- TTrendRecord: life -----------------------------------------------------

TTrendRecord::TTrendRecord()
{
    pens_.reserve(kMaxPens + 1);
}

TTrendRecord::TTrendRecord(const TPoint& a, const TPoint& b) : SizeRect(a, b)
{
    pens_.reserve(kMaxPens + 1);
    // AddPen replaces the colour passed here with the first colour from 2 that no pen uses, which
    // is 2 for this first pen.
    AddPen(TTrendAttr(1, 2));
    const int width = Width();
    const int height = Height();
    // Left and bottom stay where they are; right and top are pushed outward until the element is
    // at least kMinNewWidth by kMinNewHeight.
    right = left + std::max(kMinNewWidth, width);
    top = bottom - std::max(kMinNewHeight, height);
    // KeepOnScreen runs before the trend area is derived, so the trend coordinates come from the
    // final, possibly moved, rectangle.
    KeepOnScreen();
    trendTop_ = top + 120;
    // The trend area starts 120 units inside the top and ends 120 units inside the bottom, but it
    // is no taller than kMaxTrendHeight; for top 0 and bottom 1120 it spans 120 to min(1000, 120 +
    // kMaxTrendHeight).
    trendBottom_ = std::min(bottom - 120, trendTop_ + kMaxTrendHeight);
    // The record stores the trend area in pixels: a new recorder has it in
    // whole pixels already, or its first save would store what a load then
    // lays out differently.
    trendLeftOffset_ = Width() / 4 / kPixel * kPixel;
    // Half the element's width, capped at kMaxTrendWidth and rounded down to a whole number of
    // kPixel, like the offset above.
    trendWidth_ = std::min(Width() / 2, kMaxTrendWidth) / kPixel * kPixel;
    // The profile defaults are loaded before Layout, so the first layout already places the parts
    // the profile asks for.
    LoadDefaults();
    Layout();
}

TTrendRecord::TTrendRecord(const TTrendRecord& other) : SizeRect(other)
{
    // The SizeRect copy covers only the base part; Assign copies the recorder's own members and
    // deep-copies its owned parts.
    Assign(other);
}

void TTrendRecord::Assign(const TTrendRecord& other)
{
    // Guards self-assignment, where the resets below would otherwise destroy the very parts being
    // copied.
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
    // Labels and scales are uniquely owned, so each present part is copied into a new object, and
    // a missing one stays null.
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
    // When the base produces a recorder, the copy is brought back on screen and laid out again for
    // its new position.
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
    // Only the horizontal edges are relative to the element's left edge; trendTop_ and
    // trendBottom_ are stored as absolute coordinates.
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
    // Pens compare by tag, so a pen whose tag is already present is accepted without being added
    // and without changing the selection.
    if (std::find(pens_.begin(), pens_.end(), pen) != pens_.end())
        return true;
    // Chooses the smallest colour from 2 that no pen uses; with pens of colours 2 and 3, the new
    // pen gets 4.
    int colour = 2;
    while (std::any_of(pens_.begin(), pens_.end(), [&](const TTrendAttr& p) { return p.color == colour; }))
        ++colour;
    pen.SetColor(colour);
    pens_.push_back(std::move(pen));
    // The new pen becomes the current one, so the dialog edits it next.
    currentPen_ = static_cast<int>(pens_.size()) - 1;
    RepaintArea(GetTrendArea());
    return true;
}

TTrendAttr* TTrendRecord::GetCurrentPen()
{
    // currentPen_ is -1 when there are no pens, so this returns null in that case and for any
    // stale index.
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
    // Every pen with the current pen's tag is removed. SetEditTag can rename the first pen to a
    // tag another pen already has, so there can be more than one.
    std::erase_if(pens_, [tag](const TTrendAttr& p) { return p.tag == tag; });
    // The selection falls back to the first pen, or to none when the list is empty.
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
    // Field numbers are 0 tag, 1 limits and 2 unit; any other number returns before Layout.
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
    // The edit tag is the first pen's tag, or 0 when there are no pens.
    return pens_.empty() ? 0 : pens_.front().tag;
}

void TTrendRecord::SetEditTag(std::uint32_t tag)
{
    // Only the low 16 bits are kept, because pen tags are 16-bit.
    const auto newTag = static_cast<std::uint16_t>(tag);
    // No tag chosen (an empty tag list) leaves the pens: a pen of tag 0 would
    // end the stored tag list and take the pens' records with it.
    if (newTag == 0)
        return;
    // With no pens, a new pen is added under the tag instead of renaming one.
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
    // Returns when the scale is already in the requested state, so an existing scale keeps its
    // settings and colour.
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
    // The index is reduced modulo 3 to a non-negative slot: -1 gives 2 (Y label) and 4 gives 1 (X
    // label).
    auto& label = labels_[static_cast<std::size_t>(((index % 3) + 3) % 3)];
    if (text.empty()) {
        if (!label)
            return;
        // The whole element is repainted before the label is dropped, because the label's area is
        // unknown once it is gone.
        RepaintArea(GetRepaintRect());
        label.reset();
        Layout();
        return;
    }
    if (!label) {
        // A new label takes the preset of its slot from MakeLabel; Layout then places it and moves
        // the other parts around it.
        label = std::make_unique<TFrameLabel>(MakeLabel(((index % 3) + 3) % 3, text));
        Layout();
        return;
    }
    if (label->text != text) {
        label->text = text;
        // Changing only the text keeps the layout and repaints the label's framed area.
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
    // A missing label or field reports 1 by 1.
    return part ? part->GetTextSize() : TSize(1, 1);
}

void TTrendRecord::SetTextSize(int item, int x, int y)
{
    TTextRect* part = TextItem(item);
    if (!part || part->GetTextSize() == TSize(x, y))
        return;
    // A change of width alone repaints the union of the old and new framed areas, while a changed
    // height goes through Layout.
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
    // Sizes stay within 1..6: growing a size of 6 leaves it at 6, and shrinking a size of 1 leaves
    // it at 1.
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
        // Text colour items map to label slots by (item - kTitleTextColor) / 2: item 8 gives 0
        // (title), 10 gives 1 and 12 gives 2.
        if (!label((item - kTitleTextColor) / 2))
            return false;
        color = label((item - kTitleTextColor) / 2)->color;
        return true;
    case kTitleFrameColor:
    case kXLabelFrameColor:
    case kYLabelFrameColor:
        // Frame colour items 9, 11 and 13 minus kTitleFrameColor likewise give slots 0, 1 and 2.
        if (!label((item - kTitleFrameColor) / 2))
            return false;
        color = label((item - kTitleFrameColor) / 2)->frame.color;
        return true;
    default: return false;
    }
}

void TTrendRecord::SetColor(int item, int color)
{
    // Whatever colour value arrives is converted through PaletteIndex and stored as a byte.
    const auto c = static_cast<std::uint8_t>(PaletteIndex(color));
    TTrendAttr* pen = GetCurrentPen();
    // The scale's rectangle is widened by kPixel at its right and bottom before it is repainted.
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
        // Pen frame items map to text items 3-5: item 5 to the tag field, 6 to the limits field
        // and 7 to the unit field.
        if (TTextRect* part = TextItem(item - kPenTagFrameColor + 3)) {
            // The limits field is a TFrameLabel and the tag and unit fields are TFramePoint, so
            // the frame colour is reached through the matching type.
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
        // Items 8-13 alternate text and frame per label: (item - 8) / 2 picks the label and the
        // parity picks text or frame; for example, 11 gives label 1 and its frame.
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

// --- Report -----------------------------------------------------------------

void TTrendRecord::Describe(int number, ReportLines& lines, int subnumber) const
{
    // The report is a header line, then one line per pen; every pen line repeats the recorder-wide
    // frequency.
    AddDescriptionLine(*this, number, lines, subnumber, Str(kStrRecorderRecordType));
    const bool colour = IsColorPanel();
    for (const TTrendAttr& pen : pens_) {
        std::string line = FormatText(Str(kStrRecorderPenTag), GetTagName(pen.tag).c_str());
        line += FormatText(Str(kStrRecorderPenFreq), frequency_);
        if (colour)
            line += FormatText(Str(kStrRecorderPenColor), PaletteColorName(pen.color).c_str());
        // Limits are reported only for analog pens.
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
        // The label names are consecutive string ids that start at kStrRecorderTitle.
        const std::string name = Str(kStrRecorderTitle + i);
        if (colour)
            lines.push_back(FormatText(Str(kStrRecorderLabelColorLine), name.c_str(), label->text.c_str(), label->sizeX,
                                       label->sizeY, PaletteColorName(label->color).c_str(),
                                       PaletteColorName(label->frame.color).c_str()));
        else
            lines.push_back(FormatText(Str(kStrRecorderLabelLine), name.c_str(), label->text.c_str(), label->sizeX,
                                       label->sizeY));
    }
    // When both scales exist, their colours share one line; otherwise whichever scale exists gets
    // its own line.
    if (colour && xScale_) {
        std::string line = FormatText(Str(kStrRecorderXScaleColor), PaletteColorName(xScale_->color).c_str());
        if (yScale_)
            line += FormatText(Str(kStrRecorderAndYScaleColor), PaletteColorName(yScale_->color).c_str());
        lines.push_back(line);
    } else if (colour && yScale_) {
        lines.push_back(FormatText(Str(kStrRecorderYScaleColor), PaletteColorName(yScale_->color).c_str()));
    }
    // An empty line closes this element's block in the report.
    lines.emplace_back();
}

// --- The kind ---------------------------------------------------------------

void RegisterTrendRecordKind()
{
    ElementKind kind;
    kind.name = "trend recorder";
    kind.type = typeid(TTrendRecord);
    kind.recordTypes = {TTrendRecord::kRecordType};
    // Reading starts from the empty recorder, which the page reader then fills from the record.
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
        // Elements that are not recorders are never refused here.
        return recorder && !recorder->PartsFit();
    };
    // The refusal shows the too-long-fields message with a stop icon.
    kind.unstorableRefusal = {kStrRecorderFieldsTooLong, kStrRecorderFieldsTooLongCaption, MB_ICONSTOP};
    RegisterElementKind(std::move(kind));
}
