#pragma once
// The "Message Display" sheet of a message display: the Message page picks
// the tag and the message table and sets the text style, the Position page
// the position dynamic. A table chosen in the list shows its messages on the
// page at once, the text style changes at once, the tag on Apply; Cancel puts
// back the table, tag and style the page opened with, or last applied.
//
// While a Message page is open its window is held in the program-wide slot
// beside the message-table registry (MessagePageSlot): the message table
// editor and browser tell it there when tables were added, renamed or
// deleted, and the page takes the list afresh. The sheet keeps the page
// editor disabled, so no second Message page can open meanwhile.

#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/elements/ui/text_sheets.h"

#include <cstdint>

class MessageElem;
class TComboBox;
class TPositionPage;
class TTagComboBox;

inline constexpr int IDD_MESSAGE_PAGE = 10100;
inline constexpr int IDC_MESSAGE_TAG = 192;
inline constexpr int IDC_MESSAGE_TABLE = 11110;
inline constexpr int kMessagePageHelp = 613;
inline constexpr int kMessageSheetIcon = 11337;
// The longest table name the list shows.
inline constexpr std::size_t kMessageTableNameLimit = 100;

void RegisterMessageSheetTemplates();

class TMessagePage : public TTextStylePage {
public:
    TMessagePage(TDynFillSheet* sheet, MessageElem& element, ActivePageEditor* canvas, TModule* module = nullptr);
    ~TMessagePage() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    int Apply(TNotify& notify) override;
    void Reset(TNotify& notify) override;

    TTagComboBox& TagList() { return *tagCombo_; }
    TComboBox& TableList() { return *tables_; }
    // The table number of the list's selection; -1 for none.
    std::int32_t SelectedTable() const;

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

private:
    LRESULT EvTagChosen(WPARAM id, LPARAM kindChanged);
    LRESULT EvTablesChanged(WPARAM, LPARAM);
    void EvTableChange();
    // The project's tables, the one numbered `select` selected (none when absent).
    void FillTableList(std::int32_t select);
    void LeaveSlot();

    MessageElem& element_;
    int tag_;
    std::int32_t startTable_;
    std::uint16_t startTag_;
    TRect startPlace_;
    TTagComboBox* tagCombo_;
    TComboBox* tables_;
    HWND registered_ = nullptr;
};

class EditMsgElemDlg : public TDynFillSheet {
public:
    EditMsgElemDlg(TMDIClient* client, MessageElem& element, ActivePageEditor* canvas, TModule* module = nullptr);

    TMessagePage& MessagePage() { return *page_; }
    TPositionPage& PositionPage() { return *position_; }

private:
    TMessagePage* page_;
    TPositionPage* position_;
};

// Registers the sheet as the message display's Edit (element_sheets.h).
void RegisterMessageDisplayDialog();
