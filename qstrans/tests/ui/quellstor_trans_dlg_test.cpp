// The main dialog as the engineer uses it: the hand-off file's files and the
// protocol names derived from the database, the four choices and the file
// buttons, the start of a transfer (handed to its route, or refused plainly
// without a database), the menu and its fieldbus items, and the place the
// dialog keeps between runs.
#include "qstrans/tests/ui/transfer_fixture.h"

#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/ui/desktop.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_api.h"
#include "qstrans/node_id_dlg.h"
#include "qstrans/transfer_settings.h"

#include <QWidget>

namespace {

using MainDialogTest = TransferFixture;

// The descriptions a file dialog listed, without the patterns the dialog adds.
std::vector<std::string> Descriptions(const TTestDriver::ShownFileDialog& shown)
{
    // Cuts each filter at its last " (", so "Text (*.txt)" leaves "Text". A filter without " ("
    // makes rfind return npos, and substr(0, npos) keeps the whole string.
    std::vector<std::string> out;
    for (const std::string& f : shown.filters)
        out.push_back(f.substr(0, f.rfind(" (")));
    return out;
}

// Opens the dialog on a hand-off that names LINE1.DTB and checks the names derived from the
// database, the colours the dialog hands out, and what stays greyed while no route is set.
TEST_F(MainDialogTest, ShowsTheHandOffFilesAndTheDerivedProtocolNames)
{
    // The second and third arguments come back as protocol names: 141 gives "141.p1e", and 7 gives
    // "07.p2e", padded to two digits.
    WriteDatabase(9, 141, 7, "3.3.0");
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    EXPECT_EQ(dialog.GetCaption(), "Quellstor Transfer Utility");
    EXPECT_EQ(Field(IDC_DATABASE_NAME), "LINE1.DTB");
    EXPECT_EQ(Field(IDC_PROTOCOL1_NAME), "141.p1e");
    EXPECT_EQ(Field(IDC_PROTOCOL2_NAME), "07.p2e");
    EXPECT_EQ(Field(IDC_SYSTEM_NAME), "");
    EXPECT_TRUE(Checked(IDC_DOWNLOAD_DATABASE));
    // A freshly opened dialog shows no running progress. The choice test below depends on a click
    // clearing it again.
    EXPECT_FALSE(dialog.Progress().IsActive());
    // The screenshot is only saved for a person to look at. Nothing here asserts on it.
    const QImage shot = driver.Grab(dialog);
    SaveScreenshot(shot, "qstrans_main_dialog.png");

    // The file name fields read on white; the status line keeps the dialog's colour.
    for (int id : {IDC_DATABASE_NAME, IDC_PROTOCOL1_NAME, IDC_PROTOCOL2_NAME, IDC_SYSTEM_NAME}) {
        TWindow* field = dialog.ChildWithId(id);
        const QImage pixels = driver.Grab(*field);
        // Samples one pixel 4 px in from the right edge, halfway down. The mask 0xFFFFFF drops the
        // alpha byte, so only the RGB white is compared.
        EXPECT_EQ(pixels.pixel(pixels.width() - 4, pixels.height() / 2) & 0xFFFFFFu, 0xFFFFFFu) << id;
        QImage canvas(4, 4, QImage::Format_RGB32);
        TDC dc(canvas);
        // The reply to WM_CTLCOLORSTATIC is an LRESULT that the test reads back as a TBrush
        // pointer. The dialog's handler must therefore return its brush in that form, not null,
        // for every file name field.
        const auto* brush = reinterpret_cast<const TBrush*>(
            dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc), HandleToLParam(field->GetHandle())));
        ASSERT_NE(brush, nullptr) << id;
        EXPECT_EQ(brush->GetColor(), TColor::White);
    }
    QImage canvas(4, 4, QImage::Format_RGB32);
    TDC dc(canvas);
    // A reply of 0 for the status line means the dialog supplies no brush there, which leaves that
    // control in the dialog's own colour.
    EXPECT_EQ(dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc),
                                 HandleToLParam(dialog.GetDlgItem(IDC_STATUS))),
              0);

    // No route yet: what would need one is greyed, and the fieldbus items stay away.
    EXPECT_FALSE(Enabled(IDC_START_TRANSFER));
    // Both Special items report MF_GRAYED because no serial or fieldbus route has been given to
    // the dialog yet.
    EXPECT_EQ(driver.OpenMenuItem(dialog, ID_SPECIAL_ERASE_FLASH), MF_GRAYED);
    EXPECT_EQ(driver.OpenMenuItem(dialog, ID_SPECIAL_GOTO_TRANSFER), MF_GRAYED);
    // The Special popup holds 2 items while the fieldbus items are absent. The fieldbus test shows
    // 5 once they are added.
    EXPECT_EQ(driver.OpenMenuPopup(dialog, kSpecialMenu)->GetMenuItemCount(), 2);
}

TEST_F(MainDialogTest, WithoutAHandOffFileTheFieldsShowABlank)
{
    // The fake routes append one string per call to this log, so an empty log proves nothing was
    // sent.
    RouteLog log;
    CQuellstorTransDlg& dialog = Open();
    // Without a hand-off file, the database field holds a single space while both protocol fields
    // are empty.
    EXPECT_EQ(Field(IDC_DATABASE_NAME), " ");
    EXPECT_EQ(Field(IDC_PROTOCOL1_NAME), "");
    EXPECT_EQ(Field(IDC_PROTOCOL2_NAME), "");

    // Start Transfer says that no file was chosen, not a blank name's file error.
    dialog.SetSerialRoute(std::make_unique<FakeSerialRoute>(log));
    // Whatever dialog opens next is closed with OK, so the start carries on to its message box.
    driver.OnNextDialog([&](TDialog& d) { driver.Click(d, IDOK); });
    // The answer is queued before the click because the box is modal and appears during the click
    // itself.
    driver.AnswerMessageBox(IDOK);
    driver.Click(dialog, IDC_START_TRANSFER);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    const std::string& text = driver.MessageBoxes()[0].text;
    // The text must name the missing choice and must not carry the file error that a blank name
    // would otherwise produce.
    EXPECT_NE(text.find("No database file has been chosen"), std::string::npos) << text;
    EXPECT_EQ(text.find(": No such file"), std::string::npos) << text;
    EXPECT_TRUE(log.calls.empty());
}

