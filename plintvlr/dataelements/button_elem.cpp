#include "plintvlr/dataelements/button_elem.h"

#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/sub_record.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/text_support.h"
#include "platform/base/little_endian.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/memory_dc.h"

#include <algorithm>

namespace {

constexpr int kUnits = kUnitsPerPixel;
// A button is at most this many style pictures wide and high.
constexpr int kMostUnits = 6;
constexpr std::uint16_t kDigitalBit = 0x8000;
constexpr std::uint16_t kTagNumberMask = 0x3FFF;
// Where a style made from a record's pictures puts its labels.
constexpr PanelPoint kMiddlePoint{50, 50};

// Fields of the record.
constexpr int kTouchField = 1;       // bytes: the touch-region record and a zero
constexpr int kTagField = 1;         // words: the operation's main tag
constexpr int kStyleField = 2;       // bytes: size in style units, the four picture slots + 1
constexpr int kLampField = 2;        // words: the lamp tag with bit 15 set
constexpr int kLabelField = 3;       // bytes: label 1's record; 4 label 2's
constexpr int kFontField = 5;        // bytes: the font number when not 0
constexpr int kLabelSizeField = 6;   // bytes: label 1's size in pixels; 7 label 2's
constexpr std::size_t kStyleBytes = 10;
constexpr std::size_t kLabelSizeBytes = 5;
// A label record: x, y, colour, the text and its terminator.
constexpr std::size_t kLabelHead = 5;
constexpr std::size_t kLabelRecord = kLabelHead + ButtonElem::kMaxLabel + 1;
// A label field is read inside this many bytes; its text is cut to kMaxLabel.
constexpr std::uint16_t kLabelFieldLimit = 100;

// The function string of a new button: Toggle of digital tag 1.
constexpr std::uint8_t kNewButtonOperation[] = {0x1C, 0x1D, 'D', '0', '0', '0', '1'};

// The style's picture size in pixels, never below one.
TSize StylePixels(int style)
{
    const TSize size = GetBitmapLibrary().GetStyleSize(style);
    return {std::max(size.cx, 1), std::max(size.cy, 1)};
}

int DefaultLabelColor()
{
    return IsColorPanel() ? kWhite : kBlack;
}

// Monochrome panels store black and white the other way round.
std::uint8_t ExchangeBlackWhite(std::uint8_t colour)
{
    if (colour == kBlack)
        return kWhite;
    if (colour == kWhite)
        return kBlack;
    return colour;
}

int Index(int index)
{
    return index == 1 ? 1 : 0;
}

// The style whose pictures are the library's bitmaps of the four stored
// slots (value - 1), made from them when no style has them; style 0 when
// a slot lies outside the library or holds nothing.
int StyleOfSlots(const std::uint8_t* stored)
{
    TQSBitmaps& library = GetBitmapLibrary();
    int librarySlots[TQSBitmaps::kStyleStates];
    for (int state = 0; state < TQSBitmaps::kStyleStates; ++state) {
        const int slot = GetLe16(stored + 2 * state) - 1;
        if (slot < 0 || slot >= TQSBitmaps::kSlotCount || !library.HasBitmap(slot))
            return 0;
        librarySlots[state] = slot;
    }
    const int found = library.FindStyle(librarySlots);
    if (found >= 0)
        return found;
    std::array<TDib, TQSBitmaps::kStyleStates> dibs;
    for (int state = 0; state < TQSBitmaps::kStyleStates; ++state)
        dibs[static_cast<std::size_t>(state)] = *library.GetDib(librarySlots[state]);
    const int made = library.AddStyle(dibs);
    if (made < 0)
        return 0;
    library.SetStylePoints(made, kMiddlePoint, kMiddlePoint);
    return made;
}

}  // namespace

ButtonElem::ButtonElem()
{
    labelColors_.fill(static_cast<std::uint8_t>(DefaultLabelColor()));
}

ButtonElem::ButtonElem(const TRect& r) : TouchElem(r)
{
    labelColors_.fill(static_cast<std::uint8_t>(DefaultLabelColor()));
    SetFontNumber(GetDefaultFontNumber());
    SetFunctionString(kNewButtonOperation);
    // The record holds the size in whole units of the style, on touch cells
    // as well: the placed button is given the size a load will give it.
    const TSize unit = StylePixels(style_);
    const auto rounded = [](int size, int step) { return (size / kUnits + step / 2) / step; };
    Settle({rounded(Width(), unit.cx), rounded(Height(), unit.cy)});
}

// --- Face --------------------------------------------------------------------

