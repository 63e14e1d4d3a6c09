// The serial route's commands as the engineer meets them: the port asked
// for first, Erase Flash, Goto Transfer, Cancel Transfer at every step, a
// port that cannot be opened, and the dialog during a download.
#include "qstrans/tests/serial/serial_fixture.h"

#include "qstrans/transfer_resources.h"

namespace {

using SerialCommandsTest = SerialFixture;

// Counts the sends that are exactly the bytes of text, so repeated requests can be checked against
// a timer's period while any other frames on the line are ignored.
std::size_t CountSent(const std::vector<PanelBytes>& sends, const std::string& text)
{
    return static_cast<std::size_t>(std::count(sends.begin(), sends.end(), ToBytes(text)));
}

TEST_F(SerialCommandsTest, APortNeverChosenIsAskedForBeforeAnythingIsSent)
{
    WriteImage(9);
    WriteHandOff();
    CQuellstorTransDlg& dialog = OpenOnPanel();
    // The three commands that need a port: a database download, Erase Flash and Goto Transfer.
    // Each is run with the port setting reset, so each one must ask for the port on its own.
    const std::function<void()> commands[] = {
        [&] { Start({IDC_DOWNLOAD_DATABASE}); },
        [&] { driver.ChooseMenuItem(dialog, ID_SPECIAL_ERASE_FLASH); },
        [&] { driver.ChooseMenuItem(dialog, ID_SPECIAL_GOTO_TRANSFER); },
    };
    // Counts how often the port selection dialog appeared. It must equal the number of commands,
    // so no command may reuse the choice made by an earlier one.
    int asked = 0;
    for (int i = 0; i < 3; ++i) {
        // Writes the never-chosen value back before each command, because the previous command's
        // choice of Com 2 would otherwise be remembered and the dialog would not appear.
        TransferSettings().WriteInt("", "Port", kPortNeverChosen);
        line_->sends.clear();
        // The handler is set up before the command runs and checks the line at the moment the
        // dialog shows. An empty send list there proves the port is asked for before the first
        // byte.
        driver.OnNextDialog([&](TDialog& d) {
            ++asked;
            EXPECT_EQ(d.GetCaption(), "Comm Port Selection");
            EXPECT_TRUE(line_->sends.empty()) << "nothing is sent before the port is chosen";
            // The button one past IDC_COM1 is the second port, which is why the port opened
            // afterwards is 2.
            driver.Click(d, IDC_COM1 + 1);
            driver.Click(d, IDOK);
        });
        // Only the second command, Erase Flash, asks a question first. Its answer is queued ahead
        // of the call so that the question does not hold the command.
        if (i == 1)
            driver.AnswerMessageBox(IDOK);  // Erase Flash asks
        commands[i]();
        EXPECT_FALSE(line_->sends.empty());
        EXPECT_EQ(line_->openedOn, 2) << "Com 2 as chosen";
        // Cancel and a short run end this command before the next one resets the port, so each
        // command starts from a stopped dialog.
        driver.Click(dialog, IDC_CANCEL_TRANSFER);
        RunFor(10);
    }
    EXPECT_EQ(asked, 3);
}

TEST_F(SerialCommandsTest, EraseFlashAsksThenErasesUntilCancel)
{
    // Puts a database into the simulated panel's store before the panel is made. The erase then
    // has something to remove, and the check below proves the panel began with it.
    ASSERT_TRUE(WriteWholeFile(panelFolder_.Path() + "/" + qs_panel_sim::SerialPanel::StoredName(qs_panel_sim::kDatabase),
                               DatabaseImage(9)));
    MakePanel();
    ASSERT_NE(Stored(qs_panel_sim::kDatabase), "<none>");
    WriteHandOff();
    CQuellstorTransDlg& dialog = OpenOnPanel();

    // Cancel at the question sends nothing.
    driver.AnswerMessageBox(IDCANCEL);
    // The question is answered Cancel. The menu command must still run, show exactly one box with
    // the text, caption and question icon checked below, and send nothing.
    ASSERT_TRUE(driver.ChooseMenuItem(dialog, ID_SPECIAL_ERASE_FLASH));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text,
              "This action will erase the Flash Memory in the Quellstor.\nDo you wish to continue?");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Erase Flash Now!");
    EXPECT_EQ(driver.MessageBoxes()[0].flags & MB_ICONMASK, MB_ICONQUESTION);
    EXPECT_TRUE(line_->sends.empty());

    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(dialog, ID_SPECIAL_ERASE_FLASH));
    EXPECT_EQ(Field(IDC_STATUS), "Sending FLASH ERASE Message ....");
    EXPECT_FALSE(Enabled(IDC_START_TRANSFER));
    // The erase request goes out at once and then every 400 ms: at 0, 400, 800, 1200 and 1600 ms,
    // which makes 5 requests. Running 1990 ms stops just short of a sixth at 2000 ms.
    RunFor(1990);
    EXPECT_EQ(CountSent(line_->sends, "EFN"), 5u) << "at once and every 400 ms";
    // The count of all sends equals the count of erase requests, so nothing else went on the line
    // during the erase.
    EXPECT_EQ(line_->sends.size(), 5u);
    EXPECT_EQ(Stored(qs_panel_sim::kDatabase), "<none>") << "the panel has erased";
    // The panel has already erased, yet the step is still pending: the erase step ends only on
    // Cancel.
    EXPECT_EQ(dialog.pending, CSerialTransfer::kStepEraseFlash) << "it goes on until Cancel";
    driver.Click(dialog, IDC_CANCEL_TRANSFER);
    ExpectStopped();
    // Erase Flash sets no transfer kind, so a Cancel of it leaves the bar not failed.
    EXPECT_FALSE(dialog.Progress().IsFailed());
}