// Checks which choices each click clears, and that any click on a choice ends the progress
// display.
TEST_F(MainDialogTest, ChoicesUncheckTheOnesThatCannotGoWithThem)
{
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    // Progress is made active by hand so that the next click can be seen to clear it.
    dialog.Progress().SetActive(true);
    // Download Protocol goes together with Download Database: both stay checked.
    driver.Click(dialog, IDC_DOWNLOAD_PROTOCOL);
    EXPECT_TRUE(Checked(IDC_DOWNLOAD_DATABASE));
    EXPECT_TRUE(Checked(IDC_DOWNLOAD_PROTOCOL));
    EXPECT_FALSE(dialog.Progress().IsActive());
    // Download System clears both of the database and protocol downloads.
    driver.Click(dialog, IDC_DOWNLOAD_SYSTEM);
    EXPECT_FALSE(Checked(IDC_DOWNLOAD_DATABASE));
    EXPECT_FALSE(Checked(IDC_DOWNLOAD_PROTOCOL));
    EXPECT_TRUE(Checked(IDC_DOWNLOAD_SYSTEM));
    driver.Click(dialog, IDC_DOWNLOAD_DATABASE);
    EXPECT_FALSE(Checked(IDC_DOWNLOAD_SYSTEM));
    // Upload Database clears Download Database, so an upload and a download are never checked
    // together.
    driver.Click(dialog, IDC_UPLOAD_DATABASE);
    EXPECT_FALSE(Checked(IDC_DOWNLOAD_DATABASE));
    EXPECT_TRUE(Checked(IDC_UPLOAD_DATABASE));
}

TEST_F(MainDialogTest, FileButtonsOfferTheFilesOfThePanel)
{
    // Pairs a panel type with the filter index the protocol file dialog must preselect for it.
    struct Case {
        int panelType;
        int protocolFilterIndex;
    };
    // Nine panel types. The chain of expected extensions further down keys on the same types.
    const Case cases[] = {{11, 2}, {9, 1}, {14, 1}, {25, 1}, {26, 1}, {19, 4}, {24, 4}, {15, 3}, {12, 3}};
    WriteHandOff();
    for (const Case& c : cases) {
        // Each round rewrites the database and opens a fresh dialog, so the derived names follow
        // the new panel type. Close ends the dialog before the next Open.
        WriteDatabase(c.panelType);
        CQuellstorTransDlg& dialog = Open();
        // A cancelled file dialog returns nothing, so the field must keep the name derived from
        // the database.
        driver.CancelFileDialog();
        driver.Click(dialog, IDC_SELECT_PROTOCOL1);
        ASSERT_FALSE(driver.FileDialogs().empty());
        const auto& shown = driver.FileDialogs().back();
        EXPECT_EQ(shown.title, "Select Protocol File");
        // Four filters are offered every time; only the preselected index changes with the panel
        // type.
        EXPECT_EQ(shown.filters.size(), 4u);
        EXPECT_EQ(shown.filterIndex, c.protocolFilterIndex) << "panel type " << c.panelType;
        EXPECT_FALSE(shown.save);
        // With only the panel type given, protocol 1 derives as "07". The extension follows the
        // type: 11 gives pcd, 19 to 24 give pcr, 15 gives pcg, and the other listed types give
        // p1e.
        EXPECT_EQ(Field(IDC_PROTOCOL1_NAME), "07." + std::string(c.panelType == 11   ? "pcd"
                                                                : c.panelType >= 19 && c.panelType <= 24 ? "pcr"
                                                                : c.panelType == 15 ? "pcg"
                                                                : c.panelType == 12 ? "???"
                                                                                    : "p1e"))
            << "a cancelled choice changes nothing";
        Close();
    }

    // Each button: its title and filter; a chosen file shows in its field.
    WriteDatabase(9);
    // The file must exist in the PROTOCOL folder for the answered name to be taken.
    ASSERT_TRUE(WriteWholeFile(Folder("PROTOCOL") + "07.p2e", "driver"));
    CQuellstorTransDlg& dialog = Open();
    driver.AnswerFileDialog("07.p2e");
    driver.Click(dialog, IDC_SELECT_PROTOCOL2);
    EXPECT_EQ(Descriptions(driver.FileDialogs().back()), std::vector<std::string>{"QSRTB/SWAQ(*.p2e)"});
    EXPECT_EQ(Field(IDC_PROTOCOL2_NAME), "07.p2e");
    // Choosing a file also records its folder in the application's protocolPath2.
    EXPECT_EQ(app_.protocolPath2, Folder("PROTOCOL"));

    driver.CancelFileDialog();
    driver.Click(dialog, IDC_SELECT_SYSTEM);
    EXPECT_EQ(driver.FileDialogs().back().title, "Select System Software File");
    EXPECT_EQ(Descriptions(driver.FileDialogs().back()), std::vector<std::string>{"Command Files(*.cmd)"});

    // Another database: its protocol names follow it.
    WriteDatabase(11, 3, 255, "5.2.0", "OTHER.DTB");
    driver.AnswerFileDialog("OTHER.DTB");
    driver.Click(dialog, IDC_SELECT_DATABASE);
    EXPECT_EQ(driver.FileDialogs().back().title, "Select Database File");
    EXPECT_FALSE(driver.FileDialogs().back().save);
    EXPECT_EQ(Field(IDC_DATABASE_NAME), "OTHER.DTB");
    EXPECT_EQ(Field(IDC_PROTOCOL1_NAME), "03.pcd");
    EXPECT_EQ(Field(IDC_PROTOCOL2_NAME), "");

    // An upload names a new file: a save dialog that offers to create it.
    driver.Click(dialog, IDC_UPLOAD_DATABASE);
    driver.AnswerFileDialog("FROMPANEL.DTB");
    // Yes answers the question about creating the new file, and the name then shows in the field.
    driver.AnswerMessageBox(IDYES);
    driver.Click(dialog, IDC_SELECT_DATABASE);
    EXPECT_TRUE(driver.FileDialogs().back().save);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_NE(driver.MessageBoxes()[0].text.find("create"), std::string::npos) << driver.MessageBoxes()[0].text;
    EXPECT_EQ(Field(IDC_DATABASE_NAME), "FROMPANEL.DTB");
    // The database folder stays Db(); only the name changed.
    EXPECT_EQ(app_.databasePath, Db());
}

