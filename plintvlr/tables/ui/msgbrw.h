#pragma once
// msgbrw, "Message Table Browser": the names of the project's message
// tables, sorted. Choosing one shows it in the message table editor; Cut,
// Copy and Paste move whole tables through the clipboard. It is opened by
// the editor only and closes with it.

#include "plintvlr/shell/mdi_dialog.h"

#include <cstdint>

class Menv_registry;
class TCommandEnabler;
class TListBox;
class TMDIClient;

inline constexpr int IDD_MESSAGE_TABLE_BROWSER = 9900;
inline constexpr int kMessageTableBrowserPositionId = 9900;
inline constexpr int kMessageTableBrowserHelp = 605;
inline constexpr int IDC_MSG_BROWSER_LIST = 196;
inline constexpr int IDC_MSG_BROWSER_HELP = 9;
// The editor to the browser: select the name of table lParam (none for -1).
inline constexpr UINT kSelectShownTableMessage = 32970;

void RegisterMessageTableBrowserTemplate();

class msgbrw : public TMDIDialog {
public:
    msgbrw(TMDIClient* client, Menv_registry*& registry);
    ~msgbrw() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    TListBox* GetList() const { return list_; }

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

    void FillList();
    void EvListSelChange();
    LRESULT EvTableChanged(WPARAM what, LPARAM number);
    LRESULT EvSelectShownTable(WPARAM, LPARAM number);
    void CmEditCut();
    void CmEditCopy();
    void CmEditPaste();
    void CeEditCutCopy(TCommandEnabler& enabler);
    void CeEditPaste(TCommandEnabler& enabler);

private:
    // The selected name's table number; 0 when none is selected or registered.
    std::uint32_t SelectedTable(std::string& name) const;
    void TellOthers(bool cut, std::uint32_t number);

    TListBox* list_;
    Menv_registry*& registry_;
};