TEST_F(SerialCommandsTest, GotoTransferEndsOnTheAnswerAlsoAfterNoise)
{
    WriteHandOff();
    // Runs the same exchange once on a clean line and once with a stray byte on it. The answer
    // must be recognised in both runs.
    for (bool noisy : {false, true}) {
        SCOPED_TRACE(noisy);
        MakePanel();
        CQuellstorTransDlg& dialog = OpenOnPanel();
        if (noisy)
            line_->noise = {0x55};
        ASSERT_TRUE(driver.ChooseMenuItem(dialog, ID_SPECIAL_GOTO_TRANSFER));
        EXPECT_EQ(Field(IDC_STATUS), "Sending Message ....");
        // Pending falls to 0 once the answer is seen. Exactly one request on the line shows that
        // the noise did not delay recognising it.
        ASSERT_TRUE(RunUntil([&] { return dialog.pending == 0; }, 2000));
        EXPECT_EQ(line_->sends, std::vector<PanelBytes>{ToBytes("GXFER")}) << "one request was enough";
        EXPECT_FALSE(dialog.Progress().IsFailed());
        ExpectStopped();
        Close();
    }

    // A panel that does not answer is asked every 300 ms until Cancel.
    MakePanel({"fault silent 1"});
    CQuellstorTransDlg& dialog = OpenOnPanel();
    ASSERT_TRUE(driver.ChooseMenuItem(dialog, ID_SPECIAL_GOTO_TRANSFER));
    RunFor(1000);
    EXPECT_EQ(CountSent(line_->sends, "GXFER"), 4u);
    driver.Click(dialog, IDC_CANCEL_TRANSFER);
    ExpectStopped();
}

// Cancel Transfer stops at once at every step: the bar red when a transfer
// kind was set, the controls back, the port closed, and nothing sent after.
TEST_F(SerialCommandsTest, CancelStopsEveryStepAtOnce)
{
    // One row per transfer step: the panel fault that stalls the chain at that step, the command
    // that reaches it, and whether Cancel leaves the bar failed.
    struct Case {
        int step;
        const char* fault;
        int command;  // a radio for Start Transfer, or a menu command
        bool failed;
    };
    const Case cases[] = {
        {CSerialTransfer::kStepSystemSoftware, "fault silent 1", IDC_DOWNLOAD_DATABASE, true},
        {CSerialTransfer::kStepPanelType, "fault silent 2", IDC_DOWNLOAD_DATABASE, true},
        {CSerialTransfer::kStepVersionRequest, "fault silent 3", IDC_DOWNLOAD_DATABASE, true},
        {CSerialTransfer::kStepDownloadAck, "fault silent 4", IDC_DOWNLOAD_DATABASE, true},
        {CSerialTransfer::kStepSendBlock, "fault silent 6", IDC_DOWNLOAD_DATABASE, true},
        {CSerialTransfer::kStepUploadAck, "fault silent 3", IDC_UPLOAD_DATABASE, true},
        {CSerialTransfer::kStepUploadWait, "fault silent 4", IDC_UPLOAD_DATABASE, true},
        {CSerialTransfer::kStepEraseFlash, "fault none", ID_SPECIAL_ERASE_FLASH, false},
        {CSerialTransfer::kStepHandshake, "fault silent 1", ID_SPECIAL_GOTO_TRANSFER, false},
    };
    // The panel's stored image differs in size from the engineer's file written below. This lets
    // the upload rows show that a cancelled upload did not overwrite the file.
    const std::string panelImage = DatabaseImage(9, "5.2.0", 2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Each row starts from an empty panel folder and a fresh panel, so a stored image or a
        // fault from the row before cannot carry over.
        ErasePanelFolder();
        ASSERT_TRUE(WriteWholeFile(panelFolder_.Path() + "/" +
                                       qs_panel_sim::SerialPanel::StoredName(qs_panel_sim::kDatabase),
                                   panelImage));
        MakePanel({c.fault});
        const std::string old = WriteImage(9, "5.2.0", 1200);
        WriteHandOff();
        CQuellstorTransDlg& dialog = OpenOnPanel();
        // Message boxes are counted from here, after the dialog has opened. Only the boxes this
        // row's command brings are then compared.
        const std::size_t boxes = driver.MessageBoxes().size();
        if (c.command == ID_SPECIAL_ERASE_FLASH) {
            driver.AnswerMessageBox(IDOK);
            ASSERT_TRUE(driver.ChooseMenuItem(dialog, ID_SPECIAL_ERASE_FLASH));
        } else if (c.command == ID_SPECIAL_GOTO_TRANSFER) {
            ASSERT_TRUE(driver.ChooseMenuItem(dialog, ID_SPECIAL_GOTO_TRANSFER));
        } else {
            // An upload asks first: the engineer's file exists.
            if (c.command == IDC_UPLOAD_DATABASE)
                driver.AnswerMessageBox(IDYES);
            Start({c.command});
        }
        // Waits up to 3000 ms for the chain to reach the row's step. It then runs 50 ms more to
        // prove that the step is waiting there and has not just passed through.
        ASSERT_TRUE(RunUntil([&] { return dialog.pending == c.step; }, 3000));
        RunFor(50);
        ASSERT_EQ(dialog.pending, c.step) << "the step waits";
        driver.Click(dialog, IDC_CANCEL_TRANSFER);
        ExpectStopped();
        EXPECT_EQ(dialog.Progress().IsFailed(), c.failed);
        const std::size_t sent = line_->sends.size();
        // Runs 6000 ms after Cancel. Any timer still armed for the step would have sent again in
        // that time.
        RunFor(6000);
        EXPECT_EQ(line_->sends.size(), sent) << "nothing is sent after Cancel";
        // Only Erase Flash and an upload show a question before starting. Any further box would be
        // a message raised after Cancel.
        const bool asks = c.command == ID_SPECIAL_ERASE_FLASH || c.command == IDC_UPLOAD_DATABASE;
        EXPECT_EQ(driver.MessageBoxes().size(), boxes + (asks ? 1 : 0)) << "only the question it asked first";
        std::string file;
        // For download rows the engineer's file is never written. For upload rows an unchanged
        // file shows that the cancelled upload left it alone.
        ReadWholeFile(Db() + "LINE1.DTB", file);
        EXPECT_TRUE(SameBytes(file, old)) << "an upload cancelled leaves the file";
        Close();
    }
}

