// Downloads through the main dialog's serial route to a simulated panel:
// the whole chain of checks, what goes on the line frame by frame, the
// chains of files, the panel families that frame differently, and the
// faults a line and a panel bring.
#include "qstrans/tests/serial/serial_fixture.h"

#include "qstrans/transfer_resources.h"

#include <set>

namespace {

using SerialDownloadTest = SerialFixture;
using qs_panel_sim::kDatabase;
using qs_panel_sim::kProtocol1;
using qs_panel_sim::kProtocol2;
using qs_panel_sim::kSystemSoftware;

TEST_F(SerialDownloadTest, ADatabaseGoesThroughEveryCheckAndArrivesWhole)
{
    // Pacing spreads the blocks over several ticks, so the bar can be sampled at several positions
    // during them.
    MakePanel({}, /*pacing=*/true);
    const std::string image = WriteImage(9, "5.2.0", 1500);
    WriteHandOff();
    CQuellstorTransDlg& dialog = OpenOnPanel();
    Start({IDC_DOWNLOAD_DATABASE});
    EXPECT_FALSE(Enabled(IDC_START_TRANSFER)) << "the controls rest while the transfer runs";
    EXPECT_EQ(Field(IDC_STATUS), "Checking for System Software ...");

    std::set<int> positions;
    // The third argument runs on every tick. It records each bar position seen while blocks are
    // being sent, so the number of distinct positions shows whether the bar moved.
    ASSERT_TRUE(RunUntil([&] { return dialog.pending == 0; }, 20000, [&] {
        if (dialog.pending == CSerialTransfer::kStepSendBlock)
            positions.insert(dialog.Progress().GetPos());
    }));
    // A short run after the last step lets the dialog finish stopping before the stopped state is
    // checked.
    RunFor(20);
    EXPECT_TRUE(SameBytes(Stored(kDatabase), image));
    EXPECT_GE(positions.size(), 4u) << "the bar moves during the blocks";
    EXPECT_TRUE(std::all_of(positions.begin(), positions.end(), [](int p) { return p >= 0 && p <= 100; }));
    EXPECT_EQ(dialog.Progress().GetPos(), 100);
    EXPECT_FALSE(dialog.Progress().IsFailed());
    EXPECT_TRUE(driver.MessageBoxes().empty()) << LastMessage();
    ExpectStopped();
    // The panel's log must show each check of the chain and the download request, so none was
    // skipped.
    for (const char* step : {"request system software", "request panel type", "request version", "download 2"})
        EXPECT_TRUE(PanelSaid(step)) << step;
    // The "Port" setting is never written here, and its default of 0 opens Com 1.
    EXPECT_EQ(line_->openedOn, 1) << "\"Port\" 0 is Com 1";
}

// What goes on the line after the download request's echo.
TEST_F(SerialDownloadTest, FramesOfAFileAndTheEndFrame)
{
    // Each row gives a file size and the lengths of the frames that must follow the request. Every
    // frame is its payload plus three bytes, and the end frame is three bytes alone.
    struct Case {
        const char* what;
        std::size_t size;
        std::vector<std::size_t> frames;  // lengths of the frames as sent
    };
    // For example, 251 bytes split into a block of 250 and a block of 1. These give frames of 253
    // and 4, and the end frame of 3 follows.
    const Case cases[] = {
        {"an empty file: the end frame alone", 0, {3}},
        {"250 bytes: one block of 250 and the end frame", 250, {253, 3}},
        {"251 bytes: two blocks", 251, {253, 4, 3}},
    };
    MakePanel();
    WriteImage(9);
    WriteHandOff();
    OpenOnPanel();
    for (const Case& c : cases) {
        // The byte pattern i*13+5, wrapped into a char, varies from byte to byte. A dropped,
        // repeated or reordered byte therefore changes the stored file.
        std::string file(c.size, '\0');
        for (std::size_t i = 0; i < c.size; ++i)
            file[i] = static_cast<char>(i * 13 + 5);
        ASSERT_TRUE(WriteWholeFile(Folder("PROTOCOL") + "07.p1e", file));
        // The same dialog serves every row. The send list is cleared so that the request found
        // below belongs to this row's transfer.
        line_->sends.clear();
        Start({IDC_DOWNLOAD_PROTOCOL});
        ASSERT_TRUE(RunToEnd()) << c.what;
        EXPECT_EQ(Stored(kProtocol1), file) << c.what;
        // The request is the two bytes 0x10 0x01, found by its first occurrence. Every send after
        // it is a frame of the file or the end frame.
        const auto request = std::find(line_->sends.begin(), line_->sends.end(), PanelBytes{0x10, 0x01});
        ASSERT_NE(request, line_->sends.end()) << c.what;
        std::vector<std::size_t> lengths;
        for (auto it = request + 1; it != line_->sends.end(); ++it)
            lengths.push_back(it->size());
        EXPECT_EQ(lengths, c.frames) << c.what;
        EXPECT_EQ(line_->sends.back(), (PanelBytes{0x10, 0x00, 0x00})) << c.what;
        // Even the empty file must end at 100, because it is sent whole as the end frame alone.
        EXPECT_EQ(dialog_->Progress().GetPos(), 100) << c.what << ": an empty file is complete too";
        EXPECT_FALSE(dialog_->Progress().IsFailed()) << c.what;
    }
}

TEST_F(SerialDownloadTest, ProtocolForComm1GoesOnWithComm2)
{
    MakePanel();
    // The last two arguments give the image protocol numbers 7 and 8. That is why the dialog names
    // 07.p1e for Comm 1 and 08.p2e for Comm 2.
    WriteImage(9, "5.2.0", 0, 7, 8);
    WriteHandOff();
    ASSERT_TRUE(WriteWholeFile(Folder("PROTOCOL") + "07.p1e", std::string(600, 'a')));
    ASSERT_TRUE(WriteWholeFile(Folder("PROTOCOL") + "08.p2e", std::string(300, 'b')));
    OpenOnPanel();
    EXPECT_EQ(Field(IDC_PROTOCOL2_NAME), "08.p2e");
    Start({IDC_DOWNLOAD_PROTOCOL});
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(SameBytes(Stored(kProtocol1), std::string(600, 'a')));
    EXPECT_TRUE(SameBytes(Stored(kProtocol2), std::string(300, 'b')));
    // Only the protocol radio was chosen. The panel must hold no database afterwards, even though
    // the image exists on disk.
    EXPECT_EQ(Stored(kDatabase), "<none>") << "the database was not chosen";
    EXPECT_TRUE(driver.MessageBoxes().empty()) << LastMessage();
}

TEST_F(SerialDownloadTest, DatabaseAndProtocolGoTogether)
{
    MakePanel();
    const std::string image = WriteImage(9);
    WriteHandOff();
    ASSERT_TRUE(WriteWholeFile(Folder("PROTOCOL") + "07.p1e", std::string(40, 'p')));
    OpenOnPanel();
    Start({IDC_DOWNLOAD_DATABASE, IDC_DOWNLOAD_PROTOCOL});
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(SameBytes(Stored(kDatabase), image));
    EXPECT_TRUE(SameBytes(Stored(kProtocol1), std::string(40, 'p')));
}

TEST_F(SerialDownloadTest, APanelWithoutSystemSoftwareGetsItBeforeTheDatabase)
{
    // The panel reports no system software on hardware 9. A database download must therefore first
    // ask for the system software file and send it.
    MakePanel({"set system-software off", "set hardware 9"});
    const std::string image = WriteImage(9);
    WriteHandOff();
    // Two command files are written, each filled with its own first letter. The stored bytes then
    // show which one went down.
    for (const char* name : {"AQSK.cmd", "KQSE.cmd"})
        ASSERT_TRUE(WriteWholeFile(Folder("CMD") + name, std::string(700, name[0])));
    OpenOnPanel();
    // The answers are queued before Start. OK is for the "No System Found" box, and the file
    // dialog choice picks KQSE.cmd out of the two files.
    driver.AnswerMessageBox(IDOK);
    driver.AnswerFileDialog("KQSE.cmd");
    Start({IDC_DOWNLOAD_DATABASE});
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text,
              "No System Software was detected. Please select the System Software file to download.\n\n"
              "The panel is a QSRTB: its system software file's name ends in \"QSE.cmd\".");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "No System Found !");
    ASSERT_EQ(driver.FileDialogs().size(), 1u);
    // The file dialog opened already pointing at the file whose name fits the panel. The name
    // suggested matches the type named in the message.
    EXPECT_EQ(driver.FileDialogs()[0].name, "KQSE.cmd") << "the choice starts at the panel's command file";
    EXPECT_EQ(Field(IDC_SYSTEM_NAME), "KQSE.cmd");
    EXPECT_TRUE(SameBytes(Stored(kSystemSoftware), std::string(700, 'K')));
    EXPECT_EQ(Stored(kDatabase), image) << "the database follows the system software";
    EXPECT_FALSE(dialog_->Progress().IsFailed());
}

