#pragma once
// p68advDlg: "Protocol 68 Advanced Choices" (dialog 11400), the settings of
// protocol 68: a single node or several (multidrop) with their names, and
// whether the panel may write to the PLC.

#include "plintvlr/comms/ui/advanced_protocol_dlg.h"

class TButton;
class TEdit;
class TListBox;
class TRadioButton;

inline constexpr int IDD_P68_ADVANCED = 11400;
inline constexpr int IDC_P68_SINGLE_NODE = 200;
inline constexpr int IDC_P68_MULTIDROP = 253;
inline constexpr int IDC_P68_READ_ONLY = 204;
inline constexpr int IDC_P68_READ_WRITE = 251;
inline constexpr int IDC_P68_NAMES = 543;
inline constexpr int IDC_P68_NAME_LABEL = 190;
inline constexpr int IDC_P68_NAME = 195;
inline constexpr int IDC_P68_ADD = 163;
inline constexpr int IDC_P68_REMOVE = 228;
inline constexpr int IDC_P68_HELP = 209;

class p68advDlg : public TAdvancedProtocolDlg {
public:
    p68advDlg(TWindow* parent, std::uint16_t key, RecordBytes shown, TResId resId = TResId(),
              TModule* module = nullptr);
    ~p68advDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    void CmOk() override;

protected:
    void SetupWindow() override;

private:
    void EnableNodes(bool enable);
    void SingleNode();
    void Multidrop();
    void NameFocused();
    void NameLeft();
    // Adds the name the field holds to the list and empties the field.
    void TakeTypedName();
    void Add();
    void Remove();

    TRadioButton* single_;
    TRadioButton* multidrop_;
    TRadioButton* readOnly_;
    TRadioButton* readWrite_;
    TListBox* names_;
    TEdit* name_;
};

void RegisterP68AdvancedTemplate();