TEST_F(SerialCommandsTest, APortThatCannotBeOpenedIsNamedAndNothingStarts)
{
    WriteImage(9);
    WriteHandOff();
    // The program's own route, on the dialog's serial port control.
    ASSERT_TRUE(WriteWholeFile(profile_.Path() + "/SERIAL.INI", "[Ports]\nCOM1=" + program_.Path() + "/no-tty\n"));
    CQuellstorTransDlg& dialog = Open();
    // Replaces the fixture's simulated line with the program's own serial route on the dialog's
    // port control. The failure therefore comes from a real open attempt.
    dialog.SetSerialRoute(std::make_unique<CSerialPortRoute>(dialog));
    const std::function<void()> commands[] = {
        [&] { Start({IDC_DOWNLOAD_DATABASE}); },
        [&] { driver.ChooseMenuItem(dialog, ID_SPECIAL_GOTO_TRANSFER); },
    };
    for (const auto& command : commands) {
        // Queues OK for the error box of each command.
        driver.AnswerMessageBox(IDOK);
        command();
        ASSERT_FALSE(driver.MessageBoxes().empty());
        const auto& box = driver.MessageBoxes().back();
        EXPECT_NE(box.text.find("Com 1"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(program_.Path() + "/no-tty"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("No such file or directory"), std::string::npos) << box.text;
        EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONSTOP);
        // After a failed open no step is pending, no transfer kind is set, the status is empty and
        // the port is closed. The next command therefore starts as if nothing had been tried.
        EXPECT_EQ(dialog.pending, 0);
        EXPECT_EQ(dialog.kind, CSerialTransferState::kNone);
        EXPECT_TRUE(Enabled(IDC_START_TRANSFER)) << "the controls stay enabled";
        EXPECT_EQ(Field(IDC_STATUS), "");
        EXPECT_FALSE(dialog.CommPort().GetPortOpen());
    }
}

TEST_F(SerialCommandsTest, TheDialogDuringADownload)
{
    // Pacing is on, which slows the panel enough for the bar to be seen between 40 and 100 while
    // the download is still running.
    MakePanel({}, /*pacing=*/true);
    WriteImage(9, "5.2.0", 4000);
    WriteHandOff();
    CQuellstorTransDlg& dialog = OpenOnPanel();
    Start({IDC_DOWNLOAD_DATABASE});
    ASSERT_TRUE(RunUntil([&] { return dialog.Progress().GetPos() >= 40; }, 10000));
    EXPECT_LT(dialog.Progress().GetPos(), 100);
    EXPECT_EQ(Field(IDC_STATUS), "Downloading Database ....");
    EXPECT_FALSE(Enabled(IDC_START_TRANSFER));
    EXPECT_TRUE(Enabled(IDC_CANCEL_TRANSFER));
    // The screenshot is taken while the transfer is running, with Start disabled and Cancel
    // enabled as checked above.
    SaveScreenshot(driver.Grab(dialog), "qstrans_serial_download.png");
    // The download is then run to its end, which must bring the bar to 100.
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(dialog.Progress().GetPos(), 100);
}

}  // namespace
