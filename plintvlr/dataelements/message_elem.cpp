/*
 * Implements the message display element: it previews the texts of a project message table, sizes
 * itself from the font cell, animates the texts on the canvas and stores its table, tag and layout
 * as a field record. LoadTable fetches entries through the cached MessageTexts pool, and Measure
 * grows columns_ and lines_ to the widest text and the most lines. ApplyTextSize then clamps
 * sizeX_ and sizeY_ and rebuilds the rectangle from the left and bottom edges. The size, step,
 * orientation and record code all derive their extents from the cell, columns_, lines_ and the two
 * multipliers, so those must be current before any of them runs. ReadRecord places the left edge,
 * then loads the table, then shifts the rectangle to the stored vertical edge.
 */
#include "plintvlr/dataelements/message_elem.h"

#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/dataelements/sub_record.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/text_string_ids.h"
#include "plintvlr/elements/text_support.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <span>
#include <unordered_map>

namespace {

// Internal units per screen pixel; rectangle coordinates are divided by it to get pixels.
constexpr int kPixel = kUnitsPerPixel;

// Fields of the record.
constexpr int kTableField = 1;
// Byte and word fields are numbered apart, so the tag's word field shares number 1 with the
// table's byte field.
constexpr int kTagField = 1;
constexpr int kSizeField = 2;
constexpr int kVerticalField = 4;
constexpr int kPlaceField = 5;
constexpr int kPositionField = 6;
constexpr int kBackgroundField = 7;
constexpr int kFontField = 8;
constexpr int kExtentField = 9;

// Narrows a 64-bit product into an int range; callers form cell × count × kPixel in long long so
// the multiplication cannot overflow int.
int Clamp(long long value, int low, int high)
{
    return static_cast<int>(std::clamp<long long>(value, low, high));
}

std::uint16_t Le16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// Keeps only the low 16 bits, so a negative offset is stored as its two's-complement word and
// ReadRecord recovers it through int16_t.
void PutLe16(std::uint8_t* bytes, int value)
{
    bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The project's message texts as the message displays take them. A page of
// many displays reads its texts once per page: while a page is read the pool
// is taken once for the walk. Otherwise it is read each time and laid out
// again only when its stored record differs from the one it was made from.
class MessageTexts {
public:
    // One shared instance; every call refreshes it, so callers get either the pool cached for the
    // current page read or one checked against the stored record.
    static MessageTexts& Project()
    {
        static MessageTexts texts;
        texts.Refresh();
        return texts;
    }

    // The text a table entry refers to by its offset in the packed texts;
    // false when no text of the pool begins there.
    bool TextAt(std::uint32_t offset, std::string& text) const
    {
        // numbers_ maps a packed-text offset to the pool's text number.
        const auto found = numbers_.find(offset);
        return found != numbers_.end() && pool_->GetName(found->second, text);
    }

private:
    void Refresh()
    {
        // A nonzero walk means a page read is in progress; within one walk the pool is reused
        // without reading the record again.
        const std::uint64_t walk = PageReadScope::Current();
        if (pool_ && walk != 0 && walk == walk_)
            return;
        walk_ = walk;
        // length goes in as the buffer capacity and comes back as the record's size; a nonzero
        // result from GetSystemRecord counts as failure and yields an empty record, from which an
        // empty pool is built.
        std::uint16_t length = static_cast<std::uint16_t>(record_.size());
        if (_QSglobals.GetDatabase().GetSystemRecord(kTextPoolRecord, record_.data(), length) != 0)
            length = 0;
        // The min keeps the span inside the buffer even if a larger length came back.
        const std::span<const std::uint8_t> stored(record_.data(), std::min<std::size_t>(length, record_.size()));
        // The pool is rebuilt only when the stored bytes differ from the ones it was made from.
        if (pool_ && std::ranges::equal(stored, madeFrom_))
            return;
        pool_ = std::make_unique<pile>();
        pool_->LoadFromRecord(stored);
        madeFrom_.assign(stored.begin(), stored.end());
        // The first text that begins at an offset is the one a table names
        // there.
        numbers_.clear();
        // Numbers run from 1 to Capacity inclusive; try_emplace keeps the lowest number when two
        // texts share an offset.
        for (std::uint32_t n = 1; n <= pool_->Capacity(); ++n)
            numbers_.try_emplace(pool_->GetOffset(n), n);
    }

    std::unique_ptr<pile> pool_;
    std::vector<std::uint8_t> madeFrom_;
    // 65535 bytes is the most a 16-bit record length can describe.
    std::vector<std::uint8_t> record_ = std::vector<std::uint8_t>(65535);
    std::unordered_map<std::uint32_t, std::uint32_t> numbers_;
    // Stays 0 outside a page read; since Refresh requires a nonzero walk to skip, 0 never counts
    // as a match.
    std::uint64_t walk_ = 0;
};

}  // namespace

// --- Construction -----------------------------------------------------------

MessageElem::MessageElem()
{
    SetFontNumber(GetDefaultFontNumber());
    SetDefaultText();
}

// The multipliers below are computed from the default text's width before LoadTable(1) replaces
// the texts; LoadTable's ApplyTextSize then clamps them to the new table.
MessageElem::MessageElem(const TPoint& a, const TPoint& b) : SizeRect(a, b), tag_(1)
{
    SetFontNumber(GetDefaultFontNumber());
    SetDefaultText();
    const TSize cell = Cell();
    // For example, a box 240 pixels wide with 8 columns of a 10-pixel cell gives 240 / 80 = 3; a
    // box narrower than one text gives 1.
    sizeX_ = std::max(Width() / kPixel / (columns_ * cell.cx), 1);
    sizeY_ = std::max(Height() / kPixel / (lines_ * cell.cy), 1);
    LoadTable(1);
}

// The laid-out pictures are not copied: the copy gets one fresh picture per text, laid out again
// on its first draw.
MessageElem::MessageElem(const MessageElem& other)
    : SizeRect(other),
      table_(other.table_),
      texts_(other.texts_),
      colors_(other.colors_),
      tag_(other.tag_),
      analog_(other.analog_),
      horizontal_(other.horizontal_),
      columns_(other.columns_),
      lines_(other.lines_),
      sizeX_(other.sizeX_),
      sizeY_(other.sizeY_),
      justify_(other.justify_),
      pictures_(other.texts_.size())
{
}

MessageElem::~MessageElem() = default;

std::unique_ptr<SizeRect> MessageElem::Clone() const
{
    return std::make_unique<MessageElem>(*this);
}

// --- The table ----------------------------------------------------------------

void MessageElem::SetDefaultText()
{
    texts_.assign(1, Str(kStrDefaultMessageText));
    colors_.assign(1, IsColorPanel() ? kWhite : kBlack);
    pictures_.assign(1, TPanelTextPicture());
    // columns_ is the text's length as a whole, without Measure's line-break handling, and lines_
    // is 1.
    columns_ = static_cast<int>(texts_[0].size());
    lines_ = 1;
}

// Only ever raises columns_ and lines_, so the caller resets them before measuring a set of texts.
// For "AB\r\nCDE": columns_ becomes 3 and lines_ 2; a trailing break adds no line.
void MessageElem::Measure(const std::string& text)
{
    // A line ends at the next '\r' or '\n'; a run of them separates two lines.
    int line = 1;
    int length = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (!IsLineBreak(text[at])) {
            ++length;
            ++at;
            continue;
        }
        columns_ = std::max(columns_, length);
        while (at < text.size() && IsLineBreak(text[at]))
            ++at;
        if (at < text.size()) {
            ++line;
            length = 0;
        }
    }
    columns_ = std::max(columns_, length);
    lines_ = std::max(lines_, line);
}