void ButtonElem::SetLampTag(std::uint16_t tag)
{
    const std::uint16_t number = tag & kTagNumberMask;
    lampTag_ = number ? static_cast<std::uint16_t>(kDigitalBit | number) : 0;
}

const std::string& ButtonElem::GetLabel(int index) const
{
    return labels_[static_cast<std::size_t>(Index(index))];
}

void ButtonElem::SetLabel(int index, const std::string& text)
{
    labels_[static_cast<std::size_t>(Index(index))] = text.substr(0, std::min(text.find('\0'), kMaxLabel));
}

int ButtonElem::GetLabelColor(int index) const
{
    return labelColors_[static_cast<std::size_t>(Index(index))];
}

void ButtonElem::SetLabelColor(int index, int colour)
{
    labelColors_[static_cast<std::size_t>(Index(index))] = static_cast<std::uint8_t>(PaletteIndex(colour));
}

bool ButtonElem::ShowsLabel2() const
{
    return !IsRecipe() && GetKeyOperation().GetType() == TFkey::kToggle;
}

int ButtonElem::ShownLabel(int step) const
{
    // Only a Toggle has a second label; every other button shows its first.
    return (previewLabel2_ || ShowsLabel2()) && step % 2 == 1 ? 1 : 0;
}

// --- Sizes -------------------------------------------------------------------

TSize ButtonElem::MaxUnits() const
{
    const TSize screen = GetScreenSize();
    const TSize unit = StylePixels(style_);
    return {std::max(1, std::min(kMostUnits, screen.cx / unit.cx)),
            std::max(1, std::min(kMostUnits, screen.cy / unit.cy))};
}

TSize ButtonElem::UnitsOf(const TRect& r) const
{
    const TSize unit = StylePixels(style_);
    return {std::max(1, r.Width() / kUnits / unit.cx), std::max(1, r.Height() / kUnits / unit.cy)};
}

void ButtonElem::ApplyUnits(TSize units)
{
    const TSize most = MaxUnits();
    const TSize unit = StylePixels(style_);
    units.cx = std::clamp(units.cx, 1, most.cx);
    units.cy = std::clamp(units.cy, 1, most.cy);
    right = left + units.cx * unit.cx * kUnits;
    top = bottom - units.cy * unit.cy * kUnits;
}

void ButtonElem::Settle(TSize units)
{
    // The rows lie between the margins: a button higher than they are would
    // be pressed onto them and no longer be whole units of its style.
    const TSize unit = StylePixels(style_);
    const int rows = GetScreenSize().cy - 2 * GetVerticalMargin() / kUnits;
    units.cy = std::min(units.cy, std::max(1, rows / unit.cy));
    ApplyUnits(units);
    const TSize whole = Size();
    SetRect(KeepRectOnScreen());
    // A style higher than the rows keeps its one unit, up from the lowest row.
    if (Height() < whole.cy)
        top = bottom - whole.cy;
    // Touch rows keep a stored region's bottom on one of their edges: the
    // button goes down to the next edge, or to the one above when the
    // screen has no room below.
    const int row = GetTouchCellSize().cy * kUnits;
    int edge = StoredTouchRect(*this).bottom;
    if (edge != bottom && row > kUnits) {
        if (edge < bottom)
            edge += row;
        if (edge > GetScreenSize().cy * kUnits - GetVerticalMargin())
            edge -= row;
        SetRect(GetRect().Offset(0, edge - bottom));
    }
}

TRect ButtonElem::SnapToGrid(int handle, const TSize& offset)
{
    // A handle moves an edge by whole units, but the bottom edge need not
    // land on a touch row.
    TouchElem::SnapToGrid(handle, offset);
    Settle(UnitsOf(*this));
    return GetRepaintRect();
}

TRect ButtonElem::GetStoredRect() const
{
    TRect stored = TouchElem::GetStoredRect();
    stored.right = stored.left + Width();
    stored.top = stored.bottom - Height();
    return stored;
}

TSize ButtonElem::GetMinSize() const
{
    const TSize unit = StylePixels(style_);
    return {unit.cx * kUnits, unit.cy * kUnits};
}

TSize ButtonElem::GetMaxSize() const
{
    const TSize most = MaxUnits();
    const TSize unit = StylePixels(style_);
    return {most.cx * unit.cx * kUnits, most.cy * unit.cy * kUnits};
}

TSize ButtonElem::GetSizeStep(bool) const
{
    return GetMinSize();
}

TSize ButtonElem::GetMoveStep(bool dragged) const
{
    return TouchElem::GetSizeStep(dragged);
}

bool ButtonElem::CanToggleOrientation() const
{
    return false;
}

