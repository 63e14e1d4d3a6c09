#pragma once
// A function key: the legend the panel shows for a key and the operation the
// key runs. A key lives in the key list of a graphic page, of one of the
// project's four key sets, or of the system settings (the arrow keys), never
// among the drawn elements: all four sides of its rectangle are
// -(key + 1) x 100, so it never shows on the page or answers a click.
//
// Record (code 0x0D): 0x0D, 0, the key number's low byte, the legend padded
// with blanks to nine characters, then the stored operation (the function
// string with its terminator, or a recipe operation's code).

#include "plintvlr/dataelements/operation.h"
#include "plintvlr/elements/element_roles.h"
#include "plintvlr/elements/size_rect.h"

#include <string>

class EFKeyElem : public SizeRect, public TOperation, public FunctionKeyElement {
public:
    static constexpr std::uint8_t kCode = 0x0D;
    static constexpr int kLegendLength = 9;
    // The names the key's two dialogs register under: the dialog of page
    // keys and standalone keys, and the dialog of the key sets' keys.
    static constexpr const char* kSheetKind = "function key";
    static constexpr const char* kKeySetSheetKind = "key-set function key";

    // An unconfigured key: an empty legend and a Direct write of point 0.
    EFKeyElem(int keyNumber, bool keySet);
    EFKeyElem(const EFKeyElem& other) = default;

    TRect Select(bool select) override;
    std::unique_ptr<SizeRect> Clone() const override;
    bool ReadRecord(RecordReader& in) override;
    // Writes nothing (and succeeds) for an unconfigured or empty key.
    bool WriteRecord(RecordWriter& out) const override;
    void Edit(TWindow* parent) override;
    void Describe(int number, ReportLines& lines, int subnumber) const override;
    std::uint16_t GetTag() const override;
    // Its own tags and those its operation names.
    void NoteUses(const UseNote& note) const override;
    void SetTag(std::uint16_t tag) override;
    void SetRecipeInUse(bool inUse) override;
    void CountRecipeUse(TIdCounter& counter) const override;

    int GetKeyNumber() const override { return keyNumber_; }
    void SetKeyNumber(int keyNumber) override;
    const std::string& GetLegend() const override { return legend_; }
    // At most nine characters are kept.
    void SetLegend(const std::string& legend);
    bool IsKeySet() const { return keySet_ != 0; }
    // Whether the key's operation is a recipe operation.
    bool HasRecipeOperation() const { return IsRecipe(); }

    // Whether the key has nothing the panel would run or show: not a recipe
    // operation, an empty function string and an empty legend.
    bool IsEmptyKey() const;
    // Whether it would be written at all: not an unconfigured Direct write
    // and not empty.
    bool IsConfigured() const;
    // Back to the unconfigured operation (a Direct write of point 0); the
    // legend stays.
    void SetUnconfiguredOperation();

    // Whether the operation's point is an older project's register or bit
    // address, which the engineer converts before editing it.
    bool HasOldPointKind() const;
    // A bit becomes digital tag 1, a register analog tag 1.
    void ConvertOldPointKind();

private:
    std::int32_t keyNumber_ = 0;
    std::string legend_;
    std::uint8_t keySet_ = 0;
};

// The legend as the panel's key label length reads it: cut to `labelLength`
// characters (at a terminator), then blanks cleared from the ninth character
// back to the first one that is not a blank.
std::string ReadKeyLegend(const std::uint8_t* bytes, int labelLength);

// The function-key kind: code 0x0D; keys have no tool, the key bar makes them.
void RegisterEFKeyElemKind();