void MessageElem::LoadTable(std::int32_t table)
{
    table_ = table;
    texts_.clear();
    colors_.clear();
    if (table != 0) {
        const MessageTexts& pool = MessageTexts::Project();
        // Without a pool the table gives its entries' text offsets as they are.
        menv messages(nullptr, table);
        if (messages.Read(table)) {
            // Reset once before the loop, so the element is sized to the widest and tallest of all
            // the table's texts.
            columns_ = 1;
            lines_ = 1;
            const int count = messages.GetEntryCount();
            texts_.reserve(static_cast<std::size_t>(count));
            colors_.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                std::string text;
                // A text number the pool lacks shows an empty line.
                if (!pool.TextAt(static_cast<std::uint32_t>(messages.GetEntryTextNumber(i)), text))
                    text.clear();
                // The entry flag is kept as the text's colour; Draw maps it to a palette index.
                colors_.push_back(static_cast<std::uint16_t>(messages.GetEntryFlag(i)));
                Measure(text);
                texts_.push_back(std::move(text));
            }
        }
    }
    if (texts_.empty())
        SetDefaultText();
    // Pictures are reset to one per text, so none still shows an earlier table's text.
    pictures_.assign(texts_.size(), TPanelTextPicture());
    // The measure may have changed, so the multipliers are clamped again and the rectangle
    // rebuilt.
    ApplyTextSize();
}

