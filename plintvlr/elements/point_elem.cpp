/*
 * Implements the tag display element, whose own fields are a tag reference text, an editable flag
 * and a kept record code. The tag, type, width and offset accessors parse tagRef_ into TagRefParts
 * each time. The setters among them change one field, format the parts back through ApplyParts,
 * and end in SetTagRef, which rebuilds the preview from the open project's tags and lays the
 * element out again. Records store the reference as a type code, a 16-bit tag id and optional
 * width and offset bytes, and reading rebuilds the text from these before the tail is read.
 * RegisterPointElemKind hooks the element and its two tools into the element kinds.
 */
#include "plintvlr/elements/point_elem.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/plc_address_tables.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/shape_drawing.h"
#include "plintvlr/elements/text_string_ids.h"
#include "plintvlr/elements/text_support.h"
#include "plintvlr/elements/element_kind.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Bits in the record's flags byte saying that a width byte and an offset byte follow the tag id.
constexpr std::uint8_t kWidthByteFlag = 0x40;
constexpr std::uint8_t kOffsetByteFlag = 0x80;
// Keeps the low 14 bits of a tag id, the tag number; bits 14-15 hold the kind.
constexpr std::uint16_t kNumberMask = 0x3FFF;
// Scale and alarm texts are cut to this many characters before decimals are inserted.
constexpr std::size_t kMaxValueText = 14;

// Maps a kind letter to the top two bits of a tag id; 'A' and any unknown letter give 0.
std::uint16_t KindBits(char kind)
{
    switch (kind) {
    case 'R':
        return 0x4000;
    case 'D':
        return 0x8000;
    case 'B':
        return 0xC000;
    default:
        return 0;
    }
}

char KindOfBits(std::uint16_t id)
{
    static constexpr char kKinds[] = {'A', 'R', 'D', 'B'};
    // Every value of the two top bits maps to a letter, so a read id always gets a kind: 0xC005
    // gives 3, which is 'B'.
    return kKinds[id >> 14 & 3];
}

// Digits from `at` up to the first character that is not one.
int ReadNumber(const std::string& text, std::size_t& at)
{
    long long value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // The value is capped at 99999999 so long digit runs cannot overflow. "0012" gives 12,
        // with at left on the first non-digit; no digits give 0 and leave at unchanged.
        value = std::min<long long>(value * 10 + (text[at] - '0'), 99999999);
        ++at;
    }
    return static_cast<int>(value);
}

// The panel type of the page being edited.
int EditedPanelType()
{
    // The edited page's panel model takes precedence over the open project's.
    if (const ActivePageEditor* editor = GetActivePageEditor())
        return editor->GetPanelModel().type;
    return GetOpenPanelType();
}

std::string From(const std::string& text, int offset)
{
    // An offset outside the text gives the whole text, not an empty one: "Pump" with offset 2
    // gives "mp", and with offset 9 gives "Pump".
    return offset >= 0 && static_cast<std::size_t>(offset) < text.size() ? text.substr(static_cast<std::size_t>(offset))
                                                                         : text;
}

std::string Fit(const std::string& text, int width)
{
    // Text longer than the width is replaced by the too-wide message rather than cut.
    return static_cast<int>(text.size()) > width ? std::string(Str(kStrValueTooWide)) : text;
}