// A system software download that has no file, or the wrong one, says what
// is missing and names the file the panel needs; no message compares a type
// of nothing.
TEST_F(SerialDownloadTest, ASystemSoftwareDownloadSaysWhichFileThePanelNeeds)
{
    // Each row gives the panel setup, the file chosen beforehand, whether the file picker is
    // cancelled, the parts of the last message in order, and that message's caption.
    struct Case {
        const char* what;
        std::vector<std::string> panel;
        const char* chosen;      // the file chosen before Start, or null
        bool pickerCancelled;    // the panel without system software asks for the file
        std::vector<std::string> said;  // in the last message, in this order
        const char* caption;
    };
    const char* program = "Quellstor Transfer Utility";
    const char* needed = "The panel is a QSRTB: its system software file's name ends in \"QSE.cmd\". Choose";
    // The silent-panel row expects a different closing sentence. With no answer from the panel the
    // message cannot name the needed file, so it points to the System Software button.
    const Case cases[] = {
        {"no file chosen", {}, nullptr, false,
         {"No system software file has been chosen, so nothing was sent to the panel.", needed}, program},
        {"the file choice cancelled", {"set system-software off", "set hardware 9"}, nullptr, true,
         {"The choice of the system software file was cancelled, so nothing was sent", needed}, program},
        {"no file chosen, a silent panel", {"fault answer-nth 4"}, nullptr, false,
         {"No system software file has been chosen", "\n\nChoose the file with the System Software button"},
         program},
        {"the file of another panel", {}, "AQSK.cmd", false,
         {"System Software File Type(QSK) does not match Quellstor Type(QSRTB)\n\n",
          "The file AQSK.cmd is not the system software of this panel", needed},
         "Version/Hardware Verification Problem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ErasePanelFolder();
        // The panel is made with no commands, and each row's commands are then sent to it. This
        // keeps the setup of one row out of the next.
        MakePanel(std::initializer_list<std::string>{});
        for (const std::string& command : c.panel)
            Command(command);
        WriteImage(9);
        WriteHandOff();
        ASSERT_TRUE(WriteWholeFile(Folder("CMD") + "KQSE.cmd", "system"));
        CQuellstorTransDlg& dialog = OpenOnPanel();
        if (c.chosen) {
            // Setting the name on the application before Start makes the transfer use that file.
            // The file is written with other content so that it exists.
            app_.systemName = c.chosen;
            ASSERT_TRUE(WriteWholeFile(Folder("CMD") + c.chosen, "other"));
        }
        const std::size_t boxes = driver.MessageBoxes().size();
        // The panel without system software asks for the file first. That box is answered OK and
        // the picker is then cancelled, which makes two boxes instead of one.
        if (c.pickerCancelled) {
            driver.AnswerMessageBox(IDOK);
            driver.CancelFileDialog();
        }
        driver.AnswerMessageBox(IDOK);
        Start({IDC_DOWNLOAD_SYSTEM});
        ASSERT_TRUE(RunToEnd());
        ASSERT_EQ(driver.MessageBoxes().size(), boxes + (c.pickerCancelled ? 2 : 1));
        if (c.pickerCancelled) {
            EXPECT_NE(driver.MessageBoxes()[boxes].text.find("name ends in \"QSE.cmd\""), std::string::npos)
                << "the request for the file names it: " << driver.MessageBoxes()[boxes].text;
        }
        const std::string text = LastMessage();
        std::size_t at = 0;
        // Each part is searched from where the previous one ended. The parts must appear in the
        // given order, with nothing required between them.
        for (const std::string& part : c.said) {
            const std::size_t found = text.find(part, at);
            ASSERT_NE(found, std::string::npos) << "\"" << part << "\" in: " << text;
            at = found + part.size();
        }
        // "()" would mean a type printed from an empty name. No message may contain it.
        EXPECT_EQ(text.find("()"), std::string::npos) << text;
        EXPECT_EQ(driver.MessageBoxes().back().caption, c.caption);
        EXPECT_EQ(Stored(kSystemSoftware), "<none>");
        EXPECT_TRUE(dialog.Progress().IsFailed());
        ExpectStopped();
        Close();
    }
}

// The families whose line differs: small frames with a short first frame of
// protocol and system software (15-18), and an answered end frame (19-24).
TEST_F(SerialDownloadTest, PanelFamiliesFrameTheirOwnWay)
{
    // Each row gives a panel type, the radio that starts the transfer, the file it sends, its
    // kind, and the length the first frame must have.
    struct Case {
        int type;
        int radio;
        const char* file;  // under the folder of its kind
        int kind;
        std::size_t firstFrame;  // length of the first frame as sent
    };
    const Case cases[] = {
        {16, IDC_DOWNLOAD_SYSTEM, "CMD/XQSG.cmd", kSystemSoftware, 4},
        {17, IDC_DOWNLOAD_PROTOCOL, "PROTOCOL/07.pcg", kProtocol1, 4},
        {15, IDC_DOWNLOAD_DATABASE, "DBASE/LINE1/LINE1.DTB", kDatabase, 131},
        {20, IDC_DOWNLOAD_DATABASE, "DBASE/LINE1/LINE1.DTB", kDatabase, 253},
        {24, IDC_DOWNLOAD_PROTOCOL, "PROTOCOL/07.pcr", kProtocol1, 253},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MakePanel({"set type " + std::to_string(c.type)});
        // The image is written for every row so the dialog has a database. For other kinds the
        // file to send is replaced by 900 bytes of 'z', written under the program folder.
        std::string file = WriteImage(c.type, "5.2.0", 900);
        if (c.kind != kDatabase) {
            file = std::string(900, 'z');
            ASSERT_TRUE(WriteWholeFile(program_.Path() + "/" + c.file, file));
        }
        WriteHandOff();
        CQuellstorTransDlg& dialog = OpenOnPanel();
        if (c.kind == kSystemSoftware) {
            // The system software name is set and the file locations shown again, so the dialog
            // picks up the file before Start.
            app_.systemName = "XQSG.cmd";
            dialog.ShowFileLocations();
        }
        Start({c.radio});
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(SameBytes(Stored(c.kind), file));
        EXPECT_TRUE(driver.MessageBoxes().empty()) << LastMessage();
        // The request is 0x10 followed by the kind byte. The frame right after it is the first
        // frame of the file, and its length is what differs between the families.
        const auto request = std::find(line_->sends.begin(), line_->sends.end(),
                                       PanelBytes{0x10, static_cast<std::uint8_t>(c.kind)});
        ASSERT_NE(request, line_->sends.end());
        ASSERT_NE(request + 1, line_->sends.end());
        EXPECT_EQ(request[1].size(), c.firstFrame);
        // The panel logging an answered end frame for the kind proves the end frame was sent and
        // acknowledged.
        EXPECT_TRUE(PanelSaid("frame " + std::to_string(c.kind) + " end"));
        Close();
    }
}

// The checks before a download, as a table: what the panel answers (or
// not), the file chosen, and what the engineer is told.
TEST_F(SerialDownloadTest, ChecksBeforeADownload)
{
    // Each row sets up the panel, the database's type and version, the radio, and optional system
    // software and Comm 2 names. It then gives the expected message, the answer to it, and the
    // kind the panel holds afterwards.
    struct Case {
        const char* what;
        std::vector<std::string> panel;
        int dbType;
        const char* dbVersion;
        int radio;
        const char* systemName;     // set when not null
        const char* protocol2Name;  // set when not null
        const char* message;        // nullptr: no message, the file goes down
        int answer;                 // to the message
        int storedKind;             // what the panel has then (0: nothing)
    };
    const char* noResponse = "No Response from Quellstor.";
    // On a silent panel a protocol or a database of a type below 15 still goes down without an
    // answer to the checks. Types 15 to 26 and PCG protocols stop with "No Response".
    const Case cases[] = {
        {"a silent panel still takes a protocol", {"fault answer-nth 4"}, 9, "5.2.0", IDC_DOWNLOAD_PROTOCOL,
         nullptr, nullptr, nullptr, 0, kProtocol1},
        {"but not a PCG protocol", {"fault answer-nth 4"}, 15, "5.2.0", IDC_DOWNLOAD_PROTOCOL, nullptr, nullptr,
         noResponse, IDOK, 0},
        {"a silent panel takes a database of a type below 15", {"fault answer-nth 4"}, 9, "5.2.0",
         IDC_DOWNLOAD_DATABASE, nullptr, nullptr, nullptr, 0, kDatabase},
        {"but not one of 15 to 26", {"fault answer-nth 4"}, 15, "5.2.0", IDC_DOWNLOAD_DATABASE, nullptr, nullptr,
         noResponse, IDOK, 0},
        {"a reply to the third request is not used", {"set type 20", "fault answer-nth 3"}, 20, "5.2.0",
         IDC_DOWNLOAD_DATABASE, nullptr, nullptr, noResponse, IDOK, 0},
        {"9 on a panel reporting 25", {"set type 25"}, 9, "5.2.0", IDC_DOWNLOAD_DATABASE, nullptr, nullptr, nullptr,
         0, kDatabase},
        {"14 on a panel reporting 26", {"set type 26"}, 14, "5.2.0", IDC_DOWNLOAD_DATABASE, nullptr, nullptr,
         nullptr, 0, kDatabase},
        {"a database of another type", {}, 11, "5.2.0", IDC_DOWNLOAD_DATABASE, nullptr, nullptr,
         "Database Type(QSRTA) does not match Quellstor Type(QSRTB)", IDOK, 0},
        {"panel V2.1.0, database 2.1.0", {"set version V2.1.0"}, 9, "2.1.0", IDC_DOWNLOAD_DATABASE, nullptr,
         nullptr, nullptr, 0, kDatabase},
        {"panel V2.1.0, database 2.2.0: Cancel", {"set version V2.1.0"}, 9, "2.2.0", IDC_DOWNLOAD_DATABASE,
         nullptr, nullptr,
         "Plintorvaler Database(2.2.0) newer than Quellstor Cmd File(2.1.0)\n\nYou may experience runtime "
         "problems.\nClick Ok to continue,  Cancel to abort",
         IDCANCEL, 0},
        {"panel V2.1.0, database 2.2.0: OK", {"set version V2.1.0"}, 9, "2.2.0", IDC_DOWNLOAD_DATABASE, nullptr,
         nullptr, nullptr, IDOK, kDatabase},
        {"a version text of 255 bytes", {"set version V2.1.0" + std::string(249, '.')}, 9, "2.1.0",
         IDC_DOWNLOAD_DATABASE, nullptr, nullptr, nullptr, 0, kDatabase},
        {"a version reply in two pieces", {"set version V2.1.0", "fault late out 3 600 6"}, 9, "2.2.0",
         IDC_DOWNLOAD_DATABASE, nullptr, nullptr, "Plintorvaler Database(2.2.0) newer than Quellstor Cmd File(2.1.0)",
         IDCANCEL, 0},
        {"a type reply in two pieces", {"set type 20", "fault late out 2 300 3"}, 20, "5.2.0", IDC_DOWNLOAD_DATABASE,
         nullptr, nullptr, nullptr, 0, kDatabase},
        {"a type reply cut across the tick", {"set type 20", "fault late out 2 700 3"}, 20, "5.2.0",
         IDC_DOWNLOAD_DATABASE, nullptr, nullptr, nullptr, 0, kDatabase},
        {"a version text cut short reads 0 where it ends", {"set version V2."}, 9, "2.1.0", IDC_DOWNLOAD_DATABASE,
         nullptr, nullptr, "Plintorvaler Database(2.1.0) newer than Quellstor Cmd File(2.0.0)", IDCANCEL, 0},
        {"a protocol of another type", {}, 11, "5.2.0", IDC_DOWNLOAD_PROTOCOL, nullptr, nullptr,
         "Protocol Type does not match Quellstor Type(QSRTB)", IDOK, 0},
        {"system software of another panel", {}, 9, "5.2.0", IDC_DOWNLOAD_SYSTEM, "AQSK.cmd", nullptr,
         "System Software File Type(QSK) does not match Quellstor Type(QSRTB)", IDOK, 0},
        {"a system software name too short", {}, 9, "5.2.0", IDC_DOWNLOAD_SYSTEM, "QE.cmd", nullptr,
         "System Software File Type(QE) does not match Quellstor Type(QSRTB)", IDOK, 0},
        {"system software of the panel", {}, 9, "5.2.0", IDC_DOWNLOAD_SYSTEM, "KQSE.cmd", nullptr, nullptr, 0,
         kSystemSoftware},
        {"a Comm 2 protocol of another type", {}, 9, "5.2.0", IDC_DOWNLOAD_PROTOCOL, nullptr, "08.pcd",
         "Protocol2 Type does not match Quellstor Type(QSRTB)", IDOK, kProtocol1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ErasePanelFolder();
        MakePanel({});
        for (const std::string& command : c.panel)
            Command(command);
        const std::string image = WriteImage(c.dbType, c.dbVersion);
        WriteHandOff();
        CQuellstorTransDlg& dialog = OpenOnPanel();
        const std::string protocol(80, 'p');
        // Every row gets a protocol file under the name the dialog chose for Comm 1, so a protocol
        // transfer never fails for lack of a file.
        ASSERT_TRUE(WriteWholeFile(Folder("PROTOCOL") + app_.protocolName1, protocol));
        if (c.systemName) {
            app_.systemName = c.systemName;
            ASSERT_TRUE(WriteWholeFile(Folder("CMD") + c.systemName, "system"));
        }
        if (c.protocol2Name) {
            app_.protocolName2 = c.protocol2Name;
            ASSERT_TRUE(WriteWholeFile(Folder("PROTOCOL") + c.protocol2Name, "second"));
        }
        const std::size_t boxes = driver.MessageBoxes().size();
        // An answer of 0 means no box is expected, so nothing is queued.
        if (c.answer)
            driver.AnswerMessageBox(c.answer);
        Start({c.radio});
        ASSERT_TRUE(RunToEnd());
        if (c.message) {
            ASSERT_EQ(driver.MessageBoxes().size(), boxes + 1);
            EXPECT_EQ(LastMessage().substr(0, std::string(c.message).size()), c.message);
            EXPECT_EQ(driver.MessageBoxes().back().caption, "Version/Hardware Verification Problem");
            EXPECT_TRUE(dialog.Progress().IsFailed()) << "the chain was stopped";
        } else {
            // Without a failing message, the only possible box is the version question the row
            // answered.
            EXPECT_EQ(driver.MessageBoxes().size(), boxes + (c.answer ? 1 : 0)) << LastMessage();
            EXPECT_FALSE(dialog.Progress().IsFailed());
        }
        // Exactly the row's stored kind must be on the panel, and every other kind must be absent.
        for (int kind : {kProtocol1, kDatabase, kSystemSoftware})
            EXPECT_EQ(Stored(kind) != "<none>", kind == c.storedKind) << "kind " << kind;
        if (c.storedKind == kDatabase) {
            EXPECT_TRUE(SameBytes(Stored(kDatabase), image));
        }
        ExpectStopped();
        Close();
    }
}

// A file the transfer would send that is not there is said before anything
// reaches the panel, in the program's words, naming the file; the files
// that were there do not go down without it.
TEST_F(SerialDownloadTest, AMissingFileIsSaidBeforeTheFirstByte)
{
    // Each row names which file is missing and which are present. It gives the radios, the Comm 2
    // protocol number, and the parts the stop message must contain.
    struct Case {
        const char* what;
        std::vector<int> radios;
        std::uint16_t comm2;                // the Comm 2 protocol; 255: none
        const char* systemName;             // chosen when not null
        std::vector<std::string> present;   // files there, under the program folder
        bool database;                      // the database there
        std::vector<std::string> said;      // in the message
    };
    const Case cases[] = {
        {"the Comm 1 protocol", {IDC_DOWNLOAD_PROTOCOL}, 255, nullptr, {}, true,
         {"There is no protocol file for Comm 1 to download.", "/PROTOCOL/07.p1e: No such file or directory",
          "from its maker", "PROTOCOL folder"}},
        {"the Comm 2 protocol, Comm 1's there", {IDC_DOWNLOAD_PROTOCOL}, 8, nullptr, {"PROTOCOL/07.p1e"}, true,
         {"There is no protocol file for Comm 2 to download.", "/PROTOCOL/08.p2e: No such file or directory"}},
        {"the protocol going down with the database", {IDC_DOWNLOAD_DATABASE, IDC_DOWNLOAD_PROTOCOL}, 255, nullptr,
         {}, true, {"for Comm 1", "/PROTOCOL/07.p1e: No such file or directory"}},
        {"a folder of the protocol's name", {IDC_DOWNLOAD_PROTOCOL}, 255, nullptr, {"PROTOCOL/07.p1e/"}, true,
         {"for Comm 1", "/PROTOCOL/07.p1e: Is a directory"}},
        {"the system software chosen", {IDC_DOWNLOAD_SYSTEM}, 255, "KQSE.cmd", {}, true,
         {"There is no system software file to download.", "/CMD/KQSE.cmd: No such file or directory",
          "from its maker", "CMD folder"}},
        {"the database", {IDC_DOWNLOAD_DATABASE, IDC_DOWNLOAD_PROTOCOL}, 255, nullptr, {"PROTOCOL/07.p1e"}, false,
         {"There is no database to download.", "/LINE1.DTB: No such file or directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ErasePanelFolder();
        MakePanel({});
        // The PROTOCOL and CMD folders are emptied and remade. Only the files listed in the row
        // exist there.
        for (const char* folder : {"PROTOCOL", "CMD"}) {
            RemoveDirTree(Folder(folder));
            MakeDir(Folder(folder));
        }
        WriteImage(9, "5.2.0", 0, 7, c.comm2);
        WriteHandOff();
        for (const std::string& file : c.present) {
            // A path ending in '/' is made as a folder. Opening it then fails with "Is a
            // directory" instead of "No such file or directory".
            if (file.back() == '/')
                ASSERT_TRUE(MakeDir(program_.Path() + "/" + file));
            else
                ASSERT_TRUE(WriteWholeFile(program_.Path() + "/" + file, "there"));
        }
        CQuellstorTransDlg& dialog = OpenOnPanel();
        if (!c.database) {
            // The database is removed only after the dialog has opened. The dialog first sees it,
            // and the check at Start must find it gone.
            ASSERT_TRUE(FileDelete(Db() + "LINE1.DTB"));
        }
        if (c.systemName) {
            app_.systemName = c.systemName;
            dialog.ShowFileLocations();
        }
        const std::size_t boxes = driver.MessageBoxes().size();
        driver.AnswerMessageBox(IDOK);
        std::vector<int> radios = c.radios;
        // The radios are set directly and Start is clicked, so the check runs from the real button
        // with exactly this row's choice.
        for (int id : {IDC_DOWNLOAD_DATABASE, IDC_DOWNLOAD_PROTOCOL, IDC_DOWNLOAD_SYSTEM, IDC_UPLOAD_DATABASE})
            dialog.CheckDlgButton(id, std::count(radios.begin(), radios.end(), id) ? BST_CHECKED : BST_UNCHECKED);
        driver.Click(dialog, IDC_START_TRANSFER);
        ASSERT_TRUE(RunToEnd());
        ASSERT_EQ(driver.MessageBoxes().size(), boxes + 1);
        const TTestDriver::ShownMessageBox& box = driver.MessageBoxes().back();
        for (const std::string& part : c.said)
            EXPECT_NE(box.text.find(part), std::string::npos) << part << " in:\n" << box.text;
        EXPECT_EQ(box.caption, "Quellstor Transfer Utility");
        EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONSTOP);
        // The file check comes before the port is used. Not a single byte reaches the line.
        EXPECT_TRUE(line_->sends.empty()) << "not a byte went to the panel";
        // The files that were present did not go down either, because the whole transfer is
        // refused when any one file is missing.
        for (int kind : {kProtocol1, kDatabase, kSystemSoftware, kProtocol2})
            EXPECT_EQ(Stored(kind), "<none>") << "kind " << kind;
        EXPECT_FALSE(dialog.Progress().IsFailed()) << "no transfer was started to fail";
        ExpectStopped();
        Close();
    }
}

// Faults on the line during the blocks of a download: those a frame can
// survive are recovered from and the image arrives whole; the others end
// the transfer within the block period, with the panel's old image kept,
// and the next Start Transfer goes through.
TEST_F(SerialDownloadTest, FaultsDuringTheBlocks)
{
    struct Case {
        const char* what;
        // Frames are counted from the first send of the transfer, so in 5 and out 5 are the first
        // block's frame and its acknowledgement.
        const char* fault;  // frames count from the start: in 5 and out 5 are the first block's
        const char* message;  // nullptr: recovered
    };
    const Case cases[] = {
        {"a late acknowledgement", "fault late out 6 1000", nullptr},
        {"a late byte of a frame", "fault late in 6 1 5", nullptr},
        {"a repeated acknowledgement byte", "fault repeat out 6", nullptr},
        {"a repeated byte of a frame", "fault repeat in 6 5", nullptr},
        {"a corrupted byte of a frame", "fault corrupt in 6 9", nullptr},
        {"a refused block", "fault refuse 2 2", nullptr},
        {"a lost byte of a frame", "fault lose in 6 5", "No Response from Quellstor."},
        {"a lost acknowledgement", "fault ack-lost 2", "No Response from Quellstor."},
        {"a silent panel", "fault silent 6", "No Response from Quellstor."},
        {"a block refused again and again", "fault refuse 2 0", "The panel refused the same block 6 times running. The transfer was stopped."},
    };
    const std::string old = DatabaseImage(9, "5.2.0", 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The panel starts with a 100-byte database before each row. A failed download must leave
        // exactly that image in place.
        ASSERT_TRUE(WriteWholeFile(panelFolder_.Path() + "/" + qs_panel_sim::SerialPanel::StoredName(kDatabase), old));
        MakePanel({c.fault});
        const std::string image = WriteImage(9, "5.2.0", 1200);
        WriteHandOff();
        CQuellstorTransDlg& dialog = OpenOnPanel();
        const std::size_t boxes = driver.MessageBoxes().size();
        if (c.message)
            driver.AnswerMessageBox(IDOK);
        // The time is read before Start. The virtual time the transfer took can then be compared
        // with the block period.
        const long started = TimerTesting::VirtualNow();
        Start({IDC_DOWNLOAD_DATABASE});
        ASSERT_TRUE(RunToEnd());
        const long took = TimerTesting::VirtualNow() - started;
        ExpectStopped();
        if (!c.message) {
            EXPECT_EQ(driver.MessageBoxes().size(), boxes) << LastMessage();
            EXPECT_TRUE(SameBytes(Stored(kDatabase), image));
            EXPECT_FALSE(dialog.Progress().IsFailed());
            Close();
            continue;
        }
        ASSERT_EQ(driver.MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(driver.MessageBoxes().back().flags & MB_ICONMASK, MB_ICONSTOP);
        EXPECT_TRUE(dialog.Progress().IsFailed());
        EXPECT_LT(took, 7000) << "within the block period of 5 seconds";
        EXPECT_TRUE(SameBytes(Stored(kDatabase), old)) << "the panel keeps its old image";
        // Counts the blocks the panel logged as good 250-byte frames. At most 2 means the transfer
        // stopped at the failing frame and did not go on with later blocks.
        const std::size_t frames = std::count(panelLog.begin(), panelLog.end(), "frame 2 250 good");
        EXPECT_LE(frames, 2u) << "nothing went on after the failing frame";

        // The fault is cleared and a second Start is made on the same dialog. This shows that the
        // failure left the dialog ready for another transfer.
        Command("fault none");
        Start({IDC_DOWNLOAD_DATABASE});
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(SameBytes(Stored(kDatabase), image)) << "the next Start Transfer goes through";
        EXPECT_FALSE(dialog.Progress().IsFailed());
        Close();
    }
}

// A stray byte before an answer hides nothing: not the echo of the
// download request, and not a block's acknowledgement, which read as a
// refusal would have the block resent and stored twice.
TEST_F(SerialDownloadTest, NoiseBeforeAnAnswerHidesNothing)
{
    struct Case {
        const char* what;
        std::function<bool(const PanelBytes&)> when;
        PanelBytes noise;
    };
    // The predicate is given the last send and chooses when the noise appears on the line. The
    // rows place the noise before the echo of the request, or before each acknowledgement of a
    // frame.
    const Case cases[] = {
        {"before the echo", [](const PanelBytes& sent) { return sent == PanelBytes{0x10, 0x02}; }, {0x55}},
        {"before every acknowledgement", [](const PanelBytes& sent) { return sent.size() > 2 && sent[0] == 0x10; },
         {0x55}},
        {"the kind byte before every acknowledgement",
         [](const PanelBytes& sent) { return sent.size() > 2 && sent[0] == 0x10; }, {0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ErasePanelFolder();
        MakePanel();
        const std::string image = WriteImage(9, "5.2.0", 1200);
        WriteHandOff();
        OpenOnPanel();
        line_->noise = c.noise;
        line_->noiseWhen = c.when;
        Start({IDC_DOWNLOAD_DATABASE});
        ASSERT_TRUE(RunToEnd(10000));
        EXPECT_TRUE(driver.MessageBoxes().empty()) << LastMessage();
        EXPECT_TRUE(SameBytes(Stored(kDatabase), image));
        // A single request means the echo was recognised after the noise, and the request was not
        // sent again.
        const auto requests = std::count(line_->sends.begin(), line_->sends.end(), PanelBytes{0x10, 0x02});
        EXPECT_EQ(requests, 1) << "the echo was seen the first time";
        const auto frames = std::count_if(line_->sends.begin(), line_->sends.end(),
                                          [](const PanelBytes& sent) { return sent.size() == 253; });
        // Integer division counts the full 250-byte blocks. Each must appear once as a 253-byte
        // frame, so no block was sent twice.
        EXPECT_EQ(static_cast<std::size_t>(frames), image.size() / 250) << "no block went twice";
        Close();
    }
}

}  // namespace
