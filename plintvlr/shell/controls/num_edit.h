#pragma once
// TNumEdit: an integer field of a dialog with a range. Only digits get in
// (typed or pasted); the field's own keys (select all, copy, paste, undo)
// work as in any field. While it is typed the text may be empty or outside
// the range; the range is checked when the value is taken (the focus moves
// to another control, OK, Apply), where an empty or out-of-range text is
// refused with "Value must be between <min> and <max>".

#include "platform/ui/controls/edit.h"

class TNumEdit : public TEdit {
public:
    static constexpr UINT kTextLimit = 12;  // with the terminating NUL: 11 characters

    TNumEdit(TWindow* parent, int resourceId, TModule* module = nullptr);

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // The maximum comes first.
    virtual void SetRange(int maximum, int minimum);
    int GetMaximum() const { return maximum_; }
    int GetMinimum() const { return minimum_; }

    // The typed value clamped to [minimum, maximum].
    int GetValue() const;
    // The value a dialog shows on its element while the field is typed in:
    // the typed value while the field would take it; while the text is one
    // it would refuse (empty, out of range), the last value it took (typed,
    // or put there by the program). A preview thus shows only values that
    // would be stored.
    int GetPreviewValue() const;
    // The typed value as it stands; a text beyond the 32-bit range reads as
    // the nearer bound.
    int GetRawValue() const;
    void SetValue(int value);
    // An empty text is taken without a word where it means something of its
    // own (a freed slot); the owner tells it by the field's text.
    void SetEmptyTaken(bool taken) { emptyTaken_ = taken; }
    bool IsEmptyTaken() const { return emptyTaken_; }

protected:
    void EvChar(UINT key, UINT repeat, UINT flags);
    void TextChanged() override;

private:
    int maximum_ = 100;
    int minimum_ = 0;
    bool emptyTaken_ = false;
    // Taken as the program puts a text there or GetPreviewValue reads one
    // the field would take.
    mutable int taken_ = 0;
};
