#pragma once
// What an operator control holds: either a function string (a key
// operation) or a recipe operation, and the flag that says which one the
// panel runs. Touch regions, push buttons and function keys carry one.
//
// Stored form, inside the element's record: the recipe operation's code when
// the flag is set, else the function string with its terminator. Readers
// tell them apart by the second byte (38, 39 or 40: a recipe operation).

#include "plintvlr/dataelements/key_operation.h"
#include "plintvlr/db/project_uses.h"
#include "plintvlr/elements/record_reader.h"
#include "plintvlr/elements/record_writer.h"
#include "plintvlr/tables/recipe_op.h"

#include <array>
#include <cstdint>
#include <span>

class TIdCounter;
class TRecipeArray;

// The program's recipe list; where none is installed (a fuzz target, a test
// of the element model) an empty list of the operations' own.
TRecipeArray& GetOperationRecipeList();

// Whether stored operation bytes begin a recipe operation.
bool IsStoredRecipeOperation(std::span<const std::uint8_t> bytes);

class TOperation {
public:
    // No recipe group, the function string of a new key operation.
    TOperation();
    // Copies take a use of the recipe group as the recipe operation does,
    // and assignment moves it; destruction gives it back.
    TOperation(const TOperation& other) = default;
    TOperation& operator=(const TOperation& other) = default;
    ~TOperation() = default;

    TRecipeOp& GetRecipeOp() { return recipeOp_; }
    const TRecipeOp& GetRecipeOp() const { return recipeOp_; }
    bool IsRecipe() const { return recipeFlag_ != 0; }
    void SetRecipeFlag(bool on) { recipeFlag_ = on ? 1 : 0; }
    // No group, neither Load nor Transfer: gives back the use of the group.
    void ResetRecipeOp();

    // The function string's characters, without the terminator.
    std::span<const std::uint8_t> GetFunctionString() const;
    // Takes at most 65 characters, up to a terminator.
    void SetFunctionString(std::span<const std::uint8_t> bytes);
    // The key operation of the function string; a recipe operation gives
    // type 8.
    TFkey GetKeyOperation() const;

    // The stored form at the reader's position: false, the reader failed,
    // when it is cut short, a function string has no terminator or the
    // recipe list refuses the recipe code.
    bool ReadOperation(RecordReader& in);
    bool WriteOperation(RecordWriter& out) const;

    // The point word of the key operation; 0 for a recipe operation and for
    // operations without a point.
    std::uint16_t GetOperationTag() const;
    // What the operation names: the key operation's point and a Goto's
    // page, or the recipe operation's group and completion tag.
    void NoteOperationUses(const UseNote& note) const;
    // For an operation with a point: the number from the low 14 bits, the
    // kind analog or digital by the top bits (others keep the kind).
    void SetOperationTag(std::uint16_t tag);

    // With the flag set, the recipe operation takes or gives back its use.
    void SetOperationRecipeInUse(bool inUse);
    void CountOperationRecipeUse(TIdCounter& counter) const;

    // The page report's line of the key operation, or the recipe operation's lines.
    void DescribeOperation(ReportLines& lines) const;

private:
    TRecipeOp recipeOp_;
    std::uint8_t recipeFlag_ = 0;
    std::array<std::uint8_t, TFkey::kStringSize> string_{};
};