// At the keyboard alone: the four choices are one stop for Tab, on the
// checked one, so Space there keeps the direction chosen; every choice and
// button has a letter of its own for Alt, and none takes a letter of the
// menu bar.
TEST_F(MainDialogTest, TheChoicesAreOneTabStopOnTheCheckedOneAndEveryButtonHasALetter)
{
    // Checks keyboard reach: Tab order, arrow-free use of the choice group, and the Alt letters of
    // the main dialog.
    RouteLog log;
    WriteDatabase(9);
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    dialog.SetSerialRoute(std::make_unique<FakeSerialRoute>(log));
    // Upload is checked first so the test can see that Tab enters the group on it rather than on
    // the first choice.
    driver.Click(dialog, IDC_UPLOAD_DATABASE);
    driver.Focus(dialog, IDC_EXIT_PROGRAM);
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_UPLOAD_DATABASE) << "Tab enters the group on the checked choice";
    driver.PressKey(VK_SPACE);
    EXPECT_TRUE(Checked(IDC_UPLOAD_DATABASE));
    EXPECT_FALSE(Checked(IDC_DOWNLOAD_DATABASE));
    driver.PressKey(VK_TAB);
    // One more Tab must leave the group, not step onto another choice.
    EXPECT_NE(GetDlgCtrlID(GetFocus()), IDC_DOWNLOAD_DATABASE) << "and leaves it with the next Tab";
    EXPECT_NE(GetDlgCtrlID(GetFocus()), IDC_DOWNLOAD_PROTOCOL);
    driver.PressKey(VK_TAB, MK_SHIFT);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_UPLOAD_DATABASE);

    // Download Database and Download Protocol still go together.
    driver.PressKey('D', MK_ALT);
    driver.PressKey('R', MK_ALT);
    EXPECT_TRUE(Checked(IDC_DOWNLOAD_DATABASE));
    EXPECT_TRUE(Checked(IDC_DOWNLOAD_PROTOCOL));
    EXPECT_FALSE(Checked(IDC_UPLOAD_DATABASE));
    driver.PressKey('M', MK_ALT);
    EXPECT_TRUE(Checked(IDC_DOWNLOAD_SYSTEM));
    EXPECT_FALSE(Checked(IDC_DOWNLOAD_DATABASE));
    driver.PressKey('U', MK_ALT);
    EXPECT_TRUE(Checked(IDC_UPLOAD_DATABASE));
    EXPECT_FALSE(Checked(IDC_DOWNLOAD_SYSTEM));

    // For each control, the letter after '&' is lowercased and looked up in "fsph". The failure
    // message calls these the menus' letters.
    for (int id : {IDC_DOWNLOAD_DATABASE, IDC_DOWNLOAD_PROTOCOL, IDC_DOWNLOAD_SYSTEM, IDC_UPLOAD_DATABASE,
                   IDC_START_TRANSFER, IDC_CANCEL_TRANSFER, IDC_EXIT_PROGRAM}) {
        const std::string text = driver.Control(dialog, id)->GetWindowText();
        const std::size_t mark = text.find('&');
        ASSERT_NE(mark, std::string::npos) << text;
        // The char is cast to unsigned char first, since std::tolower on a negative char value is
        // undefined.
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[mark + 1])));
        EXPECT_EQ(std::string("fsph").find(letter), std::string::npos) << text << " takes a menu's letter";
    }
    EXPECT_EQ(driver.ControlMnemonicClashes(dialog), std::vector<std::string>{});
    // The Goto Transfer menu item carries G as its letter.
    EXPECT_EQ(driver.MenuItemText(dialog, ID_SPECIAL_GOTO_TRANSFER), "&Goto Transfer");
    EXPECT_EQ(driver.MnemonicClashes(dialog), std::vector<std::string>{});
}

// The Database field shows the file the buttons chose and takes no typing:
// Tab passes it by for its button, and a name typed into it is none.
TEST_F(MainDialogTest, TheDatabaseFieldIsChosenWithItsButtonNotTyped)
{
    // Checks that the database name field is skipped by Tab and ignores typing.
    WriteDatabase(9);
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    // Clicking Upload puts focus there, so the next Tab shows what follows the group.
    driver.Click(dialog, IDC_UPLOAD_DATABASE);
    driver.PressKey(VK_TAB);
    // Tab goes straight to the database button, passing over the name field.
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_SELECT_DATABASE);
    driver.PressKey(VK_TAB, MK_SHIFT);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_UPLOAD_DATABASE);

    // Typing into the field changes neither its text nor the application's databaseName.
    driver.Click(dialog, IDC_DATABASE_NAME);
    driver.TypeKeys("UPLOAD.DTB");
    EXPECT_EQ(Field(IDC_DATABASE_NAME), "LINE1.DTB");
    EXPECT_EQ(app_.databaseName, "LINE1.DTB");
}