std::string MessageElem::GetTableName() const
{
    Menv_registry registry;
    registry.Load();
    std::string name;
    // Table 0 or a negative number means the element names no table.
    if (table_ <= 0)
        return Str(kStrNoMessageTable);
    // A deleted table's number stays: said as the table that is missing.
    if (!registry.GetName(static_cast<std::uint32_t>(table_), name))
        return FormatText(Str(kStrMessageTableMissing), static_cast<int>(table_));
    return name;
}

void MessageElem::SetTagId(std::uint16_t id)
{
    // Bits 14 and 15 are both dropped from the index; for example 0x8005 gives tag 5, digital.
    tag_ = static_cast<std::uint16_t>(id & kTagIndexMask);
    analog_ = !(id & kDigitalTag);
}

std::uint16_t MessageElem::GetTag() const
{
    // Only bit 15 is restored; an id that had bit 14 set does not round-trip.
    return static_cast<std::uint16_t>(tag_ | (analog_ ? 0 : kDigitalTag));
}

void MessageElem::NoteUses(const UseNote& note) const
{
    SizeRect::NoteUses(note);
    if (table_ > 0)
        note(UseKind::MessageTable, static_cast<std::uint32_t>(table_));
}

std::string MessageElem::GetTypeName() const
{
    return "obj_msg";
}

// --- Geometry -------------------------------------------------------------------

TSize MessageElem::Cell() const
{
    // A damaged font record may give a cell of 0.
    const TSize cell = GetFontSize(GetFontNumber());
    // Each axis is at least 1 so the divisions in the size code never divide by zero.
    return {std::max(cell.cx, 1), std::max(cell.cy, 1)};
}

TSize MessageElem::GetMinSize() const
{
    const TSize cell = Cell();
    // The size at multiplier 1; limiting it to INT_MAX / 8 keeps a product by up to six
    // multipliers within int. The along axis maps to width for horizontal text and to height for
    // vertical text.
    const int along = Clamp(1LL * cell.cx * columns_ * kPixel, 1, INT_MAX / 8);
    const int across = Clamp(1LL * cell.cy * lines_ * kPixel, 1, INT_MAX / 8);
    return horizontal_ ? TSize(along, across) : TSize(across, along);
}

TSize MessageElem::GetMaxSize() const
{
    const TSize minimum = GetMinSize();
    const TSize screen = GetScreenSize();
    // At least one multiple: a text longer than the screen still has its size.
    const auto axis = [](int step, int room) { return std::clamp(room / step, 1, kMaxMultiplier) * step; };
    return {axis(minimum.cx, screen.cx * kPixel), axis(minimum.cy, screen.cy * kPixel)};
}

TSize MessageElem::GetSizeStep(bool) const
{
    // Dragging moves in whole text sizes, so the rectangle always holds a whole multiple of the
    // minimum.
    return GetMinSize();
}

TSize MessageElem::GetMaxTextSize() const
{
    const TSize cell = Cell();
    const TSize screen = GetScreenSize();
    // In pixels, because the screen size is in pixels.
    const long long along = 1LL * cell.cx * columns_;
    const long long across = 1LL * cell.cy * lines_;
    const int alongRoom = horizontal_ ? screen.cx : screen.cy;
    const int acrossRoom = horizontal_ ? screen.cy : screen.cx;
    return {Clamp(alongRoom / along, 1, kMaxMultiplier), Clamp(acrossRoom / across, 1, kMaxMultiplier)};
}

TSize MessageElem::SizeFromRect() const
{
    const TSize cell = Cell();
    // The rectangle's extents in pixels, measured along and across the text direction.
    const int along = (horizontal_ ? Width() : Height()) / kPixel;
    const int across = (horizontal_ ? Height() : Width()) / kPixel;
    return {Clamp(along / (1LL * cell.cx * columns_), 1, kMaxMultiplier),
            Clamp(across / (1LL * cell.cy * lines_), 1, kMaxMultiplier)};
}