bool ButtonElem::IsAllowedOnPanel() const
{
    return TouchElem::IsAllowedOnPanel();
}

TRect ButtonElem::PlaceAt(const TRect& r)
{
    const TRect before = GetRepaintRect();
    SetRect(r.Normalized());
    return before | GetRepaintRect();
}

TRect ButtonElem::SetStyle(int style)
{
    if (style < 0 || style >= TQSBitmaps::kStyleCount)
        style = 0;
    const TRect before = GetRepaintRect();
    const TSize units = UnitsOf(*this);
    style_ = style;
    Settle(units);
    pictures_ = {};
    return before | GetRepaintRect();
}

// --- Labels ------------------------------------------------------------------

ButtonElem::LabelLayout ButtonElem::ComputeLabelLayout(int index) const
{
    const TSize cell = GetFontSize(GetFontNumber());
    const int cw = std::max(cell.cx, 1);
    const int ch = std::max(cell.cy, 1);
    const TRect button = Normalized();
    LabelLayout layout;

    // Wrap the text in the button's width, then take the box it fills.
    int columns = std::max(1, button.Width() / kUnits / cw);
    TMemoryDC memory;
    memory.SelectObject(TFont(GetFontName(GetFontNumber()).c_str(), ch, cw, 0, 0, FW_NORMAL));
    TRect box(0, 0, columns * cw, ch);
    memory.DrawText(GetLabel(index).c_str(), -1, box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    layout.columns = std::max(1, box.Width() / cw);
    // The height is held against the button's height in page units, as the
    // panel's tool has always done.
    layout.lines = std::max(1, std::min(box.Height(), button.Height()) / ch);

    const int width = layout.columns * cw * kUnits;
    const int height = layout.lines * ch * kUnits;
    TRect& r = layout.rect;
    r.left = button.left + std::max(0, (button.Width() - width) / 2);
    r.right = r.left + width;
    const PanelPoint point = GetBitmapLibrary().GetStylePoint(style_, Index(index));
    const int centre = button.top + static_cast<int>(point.y * 0.01 * button.Height());
    r.top = centre - height / 2;
    r.bottom = r.top + height;
    if (r.top < button.top || r.bottom > button.bottom) {
        r.top = (button.top + button.bottom) / 2 - height / 2;
        r.bottom = r.top + height;
    }
    return layout;
}

TRect ButtonElem::LayoutLabel(int index)
{
    const LabelLayout layout = ComputeLabelLayout(index);
    labelColumns_ = layout.columns;
    labelLines_ = layout.lines;
    return layout.rect;
}

// --- Drawing and animation ---------------------------------------------------

void ButtonElem::Draw(TDC& dc)
{
    const TRect r = Normalized();
    dc.SaveDC();
    dc.IntersectClipRect(r);
    const int step = GetAnimationStep() % TQSBitmaps::kStyleStates;
    if (const TDib* face = GetBitmapLibrary().GetStyleStateDib(style_, step))
        dc.StretchDIBits(r, TRect(0, 0, face->Width(), face->Height()), *face, SRCCOPY);
    const int index = ShownLabel(step);
    const std::string& label = GetLabel(index);
    if (!label.empty()) {
        const TRect place = LayoutLabel(index);
        const TColor colour = IsColorPanel() ? PaletteColor(GetLabelColor(index)) : TColor::Black;
        DrawPanelText(dc, place, label, colour, true, labelColumns_, labelLines_, 1, GetFontNumber(),
                      &pictures_[static_cast<std::size_t>(index)]);
    }
    dc.RestoreDC();
}

TRect ButtonElem::AnimateStep()
{
    SetAnimationStep(static_cast<std::uint8_t>((GetAnimationStep() + 1) % TQSBitmaps::kStyleStates));
    return GetRepaintRect();
}

TRect ButtonElem::StopAnimation()
{
    SetAnimationStep(0);
    return GetRepaintRect();
}

// --- The element's other slots ----------------------------------------------------

std::unique_ptr<SizeRect> ButtonElem::Clone() const
{
    return std::make_unique<ButtonElem>(*this);
}

std::string ButtonElem::GetTypeName() const
{
    return "obj_btn";
}

bool ButtonElem::SetFont(int fontNumber)
{
    SetFontNumber(fontNumber);
    return true;
}

void ButtonElem::NoteUses(const UseNote& note) const
{
    TouchElem::NoteUses(note);
    const TQSBitmaps& library = GetBitmapLibrary();
    for (int state = 0; state < TQSBitmaps::kStyleStates; ++state)
        if (const int slot = library.FindStyleSlot(style_, state); slot >= 0)
            note(UseKind::Bitmap, static_cast<std::uint32_t>(slot + 1));
}

std::uint16_t ButtonElem::GetExtraTag() const
{
    return lampTag_;
}

void ButtonElem::Edit(TWindow* parent)
{
    if (HasOldPointKind()) {
        if (!AskConvertOldKind(parent))
            return;
        ConvertOldPointKind();
        if (ActivePageEditor* editor = GetActivePageEditor())
            editor->SetPageModified();
    }
    OpenElementSheet(kSheetKind, *this, parent);
}

void ButtonElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    AddDescriptionLine(*this, number, lines, subnumber, Str(kStrButtonType));
    DescribeOperation(lines);
    const std::string lamp = GetTagName(lampTag_);
    lines.push_back(FormatText(Str(kStrButtonStyleLine), style_, lamp.c_str(),
                               PaletteColorName(GetLabelColor(0)).c_str(), PaletteColorName(GetLabelColor(1)).c_str()));
    lines.push_back(FormatText(Str(kStrButtonLabel1), GetLabel(0).c_str()));
    lines.push_back(FormatText(Str(kStrButtonLabel2), GetLabel(1).c_str()));
    lines.emplace_back();
}