std::string AnalogPreview(const std::string& type, int number, int w, int o)
{
    atag tag;
    // Numbers of 0 or less are not looked up and count as not found.
    const bool found = number > 0 && tag.Read(number);
    const int d = found ? tag.GetDecimals() : 0;
    // A process value is previewed as zero with the tag's decimals, padded on the left with '0' to
    // the width: a value of 4 characters in width 5 gets one '0' in front. It needs no tag, so a
    // missing tag shows zero with no decimals.
    if (type == "PV") {
        std::string value = InsertDecimals("0", d);
        if (static_cast<int>(value.size()) > w)
            return Str(kStrValueTooWide);
        return std::string(static_cast<std::size_t>(w - static_cast<int>(value.size())), '0') + value;
    }
    // Every other type needs the tag's configuration.
    if (!found)
        return Str(kStrMissingTag);
    std::string extUpper, extLower, intUpper, intLower, alarmUpper, alarmLower;
    tag.FormatScaleRange(extUpper, extLower, intUpper, intLower);
    tag.FormatAlarmLimits(alarmUpper, alarmLower);
    auto value = [](const std::string& text) { return text.substr(0, kMaxValueText); };
    if (type == "EL")
        return Fit(value(extLower), w);
    if (type == "EU")
        return Fit(value(extUpper), w);
    if (type == "IL")
        return Fit(InsertDecimals(value(intLower), d), w);
    if (type == "IU")
        return Fit(InsertDecimals(value(intUpper), d), w);
    if (type == "AL")
        return Fit(InsertDecimals(value(alarmLower), d), w);
    if (type == "AU")
        return Fit(InsertDecimals(value(alarmUpper), d), w);
    // The alarm type shows as one character, or as nothing when it is 0.
    if (type == "AT")
        return tag.GetAlarmType() ? std::string(1, static_cast<char>(tag.GetAlarmType())) : std::string();
    if (type == "UN")
        return From(tag.UnitsString(), o);
    if (type == "TG")
        return From(tag.GetName(), o);
    // Unknown types give an empty text, which MakePreview turns into one space.
    return {};
}

std::string DigitalPreview(const std::string& type, int number, int o)
{
    // A digital PV shows the fixed register preview text without reading the tag.
    if (type == "PV")
        return Str(kStrRegisterPreview);
    dtag tag;
    if (number <= 0 || !tag.Read(number))
        return Str(kStrMissingTag);
    if (type == "S0" || type == "ST")
        return From(tag.GetStatusText(0), o);
    // The digit after 'S' picks the status text, so "S2" reads status 2.
    if (type == "S1" || type == "S2" || type == "S3")
        return From(tag.GetStatusText(type[1] - '0'), o);
    if (type == "AT")
        return tag.GetAlarmCode() ? std::string(1, static_cast<char>(tag.GetAlarmCode())) : std::string();
    if (type == "TG")
        return From(tag.GetName(), o);
    if (type == "B1" || type == "B2")
        return " ";
    return {};
}

}  // namespace

// --- The reference ----------------------------------------------------------

TagRefParts TagRefParts::Parse(const std::string& text)
{
    // Reads the kind from the first character ('A' for empty text), the number from the digits
    // after it, up to two type letters after the first '.', and then width and offset after the
    // next commas. "A0012.EU,08,02" gives A, 12, "EU", 8, 2.
    TagRefParts parts;
    parts.kind = text.empty() ? 'A' : text[0];
    std::size_t at = 1;
    parts.number = ReadNumber(text, at);
    // Clears the default "PV", so a reference without a '.' has no type.
    parts.type.clear();
    const std::size_t dot = text.find('.', at);
    if (dot == std::string::npos)
        return parts;
    at = dot + 1;
    // Type letters stop at a comma or after two; any extra letters before the comma are skipped by
    // the find below.
    while (at < text.size() && text[at] != ',' && parts.type.size() < 2)
        parts.type += text[at++];
    at = text.find(',', at);
    if (at == std::string::npos)
        return parts;
    ++at;
    // A comma alone sets hasWidth even with no digits after it, giving width 0.
    parts.hasWidth = true;
    parts.width = ReadNumber(text, at);
    at = text.find(',', at);
    if (at == std::string::npos)
        return parts;
    ++at;
    parts.hasOffset = true;
    parts.offset = ReadNumber(text, at);
    return parts;
}