// Every window of the program at the keyboard alone: the main dialog, the
// port dialog from its menu and the fieldbus node dialog. No two controls
// share a letter, a control's letter is no menu's (Alt+S is the "Settings"
// menu's, Start Transfer is Alt+T: one letter, one thing), and OK is within
// a few keys.
TEST_F(MainDialogTest, EveryWindowHasItsOwnLettersAndOkWithinReach)
{
    // Runs the keyboard-fault check on three windows: the main dialog, the port dialog and the
    // node dialog.
    RouteLog log;
    WriteDatabase(9);
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    dialog.SetSerialRoute(std::make_unique<FakeSerialRoute>(log));
    // KeyboardFaults returns an empty list when no clash or reach problem is found.
    EXPECT_EQ(driver.KeyboardFaults(dialog), std::vector<std::string>{});
    driver.Focus(dialog, IDC_DOWNLOAD_DATABASE);
    // Alt+S must open the Settings popup, not press a button. The empty log confirms nothing
    // started.
    driver.PressKey('S', MK_ALT);
    EXPECT_EQ(driver.OpenPopupText(), "&Settings");
    driver.CloseMenus();
    EXPECT_TRUE(log.calls.empty()) << "Alt+S starts nothing";
    std::vector<std::string> faults;
    // The handler inspects the port dialog while it is open and then cancels it. Its result is
    // read after the menu item returns.
    driver.OnNextDialog([&](TDialog& d) {
        EXPECT_EQ(d.GetCaption(), "Comm Port Selection");
        faults = driver.KeyboardFaults(d);
        driver.Click(d, IDCANCEL);
    });
    EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_SETTINGS_PORT));
    EXPECT_EQ(faults, std::vector<std::string>{});
    int node = 0;
    int background = 0;
    driver.OnNextDialog([&](TDialog& d) {
        EXPECT_EQ(d.GetCaption(), "Kelmnet Transfer");
        faults = driver.KeyboardFaults(d);
        driver.Click(d, IDCANCEL);
    });
    // The node dialog is built directly, with the main dialog as parent and two int outputs.
    // Cancel returns IDCANCEL.
    EXPECT_EQ(CNodeIdDlg(&dialog, &node, &background, true).Execute(), IDCANCEL);
    EXPECT_EQ(faults, std::vector<std::string>{});
}

TEST_F(MainDialogTest, SystemSoftwareOfAPanelStartsAtItsCommandFile)
{
    // Three command files are placed in the CMD folder to give the system file dialog a choice.
    WriteHandOff();
    for (const char* name : {"KQSE.cmd", "BQSE.cmd", "AQSK.cmd"})
        ASSERT_TRUE(WriteWholeFile(Folder("CMD") + name, "cmd"));
    CQuellstorTransDlg& dialog = Open();
    driver.AnswerFileDialog("KQSE.cmd");
    // SelectFile is called directly with panel type 14 instead of going through the button.
    dialog.SelectFile(CQuellstorTransDlg::kItemSystem, 14);
    const auto& shown = driver.FileDialogs().back();
    ASSERT_EQ(shown.filters.size(), 1u);
    EXPECT_EQ(Descriptions(shown), std::vector<std::string>{"Command Files"});
    // The single filter carries a character-class pattern that matches QSE in either case.
    EXPECT_NE(shown.filters[0].find("[qQ][sS][eE]"), std::string::npos) << shown.filters[0];
    // The name offered first is BQSE.cmd. The field then shows KQSE.cmd, the answered one, and its
    // folder is recorded in systemPath.
    EXPECT_EQ(shown.name, "BQSE.cmd");
    EXPECT_EQ(Field(IDC_SYSTEM_NAME), "KQSE.cmd");
    EXPECT_EQ(app_.systemPath, Folder("CMD"));
}

TEST_F(MainDialogTest, StartHandsTheKindToTheRouteOrSaysThereIsNoDatabase)
{
    // Checks the refusal for a missing database, then the call each choice sends to the route.
    RouteLog log;
    // The hand-off names a database that does not exist yet.
    WriteHandOff("MISSING.DTB");
    CQuellstorTransDlg& dialog = Open();
    dialog.SetSerialRoute(std::make_unique<FakeSerialRoute>(log));
    // Start is enabled as soon as a serial route is set, even though the database is missing.
    EXPECT_TRUE(Enabled(IDC_START_TRANSFER));

    // "Port" never chosen: the port dialog comes first.
    driver.OnNextDialog([&](TDialog& d) {
        EXPECT_EQ(d.GetCaption(), "Comm Port Selection");
        driver.Click(d, IDOK);
    });
    driver.AnswerMessageBox(IDOK);
    driver.Click(dialog, IDC_START_TRANSFER);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    const std::string& text = driver.MessageBoxes()[0].text;
    // The message carries the full path followed by "No such file or directory", together with the
    // command's name and a stop icon.
    EXPECT_NE(text.find(Db() + "MISSING.DTB: No such file or directory"), std::string::npos) << text;
    EXPECT_NE(text.find("Transfer command"), std::string::npos) << text;
    EXPECT_EQ(driver.MessageBoxes()[0].flags & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_TRUE(log.calls.empty()) << "nothing is sent";
    // OK in the port dialog leaves the stored Port at 0.
    EXPECT_EQ(ReadPortSetting(), 0);

    // With the database there, each choice goes to the route as its kind.
    WriteDatabase(9, 7, 255, "5.2.0", "MISSING.DTB");
    // Each choice appears in the log as "serial" with its own number. The protocol download,
    // checked further down, logs "serial 1".
    const std::pair<int, std::string> kinds[] = {{IDC_DOWNLOAD_DATABASE, "serial 2"},
                                                 {IDC_DOWNLOAD_SYSTEM, "serial 4"},
                                                 {IDC_UPLOAD_DATABASE, "serial 3"}};
    for (const auto& [radio, call] : kinds) {
        driver.Click(dialog, radio);
        // The upload asks before it replaces the database (its own test).
        if (radio == IDC_UPLOAD_DATABASE)
            driver.AnswerMessageBox(IDYES);
        driver.Click(dialog, IDC_START_TRANSFER);
        ASSERT_FALSE(log.calls.empty());
        EXPECT_EQ(log.calls.back(), call);
    }
    // Buttons are set directly so Download Protocol is checked alone.
    dialog.CheckDlgButton(IDC_UPLOAD_DATABASE, BST_UNCHECKED);
    dialog.CheckDlgButton(IDC_DOWNLOAD_PROTOCOL, BST_CHECKED);
    // The protocol name and its file are supplied directly so the protocol download finds its
    // file.
    app_.protocolName1 = "07.p1e";
    ASSERT_TRUE(WriteWholeFile(Folder("PROTOCOL") + "07.p1e", "protocol"));
    driver.Click(dialog, IDC_START_TRANSFER);
    EXPECT_EQ(log.calls.back(), "serial 1");

    EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_SPECIAL_ERASE_FLASH));
    EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_SPECIAL_GOTO_TRANSFER));
    EXPECT_EQ(log.calls.back(), "goto transfer");
    // The message box count stays at 2 after both Special menu items have run.
    EXPECT_EQ(driver.MessageBoxes().size(), 2u);
}

