#pragma once
// A function key. It lies off the page: all four sides are -(key + 1) x 100.

#include "plintvlr/dataelements/kept_record_elem.h"
#include "plintvlr/elements/element_roles.h"

#include <string>

class EFKeyElem : public KeptRecordElem, public FunctionKeyElement {
public:
    static constexpr std::uint8_t kCode = 0x0D;

    EFKeyElem(int keyNumber, bool keySet);

    TRect Select(bool select) override;
    std::unique_ptr<SizeRect> Clone() const override;

    int GetKeyNumber() const override { return keyNumber_; }
    void SetKeyNumber(int keyNumber) override;
    bool IsKeySet() const { return keySet_; }
    const std::string& GetLegend() const override { return legend_; }
    // Whether the key's stored operation is a recipe operation.
    bool HasRecipeOperation() const;
    // The key's stored operation as a function string: empty for a recipe
    // operation and for a key without a record.
    std::string GetFunctionString() const;

protected:
    std::size_t MeasureRecord(RecordReader in) const override;
    void TakeFromRecord() override;

private:
    static constexpr int kOperationOffset = 12;
    static constexpr int kLegendLength = 9;

    std::int32_t keyNumber_ = 0;
    std::string legend_;
    bool keySet_ = false;
};

// The function-key kind: code 0x0D; keys have no tool, the key bar makes them.
void RegisterEFKeyElemKind();