std::string TagRefParts::Format() const
{
    char buffer[64];
    // Kind A, number 12 and type EU give "A0012.EU"; numbers over four digits print in full, and
    // %.2s keeps at most two type letters.
    std::snprintf(buffer, sizeof buffer, "%c%04i.%.2s", kind, number, type.c_str());
    std::string text = buffer;
    // Width is written whenever offset is, because offset is only recognized as the third field:
    // offset 2 with no width gives ",00,02", which Parse reads back as width 0.
    if (hasWidth || hasOffset) {
        std::snprintf(buffer, sizeof buffer, ",%02i", width);
        text += buffer;
    }
    if (hasOffset) {
        std::snprintf(buffer, sizeof buffer, ",%02i", offset);
        text += buffer;
    }
    return text;
}

int DisplayTypeListId(char kind)
{
    // Every letter other than D, R and B uses the analog lists, here and in DisplayTypeNamesId.
    switch (kind) {
    case 'D':
        return kStrDigitalTypes;
    case 'R':
        return kStrRegisterTypes;
    case 'B':
        return kStrBitTypes;
    default:
        return kStrAnalogTypes;
    }
}

int DisplayTypeNamesId(char kind)
{
    switch (kind) {
    case 'D':
        return kStrDigitalLongNames;
    case 'R':
        return kStrRegisterLongNames;
    case 'B':
        return kStrBitLongNames;
    default:
        return kStrAnalogLongNames;
    }
}

int DisplayTypePosition(char kind, const std::string& type)
{
    // An empty type counts as absent without a search of the list.
    return type.empty() ? 0 : FindListItem(type, Str(DisplayTypeListId(kind)));
}

int DefaultDisplayWidth(char kind, int position)
{
    // The tables are indexed by list position directly; position 0 (absent) and positions past a
    // table's end use entry 0. For 'R', position 3 gives 2 and position 7 gives 5.
    static constexpr int kAnalog[] = {5, 5, 8, 5, 5, 8, 8, 8, 8, 1, 5, 32};
    static constexpr int kDigital[] = {5, 5, 1, 32, 32, 32, 32, 1, 32, 32, 5, 5};
    static constexpr int kRegister[] = {5, 5, 6, 2};
    static constexpr int kBit[] = {5, 5, 1};
    auto at = [position](const auto& table) {
        return position >= 0 && position < static_cast<int>(std::size(table)) ? table[position] : table[0];
    };
    switch (kind) {
    case 'D':
        return at(kDigital);
    case 'R':
        return at(kRegister);
    case 'B':
        return at(kBit);
    default:
        return at(kAnalog);
    }
}

int DefaultRecordWidth(char kind)
{
    // ReadRecord compares a stored PV width against these same values to turn a default back into
    // width 0.
    switch (kind) {
    case 'R':
        return 6;
    case 'D':
    case 'B':
        return 1;
    default:
        return 8;
    }
}

std::string InsertDecimals(const std::string& digits, int decimals)
{
    const int n = static_cast<int>(digits.size());
    // Examples: "12345" with 2 gives "123", the decimal point and "45"; "5" with 3 gives the
    // leading-decimal text, "00" and "5".
    if (decimals <= 0)
        return digits;
    if (decimals < n)
        return digits.substr(0, static_cast<std::size_t>(n - decimals)) + Str(kStrDecimalPoint) +
               digits.substr(static_cast<std::size_t>(n - decimals));
    return Str(kStrLeadingDecimal) + std::string(static_cast<std::size_t>(decimals - n), '0') + digits;
}

// --- The element --------------------------------------------------------------

PointElem::PointElem(const TRect& rect, const char* tagRef, bool horizontal)
    : TFormatText(rect, "point", horizontal), tagRef_(tagRef ? tagRef : "")
{
}

PointElem::PointElem(const PointElem& other)
    : TFormatText(other), tagRef_(other.tagRef_), editable_(other.editable_), keptCode_(other.keptCode_)
{
}

std::unique_ptr<SizeRect> PointElem::Clone() const
{
    // Goes through the copy constructor, so a clone keeps the kept record code and writes the same
    // code back.
    return std::make_unique<PointElem>(*this);
}