// --- The record ------------------------------------------------------------------

bool ButtonElem::WriteLabel(int index, std::uint8_t* record, std::size_t& length) const
{
    const std::string& text = GetLabel(index);
    if (text.empty())
        return false;
    const TRect place = ComputeLabelLayout(index).rect;
    const int y = GetScreenSize().cy + GetScreenYOrigin() - (place.bottom + 10) / kUnits;
    PutLe16(record, static_cast<std::uint16_t>(place.left / kUnits));
    PutLe16(record + 2, static_cast<std::uint16_t>(y));
    const std::uint8_t colour = static_cast<std::uint8_t>(GetLabelColor(index));
    record[4] = IsColorPanel() ? colour : ExchangeBlackWhite(colour);
    std::copy(text.begin(), text.end(), record + kLabelHead);
    record[kLabelHead + text.size()] = 0;
    length = kLabelHead + text.size() + 1;
    return true;
}

bool ButtonElem::WriteRecord(RecordWriter& out) const
{
    // The touch region goes into a fixed area first: a part that does not
    // fit fails the whole button, so no half-written button reaches a page.
    std::array<std::uint8_t, kMaxTouchRecord> touch;
    RecordWriter region(touch);
    if (!TouchElem::WriteRecord(region) || !region.WriteByte(0) || region.Failed()) {
        out.Fail();
        return false;
    }

    FieldRecordCursor cursor;
    if (!BeginFieldRecord(cursor, out, kRecordType, FR_KEEP_ZEROS))
        return false;
    FieldRecordPutBytes(cursor, kTouchField, touch.data(), static_cast<std::uint16_t>(region.Written()));
    const std::uint16_t tag = GetTag();
    FieldRecordPutWords(cursor, kTagField, &tag, 1);

    std::uint8_t style[kStyleBytes] = {};
    const TSize units = UnitsOf(*this);
    style[0] = static_cast<std::uint8_t>(std::min(units.cx, 255));
    style[1] = static_cast<std::uint8_t>(std::min(units.cy, 255));
    int librarySlots[TQSBitmaps::kStyleStates];
    GetBitmapLibrary().ResolveStyleBitmaps(style_, librarySlots);
    for (int state = 0; state < TQSBitmaps::kStyleStates; ++state)
        PutLe16(style + 2 + 2 * state, static_cast<std::uint16_t>(librarySlots[state] + 1));
    FieldRecordPutBytes(cursor, kStyleField, style, sizeof style);
    const std::uint16_t lamp = kDigitalBit | lampTag_;
    FieldRecordPutWords(cursor, kLampField, &lamp, 1);

    const bool second = ShowsLabel2();
    std::uint8_t labels[2][kLabelRecord];
    std::size_t lengths[2] = {0, 0};
    const bool written[2] = {WriteLabel(0, labels[0], lengths[0]), second && WriteLabel(1, labels[1], lengths[1])};
    for (int i = 0; i < 2; ++i)
        if (written[i])
            FieldRecordPutBytes(cursor, kLabelField + i, labels[i], static_cast<std::uint16_t>(lengths[i]));
    if (GetFontNumber() != 0) {
        const std::uint8_t font = static_cast<std::uint8_t>(GetFontNumber());
        FieldRecordPutBytes(cursor, kFontField, &font, 1);
    }
    for (int i = 0; i < 2; ++i) {
        if (!written[i])
            continue;
        const TRect place = ComputeLabelLayout(i).rect;
        std::uint8_t size[kLabelSizeBytes];
        PutLe16(size, static_cast<std::uint16_t>(place.Width() / kUnits));
        PutLe16(size + 2, static_cast<std::uint16_t>(place.Height() / kUnits));
        size[4] = 1;
        FieldRecordPutBytes(cursor, kLabelSizeField + i, size, sizeof size);
    }
    return EndFieldRecord(cursor, out) && !out.Failed();
}

