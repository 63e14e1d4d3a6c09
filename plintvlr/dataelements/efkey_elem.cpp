/*
 * Keeps a function key's legend, key number and operation, reads and writes its 0x0D record, and
 * opens one of two dialogs depending on whether the key belongs to a key set. The legend is read
 * through the open project's panel label length. Writing skips keys that IsConfigured rejects, and
 * Edit converts older register or bit points before any dialog opens.
 */
#include "plintvlr/dataelements/efkey_elem.h"

#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/elements/text_support.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint8_t kBlank = ' ';

// The operation a new or reset key carries: a TFkey whose point is set to 0.
TFkey UnconfiguredKey()
{
    TFkey key;
    key.SetPointNumber(0);
    return key;
}

// Asked anew on each read from the open database's panel type, so a legend reads differently on
// panels with other label lengths.
int KeyLabelLength()
{
    return Quellstor(_QSglobals.GetDatabase().GetPanelType()).GetKeyLabelLength();
}

}  // namespace

std::string ReadKeyLegend(const std::uint8_t* bytes, int labelLength)
{
    std::array<char, EFKeyElem::kLegendLength + 1> legend{};
    // A negative length reads as no legend, and copying also stops at the first zero byte. With
    // length 9 and the bytes 'AB' followed by seven blanks, the loop below clears indexes 8 down
    // to 2, giving 'AB'. With length 6, index 8 is still 0, so the loop stops at once.
    const int length = std::clamp(labelLength, 0, EFKeyElem::kLegendLength);
    for (int i = 0; i < length && bytes[i] != 0; ++i)
        legend[i] = static_cast<char>(bytes[i]);
    // The panel pads legends with blanks: only those from the ninth character
    // back are dropped, so a shorter label keeps the blanks inside its length.
    // An all-blank legend keeps its first blank, as it is written with it.
    for (int i = EFKeyElem::kLegendLength - 1; i > 0 && legend[i] == kBlank; --i)
        legend[i] = 0;
    return std::string(legend.data());
}

EFKeyElem::EFKeyElem(int keyNumber, bool keySet) : keySet_(keySet ? 1 : 0)
{
    SetUnconfiguredOperation();
    SetKeyNumber(keyNumber);
}

TRect EFKeyElem::Select(bool)
{
    return {};
}

std::unique_ptr<SizeRect> EFKeyElem::Clone() const
{
    return std::make_unique<EFKeyElem>(*this);
}

void EFKeyElem::SetKeyNumber(int keyNumber)
{
    keyNumber_ = keyNumber;
    // Key 0 gives all four sides -100 and key 3 gives -400, so each key's rectangle is distinct
    // and off the page.
    const int side = -(keyNumber + 1) * 100;
    SetRect({side, side, side, side});
}

void EFKeyElem::SetLegend(const std::string& legend)
{
    // find returns npos when there is no zero byte, so min keeps the first nine characters;
    // otherwise the legend ends at the first zero.
    legend_ = legend.substr(0, std::min(legend.find('\0'), static_cast<std::size_t>(kLegendLength)));
}

void EFKeyElem::SetUnconfiguredOperation()
{
    SetRecipeFlag(false);
    ResetRecipeOp();
    SetFunctionString(UnconfiguredKey().FunctionBytes());
}

bool EFKeyElem::IsEmptyKey() const
{
    return !IsRecipe() && GetFunctionString().empty() && legend_.empty();
}

bool EFKeyElem::IsConfigured() const
{
    if (!IsRecipe()) {
        const TFkey key = GetKeyOperation();
        // A Direct write to point 0 counts as unconfigured even when the key has a legend.
        if ((key.GetType() == TFkey::kWrite || key.GetType() == TFkey::kWriteValueCrCr) && key.GetPointNumber() == 0)
            return false;
    }
    return IsRecipe() || !legend_.empty() || !GetFunctionString().empty();
}