std::unique_ptr<PointElem> NewPointElem(const TPoint& a, const TPoint& b, bool digital)
{
    // The rectangle is normalized, so the two points may come in either order.
    auto element = std::make_unique<PointElem>(TRect(a, b).Normalized(), digital ? "D0001.PV" : "A0001.PV", true);
    const int drawnAt = element->left;
    element->SetJustify(2);
    // An analog value shows the decimal places of its tag from the start.
    element->SetText(digital ? std::string("0") : element->MakePreview());
    // Layout can move the left edge; drawnAt keeps where the user drew the element.
    element->Relayout();
    if (IsTextPanelOpen() && element->left != drawnAt) {
        // On a text panel the display stays in the column it was drawn in,
        // with the width its line has room for from there.
        const int cell = std::max<int>(GetFontSize(element->GetFontNumber()).cx, 1) * kUnitsPerPixel;
        // Example: with a screen 320 pixels wide and a font cell of 8 pixels, cell is 160 units,
        // and drawn at 3200 gives (6400 - 3200) / 160 = 20 columns. The max with 1 keeps a zero
        // font width from dividing by zero.
        element->SetWidth(std::max(1, (GetScreenSize().cx * kUnitsPerPixel - drawnAt) / cell));
        // SetWidth lays the element out again, so the move back to drawnAt has to come after it.
        element->MoveBy(TSize(drawnAt - element->left, 0));
    }
    return element;
}

std::string PointElem::MakePreview() const
{
    const TagRefParts parts = TagRefParts::Parse(tagRef_);
    // p is the type's position in the kind's list; 0 means absent and 1 the first entry.
    const int p = DisplayTypePosition(parts.kind, parts.type);
    int w = parts.width;
    // Width 0 means the type's default; register displays on a large-display model get 32 instead.
    if (w == 0) {
        w = DefaultDisplayWidth(parts.kind, p);
        if (parts.kind == 'R' && PanelModelOf(EditedPanelType()).IsLargeDisplay())
            w = 32;
    }
    const int o = parts.offset;
    std::string preview;
    // Absent types and the first list entry show the reference text itself, cut to the default
    // width rather than to w.
    if (p < 2) {
        preview = tagRef_.substr(0, static_cast<std::size_t>(DefaultDisplayWidth(parts.kind, p)));
    } else if (parts.kind == 'A') {
        preview = AnalogPreview(parts.type, parts.number, w, o).substr(0, static_cast<std::size_t>(w));
    } else if (parts.kind == 'D') {
        preview = DigitalPreview(parts.type, parts.number, o).substr(0, static_cast<std::size_t>(w));
    } else if (parts.kind == 'B') {
        // Bit displays show w zeros; register types other than PV show w question marks.
        preview = std::string(static_cast<std::size_t>(w), '0');
    } else if (parts.type == "PV") {
        preview = std::string(Str(kStrRegisterPreview)).substr(0, 6);
    } else {
        preview = std::string(static_cast<std::size_t>(w), '?');
    }
    // An empty preview becomes one space, so the element never has empty text.
    return preview.empty() ? std::string(" ") : preview;
}

TRect PointElem::SetTagRef(const std::string& tagRef)
{
    // The rectangle before the change is united with the one after layout, so both the old and the
    // new areas get repainted.
    const TRect before = GetRepaintRect();
    tagRef_ = tagRef;
    SetTextOnly(MakePreview());
    return before | Relayout();
}

TRect PointElem::ApplyParts(const TagRefParts& parts)
{
    return SetTagRef(parts.Format());
}

TRect PointElem::SetTagAndType(std::uint16_t tagId, const std::string& type)
{
    TagRefParts parts = TagRefParts::Parse(tagRef_);
    // Only bit 15 decides the kind here, so ids with the R or B bits come out as 'A' or 'D'; width
    // and offset are kept.
    parts.kind = (tagId & 0x8000) ? 'D' : 'A';
    parts.number = tagId & kNumberMask;
    parts.type = type.substr(0, 2);
    return ApplyParts(parts);
}

