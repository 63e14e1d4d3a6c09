#pragma once
// TDualwin: the message table editor's rows, values on the left and texts on
// the right, edited in place. Two list boxes without scroll bars hold the
// rows; they grow with the rows and the window shows a part of them, moved a
// whole row at a time by the window's own scroll bar. Selecting a row tells
// the editor (kRowSelectedMessage); an in-place edit commits when it loses
// the focus, on Tab or Shift+Tab and before a row is added.

#include "platform/ui/window.h"

#include <cstdint>
#include <string>

class TComboBox;
class TEdit;
class TListBox;
class TScrollBar;
class TSpinNumEdit;
class ValueEdit;

inline constexpr int IDC_ROW_WINDOW = 23130;
inline constexpr int IDC_ROW_VALUES = 543;
inline constexpr int IDC_ROW_TEXTS = 709;
inline constexpr int IDC_ROW_TEXT_EDIT = 813;
inline constexpr int IDC_ROW_VALUE_EDIT = 814;
inline constexpr int IDC_ROW_SCROLL = 815;
// To the editor: a row was selected (wParam its index); no row is selected.
inline constexpr UINT kRowSelectedMessage = 1354;
inline constexpr UINT kSelectionClearedMessage = 1355;
// The longest message text.
inline constexpr int kMostMessageTextChars = 200;

// A text row's item data: the text number and the entry flag.
inline std::uintptr_t RowItemData(std::int32_t textNumber, std::int32_t flag)
{
    return (static_cast<std::uint32_t>(textNumber) & 0xFFFFu) | (static_cast<std::uint32_t>(flag) << 16);
}
inline std::int32_t RowTextNumber(std::uintptr_t data) { return static_cast<std::int32_t>(data & 0xFFFFu); }
inline std::int32_t RowFlag(std::uintptr_t data) { return static_cast<std::int32_t>((data >> 16) & 0xFFFFu); }

class TDualwin : public TWindow {
public:
    // The chooser, type box and decimal places edit are the editor's.
    TDualwin(TWindow* editor, TComboBox* textChooser, TComboBox* typeBox, TSpinNumEdit* decimals);
    ~TDualwin() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    void NewEntry();
    // The rows left; below 1 when nothing was selected.
    int RemoveSelected();
    void ClearSelection();
    void SetRowCount(int rows);
    // Commits an open in-place edit.
    void CommitEdits();
    // Selects the row in both columns and scrolls it into view, opening no
    // edit: a row the editor points the engineer at.
    void ShowRow(int row);

    TListBox* GetValueList() const { return values_; }
    TListBox* GetTextList() const { return texts_; }
    TEdit* GetTextEdit() const { return textEdit_; }
    ValueEdit* GetValueEdit() const { return valueEdit_; }
    TScrollBar* GetScrollBar() const { return scroll_; }
    int GetScrollPos() const { return position_; }
    void GetScrollRange(int& min, int& max) const;
    int GetItemHeight() const;
    // The window's height for this many rows.
    int HeightForRows(int rows) const;

    // Places the lists for a window of that size (the editor's frames); the
    // value column `valueWidth` wide.
    void Layout(int valueWidth, int width, int height);

    bool PreProcessMsg(MSG& msg) override;

protected:
    void SetupWindow() override;
    void EvValueClick();
    void EvTextClick();
    void EvSetFocus(HWND losing);
    // Takes out the rows that hold neither a value nor a text.
    void DropBlankRows();
    void EvValueEditKillFocus();
    void EvTextEditKillFocus();
    void EvTextEditUpdate();
    void EvVScroll(UINT code, UINT position, HWND bar);
    LRESULT EvNextDlgCtl(WPARAM previous, LPARAM);
    void EvClose();
    LRESULT EvClickHandled(WPARAM id, LPARAM before);

private:
    bool IsDigital() const;
    void SelectBoth(int row);
    void OpenValueEdit(int row);
    void OpenTextEdit(int row);
    void PlaceValueEdit(int row);
    void PlaceTextEdit(int row);
    void CommitValueEdit();
    void CommitTextEdit();
    // Hides an in-place edit; the focus it has goes to its row's list.
    void HideEdit(TWindow& edit, TListBox& list);
    // Closes an open in-place edit without taking what was typed.
    void DropEdits();
    // Selects the row and opens the edit that takes its typing.
    void EditRow(int row);
    void MoveByTab(bool back);
    void StepByTab(bool back);
    // Tab past the last row: what was typed is kept, a blank row goes, and
    // the focus goes on to the editor's next control.
    void LeaveRows();
    void ScrollTo(int position);
    // Scrolls so that the row is one of the rows shown.
    void ScrollIntoView(int row);
    int VisibleRows() const;
    // The row of a list as the list draws it, in the window's coordinates.
    TRect RowRect(const TListBox& list, int row) const;

    TWindow* editor_;
    TListBox* texts_;
    TListBox* values_;
    TComboBox* chooser_;
    TComboBox* typeBox_;
    TSpinNumEdit* decimals_;
    TEdit* textEdit_ = nullptr;
    ValueEdit* valueEdit_ = nullptr;
    TScrollBar* scroll_ = nullptr;
    std::int32_t nextTemporary_;
    int valueWidth_ = 0;
    int listHeight_ = 0;
    int rangeMin_ = 1;
    int rangeMax_ = 2;
    int position_ = 0;
    int textEditHeight_ = 0;
    bool committing_ = false;
};