// Upload writes the panel's database into the file the Database field
// names, which is the project's own compiled file unless another was
// chosen: a file that exists is named and replaced only after Yes, on
// either route.
TEST_F(MainDialogTest, AnUploadAsksBeforeItReplacesAFileThatExists)
{
    // Checks the replace question for an existing target, on the serial route and then on the
    // fieldbus route.
    RouteLog log;
    WriteDatabase(9, 141, 255, "3.3.0");
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    dialog.SetSerialRoute(std::make_unique<FakeSerialRoute>(log));
    dialog.SetFieldbusRoute(std::make_unique<FakeFieldbusRoute>(log));
    // A stored Port means no port dialog comes before the question.
    TransferSettings().WriteInt("", "Port", 1);
    const std::string path = app_.databasePath + app_.databaseName;
    std::string before;
    // The file's contents are kept so the test can show that No leaves it untouched.
    ASSERT_TRUE(ReadWholeFile(path, before));

    // The first pass uses the serial route. The second switches on fieldbus mode once and stays in
    // it.
    for (const bool fieldbus : {false, true}) {
        if (fieldbus) {
            // The popup is opened first because its fieldbus items are added when it opens.
            driver.OpenMenuPopup(dialog, kSpecialMenu);
            ASSERT_TRUE(driver.ChooseMenuItem(dialog, ID_KELMNET_DATABASE_TRANSFER));
        }
        driver.Click(dialog, IDC_UPLOAD_DATABASE);
        // The count before the click lets the test demand exactly one new box.
        const std::size_t boxes = driver.MessageBoxes().size();
        driver.AnswerMessageBox(IDNO);
        driver.Click(dialog, IDC_START_TRANSFER);
        ASSERT_EQ(driver.MessageBoxes().size(), boxes + 1);
        const auto& asked = driver.MessageBoxes().back();
        EXPECT_EQ(asked.text, path + " is the project's own database file, as the configuration program built it."
                                     "\n\nThe upload replaces it with the database of the panel. To keep it, name "
                                     "another file with the button beside Database.\n\nDo you want to replace the "
                                     "project's database file?");
        // MB_DEFBUTTON2 makes No the default, so Enter keeps the file.
        EXPECT_EQ(asked.flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        EXPECT_TRUE(log.calls.empty()) << "No sends nothing";
        std::string after;
        ASSERT_TRUE(ReadWholeFile(path, after));
        EXPECT_EQ(after, before);

        driver.AnswerMessageBox(IDYES);
        driver.Click(dialog, IDC_START_TRANSFER);
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(log.calls.back(), fieldbus ? "fieldbus upload" : "serial 3");
        // Clearing the log lets the next pass expect exactly one call again.
        log.calls.clear();
    }

    // A file of its own that is not there yet: nothing to ask, and the
    // protocols shown stay those of the project's database.
    const std::string protocol1 = Field(IDC_PROTOCOL1_NAME);
    ASSERT_FALSE(protocol1.empty());
    driver.AnswerFileDialog("FROMPANEL.DTB");
    driver.AnswerMessageBox(IDYES);
    driver.Click(dialog, IDC_SELECT_DATABASE);
    ASSERT_EQ(Field(IDC_DATABASE_NAME), "FROMPANEL.DTB");
    EXPECT_EQ(Field(IDC_PROTOCOL1_NAME), protocol1);
    std::size_t boxes = driver.MessageBoxes().size();
    // The target does not exist yet, so no question is asked. Fieldbus mode is still on, hence
    // "fieldbus upload".
    driver.Click(dialog, IDC_START_TRANSFER);
    EXPECT_EQ(driver.MessageBoxes().size(), boxes);
    EXPECT_EQ(log.calls, std::vector<std::string>{"fieldbus upload"});

    // Another file that is there: asked as any file.
    ASSERT_TRUE(WriteWholeFile(app_.databasePath + "FROMPANEL.DTB", before));
    boxes = driver.MessageBoxes().size();
    driver.AnswerMessageBox(IDNO);
    driver.Click(dialog, IDC_START_TRANSFER);
    ASSERT_EQ(driver.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(driver.MessageBoxes().back().text,
              app_.databasePath + "FROMPANEL.DTB already exists.\n\nThe upload replaces it with the database of the "
                                  "panel. Do you want to replace it?");
}

TEST_F(MainDialogTest, ARunningTransferGreysTheControlsAndCancelMarksItFailed)
{
    // Simulates a running transfer by hand and checks what Cancel restores.
    RouteLog log;
    WriteDatabase(9);
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    dialog.SetSerialRoute(std::make_unique<FakeSerialRoute>(log));
    // DisableControls leaves only Cancel enabled and greys the Port and Exit menu items.
    dialog.DisableControls();
    for (int id : {IDC_START_TRANSFER, IDC_EXIT_PROGRAM, IDC_SELECT_DATABASE, IDC_SELECT_SYSTEM, IDC_UPLOAD_DATABASE})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(IDC_CANCEL_TRANSFER));
    EXPECT_EQ(driver.OpenMenuItem(dialog, ID_SETTINGS_PORT), MF_GRAYED);
    EXPECT_EQ(driver.OpenMenuItem(dialog, ID_FILE_EXIT), MF_GRAYED);

    // kind, progress and status are set as a running database download would set them.
    dialog.kind = CQuellstorTransDlg::kDatabase;
    dialog.Progress().SetActive(true);
    dialog.SetDlgItemText(IDC_STATUS, "Downloading Database ....");
    // Cancel calls the route's cancel, marks the progress failed, resets kind to kNone and empties
    // the status, while the dialog stays open.
    driver.Click(dialog, IDC_CANCEL_TRANSFER);
    EXPECT_TRUE(dialog.IsWindow()) << "the dialog stays open";
    EXPECT_TRUE(dialog.Progress().IsFailed());
    EXPECT_EQ(dialog.kind, CQuellstorTransDlg::kNone);
    EXPECT_EQ(Field(IDC_STATUS), "");
    EXPECT_EQ(log.calls.back(), "serial cancel");
    for (int id : {IDC_START_TRANSFER, IDC_EXIT_PROGRAM, IDC_SELECT_DATABASE, IDC_DOWNLOAD_PROTOCOL})
        EXPECT_TRUE(Enabled(id)) << id;
    // A state of 0 means the menu item is enabled and unchecked.
    EXPECT_EQ(driver.OpenMenuItem(dialog, ID_SETTINGS_PORT), 0u);
    EXPECT_TRUE(dialog.GetExStyle() & WS_EX_TOPMOST) << "after a transfer the dialog comes on top";
    // Making the program inactive drops the topmost style. Activity is restored afterwards for the
    // remaining code.
    SetProgramActive(false);
    EXPECT_FALSE(dialog.GetExStyle() & WS_EX_TOPMOST);
    SetProgramActive(true);
}

TEST_F(MainDialogTest, FieldbusItemsFollowTheProtocolAndTheModeChangesWhatCanBeChosen)
{
    // Checks how the fieldbus items are added, what the mode disables, and which calls go to the
    // fieldbus route.
    RouteLog log;
    WriteDatabase(9, 141, 255, "3.3.0");
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    dialog.SetFieldbusRoute(std::make_unique<FakeFieldbusRoute>(log));
    // With Comm 1 protocol 141 in the database, opening the popup adds the fieldbus items: 5 items
    // instead of 2.
    TMenu* special = driver.OpenMenuPopup(dialog, kSpecialMenu);
    ASSERT_EQ(special->GetMenuItemCount(), 5);
    EXPECT_EQ(driver.MenuItemText(dialog, ID_KELMNET_DATABASE_TRANSFER), "Kelmnet &Database Transfer");
    // Opening the popup again does not add the items a second time.
    EXPECT_EQ(driver.OpenMenuPopup(dialog, kSpecialMenu)->GetMenuItemCount(), 5) << "added once";

    // Choosing the item toggles fieldbus mode on, checks the item, and disables the protocol and
    // system choices and the Port item.
    EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_KELMNET_DATABASE_TRANSFER));
    EXPECT_TRUE(dialog.IsFieldbusMode());
    EXPECT_EQ(driver.OpenMenuItem(dialog, ID_KELMNET_DATABASE_TRANSFER), MF_CHECKED);
    EXPECT_FALSE(Enabled(IDC_DOWNLOAD_PROTOCOL));
    EXPECT_FALSE(Enabled(IDC_DOWNLOAD_SYSTEM));
    EXPECT_EQ(driver.OpenMenuItem(dialog, ID_SETTINGS_PORT), MF_GRAYED);
    // Start is enabled through the fieldbus route, even though no serial route is set.
    EXPECT_TRUE(Enabled(IDC_START_TRANSFER));

    TransferSettings().WriteInt("", "Port", 1);
    // Download Database is still checked, so this Start logs "fieldbus download".
    driver.Click(dialog, IDC_START_TRANSFER);
    driver.Click(dialog, IDC_UPLOAD_DATABASE);
    driver.AnswerMessageBox(IDYES);
    driver.Click(dialog, IDC_START_TRANSFER);
    EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_KELMNET_CONFIGURATION));
    EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_VARNHOLT_NET_VERSION));
    // The two menu items send their own calls, and the log keeps the order of the clicks.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"fieldbus download", "fieldbus upload", "fieldbus configuration",
                                                   "fieldbus version"}));

    // Back to the serial mode.
    EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_KELMNET_DATABASE_TRANSFER));
    EXPECT_FALSE(dialog.IsFieldbusMode());
    EXPECT_TRUE(Enabled(IDC_DOWNLOAD_PROTOCOL));
    EXPECT_FALSE(Enabled(IDC_START_TRANSFER)) << "no serial route yet";

    // A database whose Comm 1 protocol is another: the items go.
    WriteDatabase(9, 7, 255, "3.3.0", "OTHER.DTB");
    driver.Click(dialog, IDC_DOWNLOAD_DATABASE);
    driver.AnswerFileDialog("OTHER.DTB");
    driver.Click(dialog, IDC_SELECT_DATABASE);
    EXPECT_EQ(driver.OpenMenuPopup(dialog, kSpecialMenu)->GetMenuItemCount(), 2);
    // The only box is the earlier upload question; with the mode already off, no notice is shown.
    ASSERT_EQ(driver.MessageBoxes().size(), 1u) << "the mode was off: nothing changes";
    EXPECT_NE(driver.MessageBoxes()[0].text.find("is the project's own database file"), std::string::npos)
        << "the upload's question";
}