bool ButtonElem::PlaceStorable() const
{
    std::array<std::uint8_t, kMaxTouchRecord> scratch;
    RecordWriter out(scratch);
    if (!TouchElem::WriteRecord(out))
        return false;
    TouchElem probe;
    RecordReader in(scratch.data(), out.Written());
    return probe.ReadRecord(in) && probe.left == left && probe.bottom == bottom;
}

bool ButtonElem::ReadRecord(RecordReader& in)
{
    // Every field lies inside the record, and the record inside the reader.
    FieldRecordCursor cursor;
    const std::uint8_t* end = BeginFieldRecordIn(in, cursor, kRecordType);
    if (!end)
        return false;
    std::array<std::uint8_t, kMaxTouchRecord> touch{};
    std::size_t touchLength = 0;
    std::uint8_t style[kStyleBytes] = {};
    std::uint16_t lamp = 0;
    std::uint8_t labels[2][kLabelFieldLimit] = {};
    std::size_t labelLengths[2] = {0, 0};
    std::uint8_t font = 0;
    const int touchRead = FieldRecordGetBytes(cursor, kTouchField, touch.data(),
                                              static_cast<std::uint16_t>(touch.size()), touchLength);
    FieldRecordGetBytes(cursor, kStyleField, style, sizeof style);
    FieldRecordGetWords(cursor, kLampField, &lamp, 1);
    for (int i = 0; i < 2; ++i)
        if (FieldRecordGetBytes(cursor, kLabelField + i, labels[i], kLabelFieldLimit, labelLengths[i]) != FR_OK)
            labelLengths[i] = 0;
    FieldRecordGetBytes(cursor, kFontField, &font, 1);
    if (FieldRecordEnd(cursor) != end || touchRead != FR_OK) {
        in.Fail();
        return false;
    }
    RecordReader region(touch.data(), touchLength);
    if (!TouchElem::ReadRecord(region)) {
        in.Fail();
        return false;
    }
    if (!in.MoveTo(end))
        return false;

    SetFontNumber(font);
    style_ = StyleOfSlots(style + 2);
    ApplyUnits({style[0], style[1]});
    // Grown from a damaged record's place, the button may no longer fit the
    // touch record's fields: refused, as the touch region refuses its own.
    if (!PlaceStorable()) {
        in.Fail();
        return false;
    }
    SetLampTag(lamp);
    const bool color = IsColorPanel();
    for (int i = 0; i < 2; ++i) {
        if (labelLengths[i] <= kLabelHead)
            continue;
        const char* text = reinterpret_cast<const char*>(labels[i] + kLabelHead);
        const std::size_t room = labelLengths[i] - kLabelHead;
        const std::string label(text, std::find(text, text + room, '\0'));
        if (label.empty())
            continue;
        SetLabel(i, label);
        const std::uint8_t stored = labels[i][4];
        if (color)
            SetLabelColor(i, stored);
        else if (stored == kBlack || stored == kWhite)
            SetLabelColor(i, ExchangeBlackWhite(stored));
    }
    pictures_ = {};
    LayoutLabel(0);
    return true;
}

void RegisterButtonElemKind()
{
    ElementKind kind;
    kind.name = "push button";
    kind.type = typeid(ButtonElem);
    kind.recordTypes = {ButtonElem::kRecordType};
    kind.read = [](const ElementReadContext&) { return std::make_unique<ButtonElem>(); };
    kind.tools = {{ButtonElem::kTool, "button", ToolPanels::Touch,
                   [](const ElementPlacement& p) { return std::make_unique<ButtonElem>(TRect(p.a, p.b)); }}};
    kind.typeNames = {"obj_btn"};
    kind.onTouchCells = true;
    kind.pasteGrowsToMinSize = true;
    kind.pastableWithoutCells = [](const SizeRect& element) {
        return GetBitmapLibrary().HasStyle(static_cast<const ButtonElem&>(element).GetStyle());
    };
    // A button's stored place is the panel's touch geometry: loading never
    // moves it.
    kind.hasStoredPlace = [](const SizeRect&) { return true; };
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 3;
    kind.tools[0].barPlace = 190;
    RegisterElementKind(std::move(kind));
}
