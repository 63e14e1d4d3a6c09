#pragma once
// passDlg: the "Passwords" page of the system settings sheet, on graphic
// panels. It edits the panel's three numeric passwords of up to 6 digits in
// system record 103: "Off&line" in slot 1, "Graphic &Page Drive" in slot 2
// and "Over&view Drive Out" in slot 4. Slot 3 keeps a password it holds and
// is otherwise written empty like the others. Every Apply writes the whole
// record.

#include "plintvlr/comms/passwords.h"
#include "plintvlr/elements/ui/zk_prop_page.h"

#include <array>

class TEdit;

inline constexpr int IDD_PASSWORDS_PAGE = 4400;
inline constexpr int IDC_PASSWORD_OFFLINE = 187;
inline constexpr int IDC_PASSWORD_PAGE_DRIVE = 188;
inline constexpr int IDC_PASSWORD_OVERVIEW_DRIVE = 189;

class passDlg : public TZKPropPage {
public:
    explicit passDlg(TPropertySheet* sheet);
    ~passDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    int Apply(TNotify& notify) override;

protected:
    void SetupWindow() override;

private:
    void LoadPasswords();
    // False when the project refused the write (it has said why).
    bool SavePasswords();
    void CmPasswordChanged();

    std::array<TEdit*, 3> edits_{};
    PasswordsRecord record_;
    bool loading_ = false;
};

void RegisterPasswordsTemplate();