// In fieldbus mode, an upload into a file that does not exist yet stays on
// the fieldbus: the panel says what it holds. When a database chosen for a
// download takes the fieldbus items away, the engineer is told that the
// next transfer goes over the serial port.
TEST_F(MainDialogTest, TheFieldbusRouteChangesOnlyWithAWord)
{
    // Checks that a mode change is always announced: for a new upload file, for a chosen download
    // database, and for a hand-off.
    RouteLog log;
    WriteDatabase(9, 141, 255, "3.3.0");
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    dialog.SetFieldbusRoute(std::make_unique<FakeFieldbusRoute>(log));
    driver.OpenMenuPopup(dialog, kSpecialMenu);
    ASSERT_TRUE(driver.ChooseMenuItem(dialog, ID_KELMNET_DATABASE_TRANSFER));

    // An upload into a new file keeps fieldbus mode and all 5 items.
    driver.Click(dialog, IDC_UPLOAD_DATABASE);
    driver.AnswerFileDialog("FROMPANEL.DTB");
    driver.AnswerMessageBox(IDYES);
    driver.Click(dialog, IDC_SELECT_DATABASE);
    ASSERT_EQ(Field(IDC_DATABASE_NAME), "FROMPANEL.DTB");
    EXPECT_EQ(driver.OpenMenuPopup(dialog, kSpecialMenu)->GetMenuItemCount(), 5);
    EXPECT_TRUE(dialog.IsFieldbusMode());
    TransferSettings().WriteInt("", "Port", 1);
    driver.Click(dialog, IDC_START_TRANSFER);
    EXPECT_EQ(log.calls, std::vector<std::string>{"fieldbus upload"});

    // The route is decided, and said, as the file arrives; Start follows it.
    dialog.SetSerialRoute(std::make_unique<FakeSerialRoute>(log));
    WriteDatabase(9, 7, 255, "3.3.0", "OTHER.DTB");
    driver.Click(dialog, IDC_DOWNLOAD_DATABASE);
    driver.AnswerFileDialog("OTHER.DTB");
    std::size_t boxes = driver.MessageBoxes().size();
    // OK is queued for the notice that the switch to serial brings.
    driver.AnswerMessageBox(IDOK);
    driver.Click(dialog, IDC_SELECT_DATABASE);
    EXPECT_FALSE(dialog.IsFieldbusMode());
    ASSERT_EQ(driver.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(driver.MessageBoxes().back().text,
              "The database OTHER.DTB is not for a panel on the fieldbus (its Comm 1 protocol is not 141), so "
              "Kelmnet Database Transfer is switched off: the next transfer goes over the serial port.");
    EXPECT_EQ(driver.MessageBoxes().back().caption, "Quellstor Transfer Utility");
    driver.Click(dialog, IDC_START_TRANSFER);
    EXPECT_EQ(log.calls.back(), "serial 2");
    EXPECT_EQ(driver.OpenMenuPopup(dialog, kSpecialMenu)->GetMenuItemCount(), 2);
    // Start after the switch shows no second notice.
    EXPECT_EQ(driver.MessageBoxes().size(), boxes + 1) << "said once";

    // So it is for a project handed over by the configuration program.
    WriteDatabase(9, 141, 255, "3.3.0");
    WriteHandOff();
    // OnHandOff is called directly to re-read the hand-off, with the database for protocol 141.
    dialog.OnHandOff();
    driver.OpenMenuPopup(dialog, kSpecialMenu);
    ASSERT_TRUE(driver.ChooseMenuItem(dialog, ID_KELMNET_DATABASE_TRANSFER));
    // The hand-off now names OTHER.DTB, whose protocol is 7, so re-reading switches the mode off
    // with the same notice.
    WriteHandOff("OTHER.DTB");
    boxes = driver.MessageBoxes().size();
    driver.AnswerMessageBox(IDOK);
    dialog.OnHandOff();
    EXPECT_FALSE(dialog.IsFieldbusMode());
    ASSERT_EQ(driver.MessageBoxes().size(), boxes + 1);
    EXPECT_NE(driver.MessageBoxes().back().text.find("OTHER.DTB is not for a panel on the fieldbus"),
              std::string::npos);
    driver.Click(dialog, IDC_START_TRANSFER);
    EXPECT_EQ(log.calls.back(), "serial 2");
}

TEST_F(MainDialogTest, AltWithAMarkedLetterOpensItsMenuAndTheNextLetterChoosesTheItem)
{
    // Checks that an Alt letter opens a menu and a plain letter then chooses its item.
    RouteLog log;
    WriteDatabase(9);
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    dialog.SetSerialRoute(std::make_unique<FakeSerialRoute>(log));
    TransferSettings().WriteInt("", "Port", 1);
    EXPECT_EQ(driver.MnemonicClashes(dialog), std::vector<std::string>{});
    // Alt+P opens Special. The plain E then chooses Erase Flash, which logs its call and closes
    // the popup.
    driver.PressKey('P', MK_ALT);  // S&pecial
    EXPECT_EQ(driver.OpenPopupText(), "S&pecial");
    driver.PressKey('E');          // &Erase Flash
    EXPECT_EQ(log.calls, std::vector<std::string>{"erase flash"});
    EXPECT_EQ(driver.OpenPopupText(), "");
}

TEST_F(MainDialogTest, AboutAndHelp)
{
    // Checks the About box and the help request that Help Contents sends.
    CQuellstorTransDlg& dialog = Open();
    driver.AnswerMessageBox(IDOK);
    EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_APP_ABOUT));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "About Quellstor Transfer Utility");
    EXPECT_NE(driver.MessageBoxes()[0].text.find("Ver 5.2"), std::string::npos);
    EXPECT_EQ(driver.MessageBoxes()[0].flags & MB_ICONMASK, MB_ICONINFORMATION);

    driver.AnswerMessageBox(IDOK);  // no help is installed here
    EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_HELP_CONTENTS));
    ASSERT_FALSE(HelpRequests().empty());
    // The help file path is derived from the program folder. The command is HELP_CONTEXT with a
    // fixed context number.
    EXPECT_EQ(HelpRequests().back().file, program_.Path() + "/HELP/PLINTVLR.HLP");
    EXPECT_EQ(HelpRequests().back().command, HELP_CONTEXT);
    EXPECT_EQ(HelpRequests().back().data, 131174u);
}