bool EFKeyElem::ReadRecord(RecordReader& in)
{
    std::uint8_t head[3 + kLegendLength] = {};
    // The operation is read before the legend is parsed, so a cut-short operation fails the whole
    // record and leaves the legend and key number unchanged.
    if (!in.ReadBytes(head, sizeof head) || !ReadOperation(in))
        return false;
    legend_ = ReadKeyLegend(head + 3, KeyLabelLength());
    SetKeyNumber(head[2]);
    return true;
}

bool EFKeyElem::WriteRecord(RecordWriter& out) const
{
    if (!IsConfigured())
        return true;
    // Trailing blanks go, yet an all-blank legend keeps its first one: the
    // engineer gave the key a legend.
    std::string legend = legend_;
    while (legend.size() > 1 && legend.back() == ' ')
        legend.pop_back();
    // For example, 'AB' is written as 'AB' plus seven blanks, and an empty legend as nine blanks.
    legend.resize(kLegendLength, ' ');
    out.WriteByte(kCode);
    out.WriteByte(0);
    out.WriteByte(static_cast<std::uint8_t>(keyNumber_ & 0xFF));
    out.WriteBytes(reinterpret_cast<const std::uint8_t*>(legend.data()), kLegendLength);
    if (out.Failed())
        return false;
    return WriteOperation(out);
}

bool EFKeyElem::HasOldPointKind() const
{
    if (IsRecipe())
        return false;
    const TFkey key = GetKeyOperation();
    return key.GetType() != TFkey::kMacro && (key.GetKind() == TFkey::kRegister || key.GetKind() == TFkey::kBit);
}

void EFKeyElem::ConvertOldPointKind()
{
    TFkey key = GetKeyOperation();
    // The rebuilt function string replaces the old one before the dialog opens, so the conversion
    // stays even if the dialog is then cancelled.
    key.SetPointWord(key.GetKind() == TFkey::kBit ? 0x8001 : 0x0001);
    SetFunctionString(key.FunctionBytes());
}

void EFKeyElem::Edit(TWindow* parent)
{
    if (HasOldPointKind()) {
        if (!AskConvertOldKind(parent))
            return;
        ConvertOldPointKind();
        // A key of the key sets is stored by the key-set dialog, not the page.
        if (ActivePageEditor* editor = GetActivePageEditor(); editor && !IsKeySet())
            editor->SetPageModified();
    }
    OpenElementSheet(IsKeySet() ? kKeySetSheetKind : kSheetKind, *this, parent);
}

void EFKeyElem::Describe(int number, ReportLines& lines, int) const
{
    lines.push_back(FormatText(Str(kStrFunctionKeyLine), number, keyNumber_, legend_.c_str()));
    DescribeOperation(lines);
    lines.emplace_back();
}

std::uint16_t EFKeyElem::GetTag() const
{
    return GetOperationTag();
}

void EFKeyElem::NoteUses(const UseNote& note) const
{
    SizeRect::NoteUses(note);
    NoteOperationUses(note);
}

void EFKeyElem::SetTag(std::uint16_t tag)
{
    SetOperationTag(tag);
}

void EFKeyElem::SetRecipeInUse(bool inUse)
{
    SetOperationRecipeInUse(inUse);
}

void EFKeyElem::CountRecipeUse(TIdCounter& counter) const
{
    CountOperationRecipeUse(counter);
}

void RegisterEFKeyElemKind()
{
    ElementKind kind;
    kind.name = "function key";
    kind.type = typeid(EFKeyElem);
    kind.codes = {EFKeyElem::kCode};
    // Key number 0 is replaced by the one the record holds. The context tells whether the key
    // belongs to a key set, which picks its dialog.
    kind.read = [](const ElementReadContext& context) { return std::make_unique<EFKeyElem>(0, context.keySet); };
    kind.typeNames = {"square"};
    kind.functionKey = true;
    // Every key's place counts as stored, since its rectangle follows from the key number its
    // record holds.
    kind.hasStoredPlace = [](const SizeRect&) { return true; };
    RegisterElementKind(std::move(kind));
}