void PointElem::GetTagAndType(std::uint16_t& tagId, std::string& type) const
{
    const TagRefParts parts = TagRefParts::Parse(tagRef_);
    // Only 'D' sets bit 15; 'R' and 'B' references come out like analog ids, unlike in GetTagId.
    tagId = static_cast<std::uint16_t>((parts.number & kNumberMask) | (parts.kind == 'D' ? 0x8000 : 0));
    type = parts.type;
}

int PointElem::GetWidth() const
{
    const TagRefParts parts = TagRefParts::Parse(tagRef_);
    // A reference without a width gives 0, the default.
    return parts.hasWidth ? parts.width : 0;
}

int PointElem::GetOffset() const
{
    const TagRefParts parts = TagRefParts::Parse(tagRef_);
    return parts.hasOffset ? parts.offset : 0;
}

TRect PointElem::SetWidth(int width)
{
    TagRefParts parts = TagRefParts::Parse(tagRef_);
    // hasWidth is set even for 0, so the reference writes ",00"; negative widths become 0, and the
    // offset is kept.
    parts.hasWidth = true;
    parts.width = std::max(width, 0);
    return ApplyParts(parts);
}

TRect PointElem::SetOffset(int offset)
{
    TagRefParts parts = TagRefParts::Parse(tagRef_);
    // Setting hasWidth as well keeps the current width field in the text ahead of the offset.
    parts.hasWidth = true;
    parts.hasOffset = true;
    parts.offset = std::max(offset, 0);
    return ApplyParts(parts);
}

std::uint16_t PointElem::GetTagId() const
{
    const TagRefParts parts = TagRefParts::Parse(tagRef_);
    // Numbers beyond 14 bits are masked: number 16385 gives 1.
    return static_cast<std::uint16_t>((parts.number & kNumberMask) | KindBits(parts.kind));
}

std::uint16_t PointElem::GetTag() const
{
    const TagRefParts parts = TagRefParts::Parse(tagRef_);
    // Only value and status displays report a tag here, while NoteUses notes the tag of an analog
    // or digital display of any type.
    return parts.type == "PV" || parts.type == "ST" ? GetTagId() : 0;
}

void PointElem::NoteUses(const UseNote& note) const
{
    SizeRect::NoteUses(note);
    // Register references are skipped as well, since only 'A' and 'D' are noted.
    const TagRefParts parts = TagRefParts::Parse(tagRef_);
    // Form B names a direct PLC bit of an older project, no tag.
    if (parts.kind == 'A' || parts.kind == 'D')
        NoteTagReference(note, GetTagId());
}

void PointElem::SetTag(std::uint16_t tag)
{
    TagRefParts parts = TagRefParts::Parse(tagRef_);
    // Ids with the top bits 0x4000 or 0xC000 keep the current kind and change only the number; the
    // repaint rectangle from ApplyParts is not passed on.
    if ((tag & 0xC000) == 0)
        parts.kind = 'A';
    else if ((tag & 0xC000) == 0x8000)
        parts.kind = 'D';
    parts.number = tag & kNumberMask;
    ApplyParts(parts);
}

std::string PointElem::GetTypeName() const
{
    return "analog";
}

bool PointElem::SetFont(int fontNumber)
{
    SetFontNumber(fontNumber);
    // Re-applying the same reference rebuilds the preview and the layout for the new font.
    SetTagRef(tagRef_);
    return true;
}

int PointElem::RecordJustify() const
{
    // Values and limits line up on the right, texts on the left.
    const int p = DisplayTypePosition('A', TagRefParts::Parse(tagRef_).type);
    // The type is looked up in the analog list whatever the kind; positions 2 to 8 give 2, and
    // every other position gives 0.
    return p >= 2 && p <= 8 ? 2 : 0;
}