TEST_F(MainDialogTest, ThePlaceIsKeptBetweenRunsAndAPlaceOffTheDesktopStartsAtZero)
{
    // Checks that Exit Program and the close box both store the window's place, and that a place
    // off the desktop is reset.
    WriteHandOff();
    // Exit Program stores the place.
    driver.OnNextDialog([&](TDialog& d) {
        // The window is moved before Exit, so the stored values can only come from this move.
        d.SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        driver.Click(d, IDC_EXIT_PROGRAM);
    });
    // File locations are read before each run, as RunMainDialog expects.
    app_.ReadFileLocations();
    EXPECT_EQ(app_.RunMainDialog(), IDOK);
    EXPECT_EQ(TransferSettings().GetInt("", "x", -1), 40);
    EXPECT_EQ(TransferSettings().GetInt("", "y", -1), 30);

    // The next run starts there; the close box stores it too.
    driver.OnNextDialog([&](TDialog& d) {
        // The next run opens at the stored place.
        EXPECT_EQ(d.GetWindowRect().left, 40);
        EXPECT_EQ(d.GetWindowRect().top, 30);
        d.SetWindowPos(nullptr, 70, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        driver.CloseBox(d);
    });
    app_.ReadFileLocations();
    app_.RunMainDialog();
    EXPECT_EQ(TransferSettings().GetInt("", "x", -1), 70);

    // Off the desktop: 0.
    for (const char* place : {"x=100000\ny=60\n", "x=-5\ny=99999\n"}) {
        // The settings file is written raw, with its [QSTRANS] section, to hold values the dialog
        // would never store itself.
        ASSERT_TRUE(WriteWholeFile(TransferSettings().GetFilePath(), std::string("[QSTRANS]\n") + place));
        driver.OnNextDialog([&](TDialog& d) {
            // Copying into a std::string makes == compare the text; comparing two const char*
            // would compare addresses.
            const std::string p = place;
            EXPECT_EQ(d.GetWindowRect().left, 0) << p;
            EXPECT_EQ(d.GetWindowRect().top, p == "x=100000\ny=60\n" ? 60 : 0) << p;
            driver.Click(d, IDC_EXIT_PROGRAM);
        });
        app_.ReadFileLocations();
        app_.RunMainDialog();
    }
}

// Without a place kept (the first run, or one mistyped by hand) the window
// opens in the middle of the screen, not in its corner; it shows the
// program's icon, and so do the windows it opens.
TEST_F(MainDialogTest, WithoutAKeptPlaceTheWindowOpensCentredWithTheProgramsIcon)
{
    // Checks centring and the program's icon when no usable place is stored.
    WriteHandOff();
    TransferSettings().WriteInt("", "x", 1);  // the settings' folder
    // An empty section, and values that do not parse as numbers.
    for (const char* place : {"", "x=7abc\ny=\n"}) {
        SCOPED_TRACE(place);
        ASSERT_TRUE(WriteWholeFile(TransferSettings().GetFilePath(), std::string("[QSTRANS]\n") + place));
        driver.OnNextDialog([&](TDialog& d) {
            TRect screen;
            ::GetWindowRect(GetDesktopWindow(), &screen);
            const TRect own = d.GetWindowRect();
            // Within the frame's width, which is not known before it shows.
            EXPECT_NEAR(own.left - screen.left, screen.right - own.right, 8);
            EXPECT_NEAR(own.top - screen.top, screen.bottom - own.bottom, 8);
            // A left margin over 40 rules out the top-left corner.
            EXPECT_GT(own.left - screen.left, 40);
            // Both the big icon from WM_GETICON and the widget's window icon must be set.
            EXPECT_NE(d.SendMessage(WM_GETICON, ICON_BIG), 0);
            EXPECT_FALSE(d.GetWidget()->windowIcon().isNull());
            // A valid move then replaces the bad values: 50 and 40 are stored.
            d.SetWindowPos(nullptr, 50, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            driver.Click(d, IDC_EXIT_PROGRAM);
        });
        app_.ReadFileLocations();
        app_.RunMainDialog();
        EXPECT_EQ(TransferSettings().GetInt("", "x", -1), 50);
        EXPECT_EQ(TransferSettings().GetInt("", "y", -1), 40);
    }
}

TEST_F(MainDialogTest, TenRunsInARowKeepThePlace)
{
    // Checks that a stored place stays the same over ten runs.
    WriteHandOff();
    TransferSettings().WriteInt("", "x", 120);
    TransferSettings().WriteInt("", "y", 90);
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE(run);
        driver.OnNextDialog([&](TDialog& d) {
            EXPECT_EQ(d.GetWindowRect().TopLeft(), TPoint(120, 90));
            // Odd runs close with the close box and even runs with Exit, so both paths are
            // repeated and neither may shift the place.
            if (run % 2)
                driver.CloseBox(d);
            else
                driver.Click(d, IDC_EXIT_PROGRAM);
        });
        app_.ReadFileLocations();
        app_.RunMainDialog();
        EXPECT_EQ(TransferSettings().GetInt("", "x", -1), 120);
        EXPECT_EQ(TransferSettings().GetInt("", "y", -1), 90);
    }
}

TEST_F(MainDialogTest, AHandOffValueTooLongIsRefusedPlainlyNotUsedCut)
{
    // The hand-off's DatabasePath is over 5000 characters long, while its DatabaseName is
    // ordinary.
    ASSERT_TRUE(WriteWholeFile(profile_.Path() + "/QSTRANS.INI",
                               "[File Locations]\nDatabasePath=/" + std::string(5000, 'd') +
                                   "/\nDatabaseName=LINE1.DTB\n"));
    // One box is queued, and it must name DatabasePath.
    driver.AnswerMessageBox(IDOK);
    driver.OnNextDialog([&](TDialog& d) {
        // The name still reaches the dialog, even though the path was refused.
        EXPECT_EQ(d.GetDlgItemText(IDC_DATABASE_NAME), "LINE1.DTB");
        driver.Click(d, IDC_EXIT_PROGRAM);
    });
    EXPECT_EQ(app_.Run(), 0);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_NE(driver.MessageBoxes()[0].text.find("DatabasePath"), std::string::npos);
    // The refused path falls back to a single space instead of a cut prefix. The help path is
    // still derived from the program folder.
    EXPECT_EQ(app_.databasePath, " ");
    EXPECT_EQ(app_.helpFilePath, program_.Path() + "/HELP/PLINTVLR.HLP");
}

TEST_F(MainDialogTest, EscapeStopsButKeepsTheDialogOpen)
{
    // Checks that Escape does not close the main dialog.
    CQuellstorTransDlg& dialog = Open();
    driver.Focus(dialog, IDC_DOWNLOAD_DATABASE);
    driver.PressKey(VK_ESCAPE);
    // The window still exists after Escape.
    EXPECT_TRUE(dialog.IsWindow());
}

}  // namespace