TRect MessageElem::ApplyTextSize()
{
    const TSize most = GetMaxTextSize();
    // SetTextSize passes any values; zero or negative ones become 1, and GetMaxTextSize never
    // returns less than 1.
    sizeX_ = std::clamp(sizeX_, 1, most.cx);
    sizeY_ = std::clamp(sizeY_, 1, most.cy);
    const TSize cell = Cell();
    const int along = Clamp(1LL * cell.cx * sizeX_ * columns_ * kPixel, 0, INT_MAX / 4);
    const int across = Clamp(1LL * cell.cy * sizeY_ * lines_ * kPixel, 0, INT_MAX / 4);
    // The left and bottom edges stay fixed; the right and top edges follow from the multipliers.
    right = left + (horizontal_ ? along : across);
    top = bottom - (horizontal_ ? across : along);
    return KeepOnScreen();
}

TRect MessageElem::SetTextSize(int x, int y)
{
    // The old area is joined with the new one so both are repainted.
    const TRect before = GetRepaintRect();
    sizeX_ = x;
    sizeY_ = y;
    return before | ApplyTextSize();
}

TRect MessageElem::SnapToGrid(int handle, const TSize& offset)
{
    const TRect repaint = SizeRect::SnapToGrid(handle, offset);
    // A move keeps the multipliers; only a resize reads them back from the dragged rectangle.
    if (handle != kDragMove && handle != kProgramMove) {
        const TSize size = SizeFromRect();
        sizeX_ = size.cx;
        sizeY_ = size.cy;
    }
    return repaint;
}

TRect MessageElem::ToggleOrientation()
{
    // Horizontal text longer in pixels than the screen's height could not fit once turned, so the
    // turn is refused.
    if (horizontal_ && 1LL * Cell().cx * columns_ > GetScreenSize().cy)
        return {};
    const TRect before = GetRepaintRect();
    horizontal_ = !horizontal_;
    SizeRect::ToggleOrientation();
    // The multipliers are read from the turned rectangle and then snapped back to whole text sizes
    // by SetTextSize.
    const TSize size = SizeFromRect();
    return before | SetTextSize(size.cx, size.cy);
}

TRect MessageElem::SetHorizontal(bool horizontal)
{
    if (horizontal == horizontal_)
        return {};
    return ToggleOrientation();
}

TRect MessageElem::SetJustify(int justify)
{
    justify_ = justify;
    return GetRepaintRect();
}

bool MessageElem::SetFont(int fontNumber)
{
    SetFontNumber(fontNumber);
    // A new font changes the cell, so the rectangle is rebuilt from the same multipliers.
    ApplyTextSize();
    return true;
}

std::unique_ptr<SizeRect> MessageElem::Duplicate() const
{
    std::unique_ptr<SizeRect> copy = SizeRect::Duplicate();
    // The copy reloads its table, so it previews the project's current messages rather than the
    // originals' copies.
    if (auto* message = dynamic_cast<MessageElem*>(copy.get()))
        message->LoadTable(message->table_);
    return copy;
}

bool MessageElem::HasDynamics() const
{
    // Two or more texts give the element something to animate even without other dynamics.
    return SizeRect::HasDynamics() || texts_.size() >= 2;
}

// --- Drawing and report ---------------------------------------------------------

std::string MessageElem::GetShownText(std::size_t index) const
{
    if (index >= texts_.size())
        return {};
    const std::string& text = texts_[index];
    // How many cells of the font fit across one screen line; at least 1.
    const std::size_t perLine =
        static_cast<std::size_t>(std::max(GetScreenSize().cx / Cell().cx, 1));
    std::string shown;
    for (std::size_t at = 0;;) {
        // Each "\r" and the character after it are dropped and replaced by "\r\n". For example,
        // "AB\rCD" shows "AB\r\nD", and "AB\r\nCD" shows "AB\r\nCD".
        const std::size_t cut = text.find('\r', at);
        shown += text.substr(at, std::min(cut, text.size()) - at).substr(0, perLine);
        if (cut == std::string::npos)
            break;
        shown += "\r\n";
        // The min keeps at within the text, so substr never starts past its end.
        at = std::min(cut + 2, text.size());
    }
    return shown;
}

void MessageElem::Draw(TDC& dc)
{
    const int step = GetAnimationStep();
    const bool blink = GetDynBlink().IsBlinkPhase(step);
    // While blinking, each text is held for two steps. For example, step 5 selects text 2 modulo
    // the count, drawn in the background because the step is odd.
    const std::size_t index = static_cast<std::size_t>(blink ? step / 2 : step) % texts_.size();
    const bool colorPanel = IsColorPanel();
    int color = 0;
    // An odd blink step draws the text in the background colour (white on monochrome), so it
    // disappears for that step.
    if (!blink || step % 2 == 0)
        color = colorPanel ? PaletteIndex(colors_[index]) : kBlack;
    else
        color = colorPanel ? GetColors().GetBackground() : kWhite;
    const int perLine = std::max(GetScreenSize().cx / Cell().cx, 1);
    // The column count is limited to one screen line, matching the cut made in GetShownText.
    DrawPanelText(dc, *this, GetShownText(index), PaletteColor(color), horizontal_, std::min(columns_, perLine),
                  lines_, justify_, GetFontNumber(), &pictures_[index]);
}

void MessageElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    AddDescriptionLine(*this, number, lines, subnumber, Str(kStrMessageElemType));
    const std::string tagName = GetTagName(GetTag());
    const std::string tableName = GetTableName();
    const std::string orientation = Str(horizontal_ ? kStrHorizontal : kStrVertical);
    // 1 is centred, 2 right; any other value is reported as left.
    const std::string justify = Str(justify_ == 1 ? kStrJustifyCenter : justify_ == 2 ? kStrJustifyRight : kStrJustifyLeft);
    lines.push_back(FormatText(Str(kStrMessageElemLine), tagName.c_str(), tableName.c_str(), orientation.c_str(),
                               justify.c_str(), sizeX_, sizeY_));
    // One report line per message: its line breaks marked as the message
    // table browser marks them.
    for (const std::string& text : texts_)
        lines.push_back(MarkLineBreaks(text));
    GetDynPosition().Describe(lines);
    // An empty line closes the element's block in the report.
    lines.emplace_back();
}

void MessageElem::Edit(TWindow* parent)
{
    OpenElementSheet(kSheetKind, *this, parent);
}

// --- Records ----------------------------------------------------------------

bool MessageElem::WriteRecord(RecordWriter& out) const
{
    FieldRecordCursor cursor;
    if (!BeginFieldRecord(cursor, out, kRecordType, 0))
        return false;
    // The table number is stored as 4 bytes, least significant first.
    const auto table = static_cast<std::uint32_t>(table_);
    const std::uint8_t number[4] = {static_cast<std::uint8_t>(table), static_cast<std::uint8_t>(table >> 8),
                                    static_cast<std::uint8_t>(table >> 16), static_cast<std::uint8_t>(table >> 24)};
    FieldRecordPutBytes(cursor, kTableField, number, sizeof number);
    const std::uint16_t tag = GetTag();
    FieldRecordPutWords(cursor, kTagField, &tag, 1);
    // Each multiplier gets one nibble; for example 3 and 2 give 0x32. Values above 15 would lose
    // their high bits, but ApplyTextSize limits them to 6.
    const std::uint8_t size = static_cast<std::uint8_t>((sizeX_ & 15) << 4 | (sizeY_ & 15));
    FieldRecordPutBytes(cursor, kSizeField, &size, 1);
    const std::uint8_t vertical = horizontal_ ? 0 : 1;
    FieldRecordPutBytes(cursor, kVerticalField, &vertical, 1);

    const int screenHeight = GetScreenSize().cy;
    std::uint8_t place[4];
    PutLe16(place, Clamp(left / kPixel, 0, 0xFFFF));
    // The screen height minus the edge in pixels, plus the vertical origin: with a height of 240,
    // a top at 100 pixels and origin 0, the stored y is 140. The result is limited to 0-0xFFFF.
    PutLe16(place + 2, Clamp(1LL * screenHeight - (horizontal_ ? top : bottom) / kPixel + GetScreenYOrigin(), 0, 0xFFFF));
    FieldRecordPutBytes(cursor, kPlaceField, place, sizeof place);

    const TDynPosition& position = GetDynPosition();
    const TPoint offset = position.GetOffset();
    std::uint8_t offsets[4];
    PutLe16(offsets, offset.x);
    PutLe16(offsets + 2, offset.y);
    FieldRecordPutBytes(cursor, kPositionField, offsets, sizeof offsets);
    // The tags go in word field 6, beside byte field 6's offsets.
    const std::uint16_t tags[2] = {position.GetFirstTag(), position.GetSecondTag()};
    FieldRecordPutWords(cursor, kPositionField, tags, 2);

    // Only colour panels store the background; ReadRecord likewise sets it only on colour panels.
    if (IsColorPanel()) {
        const std::uint8_t background = static_cast<std::uint8_t>(GetColors().GetBackground());
        FieldRecordPutBytes(cursor, kBackgroundField, &background, 1);
    }
    const std::uint8_t font = static_cast<std::uint8_t>(GetFontNumber());
    FieldRecordPutBytes(cursor, kFontField, &font, 1);

    std::uint8_t extent[5];
    // The extents are in pixels, along and then across the text.
    PutLe16(extent, Clamp((horizontal_ ? Width() : Height()) / kPixel, 0, 0xFFFF));
    PutLe16(extent + 2, Clamp((horizontal_ ? Height() : Width()) / kPixel, 0, 0xFFFF));
    extent[4] = static_cast<std::uint8_t>(justify_);
    FieldRecordPutBytes(cursor, kExtentField, extent, sizeof extent);
    // Fails if either closing the record or any earlier write into the writer failed.
    return EndFieldRecord(cursor, out) && !out.Failed();
}

