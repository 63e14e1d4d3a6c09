/*
 * Holds an operator control's operation as a zero-padded function-string buffer, a recipe
 * operation and a flag choosing between them. ReadOperation looks at the bytes at the reader to
 * tell which form is stored and fills that side, and WriteOperation writes the side the flag
 * picks. Tag, use and report queries go through the recipe operation when the flag is set,
 * otherwise through a TFkey parsed from the function string, and SetOperationTag rewrites the
 * string from that parsed key.
 */
#include "plintvlr/dataelements/operation.h"

#include "plintvlr/db/tag_names.h"
#include "plintvlr/tables/recipe_groups.h"

#include <algorithm>

TRecipeArray& GetOperationRecipeList()
{
    if (TRecipeArray* recipes = GetProjectRecipeList())
        return *recipes;
    // One empty list shared by every operation when the project installs none.
    static TRecipeArray none;
    return none;
}

bool IsStoredRecipeOperation(std::span<const std::uint8_t> bytes)
{
    // At least two bytes: the lead code, then the load, transfer or load-and-transfer code.
    return bytes.size() >= 2 && bytes[0] == TRecipeOp::kCodeLead &&
           (bytes[1] == TRecipeOp::kCodeLoad || bytes[1] == TRecipeOp::kCodeTransfer ||
            bytes[1] == TRecipeOp::kCodeLoadTransfer);
}

TOperation::TOperation() : recipeOp_(GetOperationRecipeList())
{
    const TFkey fresh;
    SetFunctionString(fresh.FunctionBytes());
}

void TOperation::ResetRecipeOp()
{
    recipeOp_.SetGroup(nullptr);
    recipeOp_.SetLoad(false);
    recipeOp_.SetTransfer(false);
}

std::span<const std::uint8_t> TOperation::GetFunctionString() const
{
    // The search stops at kMaxLength, so the span never runs past the characters SetFunctionString
    // can store.
    const auto nul = std::find(string_.begin(), string_.begin() + TFkey::kMaxLength, std::uint8_t{0});
    return {string_.data(), static_cast<std::size_t>(nul - string_.begin())};
}

void TOperation::SetFunctionString(std::span<const std::uint8_t> bytes)
{
    // Zero-filled first, so every byte after the copied characters is a terminator; the copy ends
    // at the input's first zero or kMaxLength, whichever comes first.
    string_.fill(0);
    const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    std::copy_n(bytes.begin(), std::min(static_cast<std::size_t>(nul - bytes.begin()), TFkey::kMaxLength),
                string_.begin());
}

TFkey TOperation::GetKeyOperation() const
{
    TFkey key;
    // A recipe operation yields only a key of the recipe type; its function string is not parsed.
    if (IsRecipe())
        key.SetType(TFkey::kRecipe);
    else
        key.ParseFunctionString(GetFunctionString());
    return key;
}

bool TOperation::ReadOperation(RecordReader& in)
{
    if (in.Failed())
        return false;
    // A view of the rest of the record, so detection looks ahead without consuming.
    const std::span<const std::uint8_t> bytes(in.Position(), in.Remaining());
    if (IsStoredRecipeOperation(bytes)) {
        std::size_t used = 0;
        const auto decoded = TRecipeOp::Decode(bytes, GetOperationRecipeList(), used);
        if (!decoded) {
            in.Fail();
            return false;
        }
        // Decoding took no use: the stored one is part of the saved counts.
        // The assignment takes the element's, which the decoded one's end
        // gives back again.
        recipeOp_ = *decoded;
        recipeFlag_ = 1;
        // Only the bytes the decoder used are consumed.
        return in.Skip(used);
    }
    std::size_t length = 0;
    std::size_t used = 0;
    // Gives the string's length without its terminator and the bytes used including it; no
    // terminator fails the reader.
    if (!MeasureFunctionString(bytes, length, used)) {
        in.Fail();
        return false;
    }
    SetFunctionString(bytes.first(length));
    // Clears the recipe side so its group use is given back once the function string rules.
    ResetRecipeOp();
    recipeFlag_ = 0;
    return in.Skip(used);
}

bool TOperation::WriteOperation(RecordWriter& out) const
{
    if (IsRecipe()) {
        std::vector<std::uint8_t> code;
        recipeOp_.Encode(code);
        return out.WriteBytes(code.data(), code.size());
    }
    const auto bytes = GetFunctionString();
    out.WriteBytes(bytes.data(), bytes.size());
    // The terminator ReadOperation needs to find the string's end.
    return out.WriteByte(0);
}

std::uint16_t TOperation::GetOperationTag() const
{
    return IsRecipe() ? 0 : GetKeyOperation().GetPointWord();
}

void TOperation::NoteOperationUses(const UseNote& note) const
{
    // The completion tag for a recipe operation, the key's point word otherwise.
    NoteTagReference(note, IsRecipe() ? recipeOp_.GetCompletionTag() : GetOperationTag());
    if (IsRecipe()) {
        if (const std::uint16_t group = recipeOp_.GetGroupNumber())
            note(UseKind::RecipeGroup, group);
        // A load holds a value for each tag of its group, in their order.
        if (recipeOp_.IsLoad())
            if (const TRecipeGroup* group = recipeOp_.GetGroup())
                for (const std::uint16_t tag : group->GetTags())
                    NoteTagReference(note, tag);
        return;
    }
    // Only a positive Goto page is noted.
    if (const int page = GetKeyOperation().GetGotoPage(); page > 0)
        note(UseKind::Page, static_cast<std::uint32_t>(page));
}

void TOperation::SetOperationTag(std::uint16_t tag)
{
    if (IsRecipe())
        return;
    TFkey key = GetKeyOperation();
    const int type = key.GetType();
    // Only types from kRamp to kWriteValueCrCr carry a point; others, and numbers the key refuses,
    // leave the string unchanged.
    if (type < TFkey::kRamp || type > TFkey::kWriteValueCrCr)
        return;
    if (!key.SetPointNumber(tag & 0x3FFF))
        return;
    // Top two bits 0 give analog and 2 digital: 0x8005 sets point 5, digital.
    const int kindBits = tag >> 14;
    if (kindBits == 0)
        key.SetKind(TFkey::kAnalog);
    else if (kindBits == 2)
        key.SetKind(TFkey::kDigital);
    SetFunctionString(key.FunctionBytes());
}

void TOperation::SetOperationRecipeInUse(bool inUse)
{
    if (IsRecipe())
        recipeOp_.SetHoldsUse(inUse);
}

void TOperation::CountOperationRecipeUse(TIdCounter& counter) const
{
    if (IsRecipe())
        recipeOp_.CountRecipeUse(counter);
}

void TOperation::DescribeOperation(ReportLines& lines) const
{
    if (IsRecipe()) {
        // Tag names in the recipe's lines are looked up by tag number.
        recipeOp_.PrintText(lines, [](std::uint16_t tag, std::string& name) { return GetTagName(tag, name); });
        return;
    }
    GetKeyOperation().Describe(lines);
}
