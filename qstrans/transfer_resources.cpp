/*
 * Registers everything the transfer program's windows are built from: the comm port window class,
 * the icon taken from the embedded pictures, the main menu, and the templates of the main, port
 * and node dialogs. Everything is registered by the ids in transfer_resources.h, and the main
 * dialog gets its menu by id once both exist. Sizes are in dialog units of 8-point "MS Sans
 * Serif".
 */
#include "qstrans/transfer_resources.h"

#include "platform/base/embedded_file.h"
#include "platform/ui/controls/comm_port.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "qstrans/qstrans_strings.h"

#include <span>

std::span<const EmbeddedFile> TransferPictureFiles();

void RegisterTransferResources()
{
    // The main template names TCommPort::kClassName for its 1x1 IDC_COMMPORT control, so that
    // class is registered along with the templates.
    RegisterCommPortClass();
    // When "qstrans.png" is not among the embedded pictures, no icon is registered.
    if (const EmbeddedFile* icon = FindEmbeddedFile(TransferPictureFiles(), "qstrans.png"))
        RegisterIconResource(IDI_QSTRANS, icon->data, icon->size);

    // File, Settings, Special and Help sit at positions 0 to 3, so "S&pecial" is at position 2,
    // which kSpecialMenu names.
    RegisterMenuTemplate(IDR_MAINMENU, {
        Popup("&File", {MenuItem("E&xit", ID_FILE_EXIT)}),
        Popup("&Settings", {MenuItem("P&ort", ID_SETTINGS_PORT)}),
        Popup("S&pecial", {
            MenuItem("&Erase Flash", ID_SPECIAL_ERASE_FLASH),
            MenuItem("&Goto Transfer", ID_SPECIAL_GOTO_TRANSFER),
        }),
        Popup("&Help", {
            MenuItem("&Help Topics", ID_HELP_CONTENTS),
            MenuSeparator(),
            MenuItem("&About Quellstor Transfer...", ID_APP_ABOUT),
        }),
    });

    // The four radio buttons are one group, one stop for Tab, which lands on
    // the checked one. They are plain radio buttons: "Download Database" and
    // "Download Protocol" may both be chosen, so the dialog checks the one
    // chosen and unchecks the others itself. Their letters, and the buttons',
    // leave Alt and the menu bar's letters (F, S, P, H) to the menu.
    const DWORD field = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    // The status label has SS_NOPREFIX, so an "&" in a status text is shown as it is rather than
    // underlining the next letter. "E&xit Program" uses id 1, the same value as IDOK. The
    // IDC_COMMPORT control is a 1x1 control at the dialog's corner, with no text.
    RegisterDialogTemplate(IDD_QSTRANS_DIALOG, {QsString(kStrCaption), 0, 0, 330, 160,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME, "MS Sans Serif", 8, {
        GroupBox("Transfer", -1, 7, 4, 110, 74),
        RadioButton("Download &Database", IDC_DOWNLOAD_DATABASE, 14, 16, 98, 10, WS_GROUP | WS_TABSTOP),
        RadioButton("Download P&rotocol", IDC_DOWNLOAD_PROTOCOL, 14, 31, 98, 10),
        RadioButton("Download Syste&m Software", IDC_DOWNLOAD_SYSTEM, 14, 46, 98, 10),
        RadioButton("&Upload Database", IDC_UPLOAD_DATABASE, 14, 61, 98, 10),
        GroupBox("Set File Locations", -1, 124, 4, 199, 74, WS_GROUP),
        LText("Database", -1, 131, 17, 62, 8),
        // Named with the button beside it, never typed: no stop for Tab.
        Control("", IDC_DATABASE_NAME, "EDIT", ES_LEFT | (field & ~WS_TABSTOP), 195, 15, 98, 12),
        PushButton("...", IDC_SELECT_DATABASE, 296, 15, 20, 12, WS_TABSTOP),
        LText("Protocol - Comm 1", -1, 131, 32, 62, 8),
        EditText(IDC_PROTOCOL1_NAME, 195, 30, 98, 12, field),
        PushButton("...", IDC_SELECT_PROTOCOL1, 296, 30, 20, 12, WS_TABSTOP),
        LText("Protocol - Comm 2", -1, 131, 47, 62, 8),
        EditText(IDC_PROTOCOL2_NAME, 195, 45, 98, 12, field),
        PushButton("...", IDC_SELECT_PROTOCOL2, 296, 45, 20, 12, WS_TABSTOP),
        LText("System Software", -1, 131, 62, 62, 8),
        EditText(IDC_SYSTEM_NAME, 195, 60, 98, 12, field),
        PushButton("...", IDC_SELECT_SYSTEM, 296, 60, 20, 12, WS_TABSTOP),
        GroupBox("Transfer Status", -1, 7, 82, 316, 48),
        LText("", IDC_STATUS, 14, 94, 302, 8, SS_NOPREFIX),
        Control("", IDC_PROGRESS, "msctls_progress32", 0, 14, 106, 302, 16),
        DefPushButton("S&tart Transfer", IDC_START_TRANSFER, 7, 138, 70, 16, WS_TABSTOP),
        PushButton("&Cancel Transfer", IDC_CANCEL_TRANSFER, 84, 138, 70, 16, WS_TABSTOP),
        PushButton("E&xit Program", IDC_EXIT_PROGRAM, 253, 138, 70, 16, WS_TABSTOP),
        Control("", IDC_COMMPORT, TCommPort::kClassName, 0, 0, 0, 1, 1),
    }});
    // The menu and the dialog template must both be registered before this call, which joins them
    // by id.
    RegisterDialogMenu(IDD_QSTRANS_DIALOG, IDR_MAINMENU);

    // The four radios have the consecutive ids IDC_COM1 to IDC_COM1 + 3, so port index i is the
    // radio IDC_COM1 + i. Unlike the main dialog's radios, these are auto radios and uncheck each
    // other. The right-hand group only shows the fixed line settings; it has no controls to change
    // them.
    RegisterDialogTemplate(IDD_PORT_DIALOG, {"Comm Port Selection", 0, 0, 190, 100,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, "MS Sans Serif", 8, {
        GroupBox("Choose Comm Port", -1, 7, 4, 70, 70),
        AutoRadioButton("Com &1", IDC_COM1, 14, 16, 50, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton("Com &2", IDC_COM1 + 1, 14, 30, 50, 10),
        AutoRadioButton("Com &3", IDC_COM1 + 2, 14, 44, 50, 10),
        AutoRadioButton("Com &4", IDC_COM1 + 3, 14, 58, 50, 10),
        GroupBox("Port Settings are Fixed at", -1, 84, 4, 99, 70),
        LText("Baud Rate: 19200", -1, 91, 16, 85, 8),
        LText("Data Bits: 8", -1, 91, 30, 85, 8),
        LText("Stop Bits: 1", -1, 91, 44, 85, 8),
        LText("Parity: None", -1, 91, 58, 85, 8),
        DefPushButton("&OK", IDOK, 40, 80, 50, 14, WS_GROUP | WS_TABSTOP),
        PushButton("&Cancel", IDCANCEL, 100, 80, 50, 14, WS_TABSTOP),
    }});

    // The node edit takes the typed ID, and the "Background Transfer" check box sits under it; the
    // node dialog test expects this box hidden on a download.
    RegisterDialogTemplate(IDD_NODE_DIALOG, {"Kelmnet Transfer", 0, 0, 160, 70,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, "MS Sans Serif", 8, {
        LText("Enter &Node ID:", -1, 10, 12, 60, 8),
        EditText(IDC_NODE_ID, 72, 10, 40, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        AutoCheckBox("&Background Transfer", IDC_BACKGROUND, 10, 30, 100, 10, WS_TABSTOP),
        DefPushButton("&OK", IDOK, 20, 48, 50, 14, WS_GROUP | WS_TABSTOP),
        PushButton("&Cancel", IDCANCEL, 90, 48, 50, 14, WS_TABSTOP),
    }});
}
