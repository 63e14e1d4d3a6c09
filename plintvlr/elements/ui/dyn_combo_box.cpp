/*
 * Keeps a fixed list of texts in entries_ and shows only some of them in the drop-down list, so
 * every public index refers to entries_ while the base class counts drop-down places. SelectIndex,
 * SetIndex and GetSelIndex translate between the two by comparing whole texts, searching linearly
 * each time. Because matching is by text, two owned entries with the same text both map to one
 * drop-down place, and GetSelIndex reports the first of them.
 */
#include "plintvlr/elements/ui/dyn_combo_box.h"

namespace {

constexpr std::size_t kInitialRoom = 11;

}  // namespace

TDynComboBox::TDynComboBox(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TComboBox(parent, resourceId, textLimit, module)
{
    entries_.reserve(kInitialRoom);
}

TDynComboBox::~TDynComboBox() = default;

int TDynComboBox::AddString(const char* text)
{
    // A null text is stored as an empty string. The returned index is the new entry's place in
    // entries_, which is not its place in the drop-down list.
    entries_.emplace_back(text ? text : "");
    return static_cast<int>(entries_.size()) - 1;
}

int TDynComboBox::ShownAt(const std::string& text) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetString(i) == text)
            return i;
    }
    return -1;
}

int TDynComboBox::SelectIndex(int n)
{
    if (n < 0 || n >= GetEntryCount())
        return -1;
    const std::string& text = entries_[static_cast<std::size_t>(n)];
    // An entry already shown is reused, so selecting it twice never adds a second copy to the
    // drop-down list.
    int at = ShownAt(text);
    if (at < 0)
        at = TComboBox::AddString(text.c_str());
    return TComboBox::SetSelIndex(at);
}

int TDynComboBox::SetIndex(int n)
{
    if (n < 0 || n >= GetEntryCount())
        return -1;
    const int at = ShownAt(entries_[static_cast<std::size_t>(n)]);
    // When the entry is not shown, nothing is removed and the drop-down list's count is returned
    // instead of -1.
    if (at < 0)
        return GetCount();
    // This calls the overriding GetSelIndex, so the selection is compared as an owned-list index
    // with n and not as a drop-down place.
    const bool wasSelected = GetSelIndex() == n;
    const int result = DeleteString(at);
    if (wasSelected && GetCount() > 0)
        TComboBox::SetSelIndex(0);
    return result;
}

int TDynComboBox::GetSelIndex() const
{
    const int at = TComboBox::GetSelIndex();
    if (at < 0)
        return -1;
    const std::string text = GetString(at);
    // For duplicate texts the lowest owned index wins.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}