bool MessageElem::ReadRecord(RecordReader& in)
{
    // Every field lies inside the record, and the record inside the reader.
    FieldRecordCursor cursor;
    const std::uint8_t* end = BeginFieldRecordIn(in, cursor, kRecordType);
    if (!end)
        return false;
    std::uint8_t number[4];
    std::uint16_t tag = 0;
    std::uint8_t size = 0;
    std::uint8_t vertical = 0;
    std::uint8_t place[4];
    std::uint8_t offsets[4];
    std::uint16_t positionTags[2];
    std::uint8_t background = 0;
    std::uint8_t font = 0;
    std::uint8_t extent[5];
    FieldRecordGetBytes(cursor, kTableField, number, sizeof number);
    FieldRecordGetWords(cursor, kTagField, &tag, 1);
    FieldRecordGetBytes(cursor, kSizeField, &size, 1);
    FieldRecordGetBytes(cursor, kVerticalField, &vertical, 1);
    FieldRecordGetBytes(cursor, kPlaceField, place, sizeof place);
    FieldRecordGetBytes(cursor, kPositionField, offsets, sizeof offsets);
    FieldRecordGetWords(cursor, kPositionField, positionTags, 2);
    FieldRecordGetBytes(cursor, kBackgroundField, &background, 1);
    FieldRecordGetBytes(cursor, kFontField, &font, 1);
    FieldRecordGetBytes(cursor, kExtentField, extent, sizeof extent);
    // Everything the fields take must end exactly at the record's end, and the reader must be able
    // to move past it.
    if (FieldRecordEnd(cursor) != end || !in.MoveTo(end))
        return false;

    SetTagId(tag);
    // A zero nibble becomes multiplier 1.
    sizeX_ = std::max(size >> 4, 1);
    sizeY_ = std::max(size & 15, 1);
    horizontal_ = vertical == 0;
    TDynPosition& position = GetDynPosition();
    position.SetFirstTag(positionTags[0]);
    position.SetSecondTag(positionTags[1]);
    position.SetOffset({static_cast<std::int16_t>(Le16(offsets)), static_cast<std::int16_t>(Le16(offsets + 2))});
    if (IsColorPanel())
        GetColors().SetBackground(background);
    SetFontNumber(font);
    justify_ = extent[4];

    const int x = Le16(place);
    const int y = Le16(place + 2);
    // Only the left edge is set here; LoadTable's ApplyTextSize builds the rectangle from it, and
    // the vertical place is applied afterwards.
    SetRect(TRect(x * kPixel, 0, x * kPixel, 0));
    LoadTable(static_cast<std::int32_t>(number[0] | number[1] << 8 | number[2] << 16 |
                                        static_cast<std::uint32_t>(number[3]) << 24));
    // The stored y is the top edge of horizontal text, the bottom edge of
    // vertical text.
    const int v = (GetScreenSize().cy - (y - GetScreenYOrigin())) * kPixel;
    // Shifts the rectangle vertically so that its top (horizontal text) or bottom (vertical text)
    // lands on the stored edge.
    SetRect(TRect::Offset(0, (horizontal_ ? v - top : v - bottom)));
    return true;
}

// --- The kind -----------------------------------------------------------------

void RegisterMessageElemKind()
{
    ElementKind kind;
    kind.name = "message display";
    kind.type = typeid(MessageElem);
    kind.recordTypes = {MessageElem::kRecordType};
    // The page reader creates a default element, which ReadRecord then fills.
    kind.read = [](const ElementReadContext&) { return std::make_unique<MessageElem>(); };
    kind.tools = {{MessageElem::kTool, "message", ToolPanels::Graphic,
                   [](const ElementPlacement& p) { return std::make_unique<MessageElem>(p.a, p.b); }}};
    kind.typeNames = {"obj_msg"};
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 1;
    kind.tools[0].barPlace = 50;
    RegisterElementKind(std::move(kind));
}