int PointElem::PanelColumns() const
{
    // The panel fills a display's whole width, whatever the text it shows
    // now: a status of "OK" in a display 6 wide takes 6 cells.
    return GetWidth();
}

// --- Records ----------------------------------------------------------------

bool PointElem::WriteRecord(RecordWriter& out) const
{
    const TagRefParts parts = TagRefParts::Parse(tagRef_);
    // Entries of the codes list are two type letters and a colon, hence the appended ':'; t is 0
    // when the type is empty or absent.
    const int t = parts.type.empty() ? 0 : FindListItem(parts.type + ":", Str(kStrDisplayTypeCodes));
    // Position 1 gives code 0x20 and position 2 gives 0x21; an absent type writes back the code
    // read with the record.
    const std::uint8_t code = t > 0 ? static_cast<std::uint8_t>(0x20 + (t - 1)) : keptCode_;
    const TSize size = GetTextSize();
    PackTextSize(code, size.cx, size.cy, out);
    // The flags byte is written now and patched at the end, once the optional width, offset and
    // tail bits are known.
    const std::size_t flagsAt = out.Written();
    std::uint8_t flags = GetHorizontal() ? 0 : kTextVerticalFlag;
    out.WriteByte(flags);
    PackColorOrShowHide(GetColors(), GetShowHide(), out);
    PackTextPoint(out);
    GetDynPosition().Pack(out, flags);
    GetDynBlink().Pack(out, flags);
    out.WriteWord(GetTagId());
    const int width = GetWidth();
    const int offset = GetOffset();
    // A PV display always carries a width byte. Width 0 stores the kind's record width (8 for
    // analog), which ReadRecord turns back into 0, so an explicit width equal to that default also
    // reads back as 0.
    if (width != 0 || parts.type == "PV") {
        flags |= kWidthByteFlag;
        out.WriteByte(static_cast<std::uint8_t>(width != 0 ? width : DefaultRecordWidth(parts.kind)));
    }
    // The offset byte follows the width byte only when the offset is non-zero; ReadRecord reads
    // them in this order.
    if (offset != 0) {
        flags |= kOffsetByteFlag;
        out.WriteByte(static_cast<std::uint8_t>(offset));
    }
    const int justify = RecordJustify();
    // The editable flag travels as the tail's extra byte, and the tail is written only when
    // HasTail accepts justify and extra.
    const std::uint8_t extra = editable_ ? 1 : 0;
    if (HasTail(justify, extra)) {
        flags |= kTextTailFlag;
        WriteTail(out, justify, extra);
    }
    out.SetByteAt(flagsAt, flags);
    // The single writes are not checked one by one; the writer's failed state covers all of them.
    return !out.Failed();
}

bool PointElem::ReadRecord(RecordReader& in)
{
    std::uint8_t code = 0;
    std::uint8_t flags = 0;
    if (!ReadRecordHead(in, code, flags))
        return false;
    std::uint16_t id = 0;
    // Fields are read in the order WriteRecord writes them, and any short read fails the whole
    // record.
    if (!UnpackColorOrShowHide(GetColors(), GetShowHide(), in) || !UnpackTextPoint(in) ||
        !GetDynPosition().Unpack(in, flags) || !GetDynBlink().Unpack(in, flags) || !in.ReadWord(id))
        return false;
    std::uint8_t width = 0;
    std::uint8_t offset = 0;
    if (((flags & kWidthByteFlag) && !in.ReadByte(width)) || ((flags & kOffsetByteFlag) && !in.ReadByte(offset)))
        return false;
    // Bit 0x40 is cleared, so only the type code is kept for writing back.
    keptCode_ = static_cast<std::uint8_t>(code & ~0x40);
    TagRefParts parts;
    parts.kind = KindOfBits(id);
    parts.number = id & kNumberMask;
    // Code 0x21 looks up entry 2 of the codes list. An entry not of the form "XX:" leaves the type
    // empty, and the code then survives through keptCode_.
    const std::string item = GetListItem(Str(kStrDisplayTypeCodes), (code & 0x1F) + 1);
    parts.type = item.size() >= 3 && item[2] == ':' ? item.substr(0, 2) : std::string();
    int w = width;
    // Reverses the default width that WriteRecord stores for PV displays.
    if (parts.type == "PV" && w == DefaultRecordWidth(parts.kind))
        w = 0;
    parts.hasOffset = offset != 0;
    // hasWidth follows hasOffset, because Format needs a width field ahead of the offset.
    parts.hasWidth = w != 0 || parts.hasOffset;
    parts.width = w;
    parts.offset = offset;
    // tagRef_ must be rebuilt before the tail is read, because RecordJustify takes its type from
    // it.
    tagRef_ = parts.Format();
    SetTextOnly(MakePreview());
    std::uint8_t extra = 0;
    if (!ReadTail(in, flags, RecordJustify(), extra))
        return false;
    editable_ = extra != 0;
    return true;
}

