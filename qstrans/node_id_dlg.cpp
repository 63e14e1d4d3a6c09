/*
 * The node dialog's logic: OK accepts the typed text only when ParseNodeId turns it into a node,
 * writes that node and the background box into the caller's ints, and closes. Any refused text is
 * shown back in a box, the field is cleared and focused again, and the dialog stays open.
 */
#include "qstrans/node_id_dlg.h"

#include "platform/base/prompt.h"
#include "platform/ui/window_api.h"
#include "qstrans/qstrans_strings.h"
#include "qstrans/transfer_resources.h"

#include <string>

const TResponseTable CNodeIdDlg::Responses{&TDialog::Responses, {}};

CNodeIdDlg::CNodeIdDlg(TWindow* parent, int* nodeId, int* background, bool showBackground)
    : TDialog(parent, IDD_NODE_DIALOG), nodeId_(nodeId), background_(background), showBackground_(showBackground)
{
}

int CNodeIdDlg::ParseNodeId(const std::string& text)
{
    // Three digits at most keep the value below 1000, so the sum below can never overflow an int.
    if (text.empty() || text.size() > 3)
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    // The range is checked after the parse: "007" gives 7, while "1" and "128" are whole numbers
    // but still give -1.
    return value >= kLowestNode && value <= kHighestNode ? value : -1;
}

void CNodeIdDlg::SetupWindow()
{
    TDialog::SetupWindow();
    if (!showBackground_)
        ::ShowWindow(GetDlgItem(IDC_BACKGROUND), SW_HIDE);
}

void CNodeIdDlg::CmOk()
{
    const std::string typed = GetDlgItemText(IDC_NODE_ID);
    const int node = ParseNodeId(typed);
    if (node < 0) {
        // The box repeats what was typed, as the field is cleared for the next try.
        const std::string text =
            typed.empty() ? QsString(kStrNodeIdMissing) : QsFormat(kStrNodeIdNotANumber, typed.c_str());
        ShowMessageBox(GetHandle(), text.c_str(), QsString(kStrCaption), MB_OK | MB_ICONEXCLAMATION);
        SetDlgItemText(IDC_NODE_ID, "");
        ::SetFocus(GetDlgItem(IDC_NODE_ID));
        return;
    }
    // Either pointer may be null and is then skipped, but OK still closes the dialog.
    if (nodeId_)
        *nodeId_ = node;
    if (background_)
        *background_ = IsDlgButtonChecked(IDC_BACKGROUND) ? 1 : 0;
    TDialog::CmOk();
}