// --- Report and editing -----------------------------------------------------

void PointElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    const TagRefParts parts = TagRefParts::Parse(tagRef_);
    AddDescriptionLine(*this, number, lines, subnumber,
                       Str(parts.kind == 'A' ? kStrAnalogPointType : kStrDigitalPointType));
    // Every kind but 'A' gets the digital bit, so register and bit references are named as digital
    // tags.
    const std::uint16_t tag = static_cast<std::uint16_t>((parts.number & kNumberMask) | (parts.kind == 'A' ? 0 : 0x8000));
    const std::string name = GetTagName(tag);
    // The long name is taken from the same list position as the type.
    const std::string longName =
        GetListItem(Str(DisplayTypeNamesId(parts.kind)), DisplayTypePosition(parts.kind, parts.type));
    lines.push_back(FormatText(Str(kStrPointTagLine), name.c_str(), longName.c_str(), GetText().c_str()));
    DescribeStyle(lines);
    lines.push_back(FormatText(Str(kStrPointStyleLine), GetWidth(), GetOffset(), Str(editable_ ? kStrTrue : kStrFalse)));
    DescribeColorOrShowHide(GetColors(), GetShowHide(), lines);
    GetDynBlink().Describe(lines);
    GetDynPosition().Describe(lines);
    // An empty line ends the element's part of the report.
    lines.emplace_back();
}

void PointElem::Edit(TWindow* parent)
{
    const char kind = TagRefParts::Parse(tagRef_).kind;
    // Register and bit references must be converted first; if the user declines, nothing changes
    // and no sheet opens. Conversion drops the old number: 'B' becomes "D0001.PV" and 'R' becomes
    // "A0001.PV".
    if (kind == 'R' || kind == 'B') {
        if (!AskConvertOldKind(parent))
            return;
        SetTagRef(kind == 'B' ? "D0001.PV" : "A0001.PV");
    }
    OpenElementSheet(kSheetKind, *this, parent);
}

void RegisterPointElemKind()
{
    ElementKind kind;
    kind.name = "tag display";
    kind.type = typeid(PointElem);
    // Lets this kind read records whose codes no other kind names.
    kind.readsOtherCodes = true;
    // Records are read into a placeholder with an empty reference, and ReadRecord then rebuilds
    // the reference.
    kind.read = [](const ElementReadContext&) { return std::make_unique<PointElem>(TRect(0, 0, 80, 80), "", true); };
    kind.tools = {
        {PointElem::kAnalogTool, "point", ToolPanels::All,
         [](const ElementPlacement& p) { return NewPointElem(p.a, p.b, false); }},
        {PointElem::kDigitalTool, "digpoint", ToolPanels::All,
         [](const ElementPlacement& p) { return NewPointElem(p.a, p.b, true); }},
    };
    // Matches the name GetTypeName returns.
    kind.typeNames = {"analog"};
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 0;
    kind.tools[0].barPlace = 40;
    RegisterElementKind(std::move(kind));
}
