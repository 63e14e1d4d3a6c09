// A hand-off that reaches the program while it runs: the configuration
// program compiled again and chose Transfer. The running program takes
// another project's files as a start would, never keeping the database
// chosen before, and keeps the engineer's choices for the same project;
// while a transfer runs it says so and takes them when the transfer ends.
// And a project whose name is outside ASCII is found where the hand-off
// names it.
#include "qstrans/tests/ui/transfer_fixture.h"

#include "qstrans/transfer_settings.h"

#include <filesystem>

namespace {

using HandOffTest = TransferFixture;

// A serial route whose transfer runs until it is cancelled, as a real one
// does while the panel answers.
class RunningRoute : public CSerialRoute {
public:
    RunningRoute(CQuellstorTransDlg& dialog, RouteLog& log) : dialog_(dialog), log_(log) {}
    void StartTransfer(int kind) override
    {
        log_.calls.push_back("serial " + std::to_string(kind) + " " + dialog_.App().databaseName);
        dialog_.kind = kind;
        dialog_.Progress().SetActive(true);
        dialog_.Progress().SetFailed(false);
        dialog_.Progress().SetPos(0);
        dialog_.DisableControls();
    }
    // The panel took the whole file: the bar at 100, the controls back.
    void Complete()
    {
        dialog_.Progress().SetPos(100);
        dialog_.kind = 0;
        dialog_.EnableControls();
    }
    void StartEraseFlash() override {}
    void StartGotoTransfer() override {}
    void Cancel() override { log_.calls.push_back("serial cancel"); }

private:
    CQuellstorTransDlg& dialog_;
    RouteLog& log_;
};

TEST_F(HandOffTest, ANewHandOffIsTakenAtOnceOrWhenTheRunningTransferEnds)
{
    RouteLog log;
    WriteDatabase(9);
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    dialog.SetSerialRoute(std::make_unique<RunningRoute>(dialog, log));
    TransferSettings().WriteInt("", "Port", 0);

    // An upload to a file of its own leaves that file chosen, and Upload checked.
    driver.Click(dialog, IDC_UPLOAD_DATABASE);
    driver.AnswerFileDialog("FROMPANEL.DTB");
    driver.AnswerMessageBox(IDYES);
    driver.Click(dialog, IDC_SELECT_DATABASE);
    ASSERT_EQ(Field(IDC_DATABASE_NAME), "FROMPANEL.DTB");

    // Compiled again (another panel, another protocol) and handed off: taken
    // at once, Download Database chosen as at start.
    WriteDatabase(11, 12, 255, "5.2.0", "LINE2.DTB");
    WriteHandOff("LINE2.DTB");
    dialog.OnHandOff();
    EXPECT_EQ(Field(IDC_DATABASE_NAME), "LINE2.DTB");
    EXPECT_EQ(Field(IDC_PROTOCOL1_NAME), "12.pcd");
    EXPECT_EQ(app_.databasePath, Db());
    EXPECT_TRUE(Checked(IDC_DOWNLOAD_DATABASE));
    for (int id : {IDC_DOWNLOAD_PROTOCOL, IDC_DOWNLOAD_SYSTEM, IDC_UPLOAD_DATABASE})
        EXPECT_FALSE(Checked(id)) << id;
    EXPECT_EQ(driver.MessageBoxes().size(), 1u) << "only the upload's create question";

    // Start sends the file just compiled.
    driver.Click(dialog, IDC_START_TRANSFER);
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls.back(), "serial 2 LINE2.DTB");
    ASSERT_TRUE(dialog.IsTransferring());

    // Handed off while it runs: said, not taken; the transfer keeps its files.
    WriteDatabase(9, 141, 7, "3.3.0", "LINE3.DTB");
    WriteHandOff("LINE3.DTB");
    driver.AnswerMessageBox(IDOK);
    dialog.OnHandOff();
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_NE(driver.MessageBoxes()[1].text.find("while a transfer runs"), std::string::npos)
        << driver.MessageBoxes()[1].text;
    EXPECT_EQ(driver.MessageBoxes()[1].flags & MB_ICONMASK, MB_ICONINFORMATION);
    driver.ProcessEvents();
    EXPECT_EQ(Field(IDC_DATABASE_NAME), "LINE2.DTB");
    EXPECT_EQ(app_.databaseName, "LINE2.DTB");

    // More hand-offs while it runs join the waiting one: no box of their
    // own, and the latest is the one taken.
    WriteDatabase(9, 141, 7, "3.3.0", "LINE4.DTB");
    for (int i = 0; i < 5; ++i) {
        WriteHandOff("LINE4.DTB");
        dialog.OnHandOff();
    }
    driver.ProcessEvents();
    EXPECT_EQ(driver.MessageBoxes().size(), 2u) << "one box for the hand-offs that wait";
    EXPECT_EQ(Field(IDC_DATABASE_NAME), "LINE2.DTB");

    // The transfer ends (here stopped): the waiting hand-off is taken, once,
    // and the bar still says how the transfer ended.
    driver.Click(dialog, IDC_CANCEL_TRANSFER);
    driver.ProcessEvents();
    EXPECT_FALSE(dialog.IsTransferring());
    EXPECT_EQ(Field(IDC_DATABASE_NAME), "LINE4.DTB");
    EXPECT_EQ(Field(IDC_PROTOCOL1_NAME), "141.p1e");
    EXPECT_TRUE(dialog.Progress().IsActive() && dialog.Progress().IsFailed()) << "the failure is wiped";
    driver.Click(dialog, IDC_START_TRANSFER);
    EXPECT_EQ(log.calls.back(), "serial 2 LINE4.DTB");
    EXPECT_EQ(driver.MessageBoxes().size(), 2u);
}

// A transfer that completes while a hand-off waits: "Complete" stays on the
// bar after the new files are taken, until the next transfer starts.
TEST_F(HandOffTest, ACompleteTransferKeepsItsResultWhenTheWaitingHandOffIsTaken)
{
    RouteLog log;
    WriteDatabase(9);
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    auto owned = std::make_unique<RunningRoute>(dialog, log);
    RunningRoute& route = *owned;
    dialog.SetSerialRoute(std::move(owned));
    TransferSettings().WriteInt("", "Port", 0);
    driver.Click(dialog, IDC_START_TRANSFER);
    ASSERT_TRUE(dialog.IsTransferring());

    WriteDatabase(9, 141, 7, "3.3.0", "LINE3.DTB");
    WriteHandOff("LINE3.DTB");
    driver.AnswerMessageBox(IDOK);
    dialog.OnHandOff();
    route.Complete();
    driver.ProcessEvents();
    EXPECT_EQ(Field(IDC_DATABASE_NAME), "LINE3.DTB");
    EXPECT_TRUE(dialog.Progress().IsActive());
    EXPECT_FALSE(dialog.Progress().IsFailed());
    EXPECT_EQ(dialog.Progress().GetPos(), 100) << "Complete is wiped";

    // The next transfer starts afresh.
    driver.Click(dialog, IDC_START_TRANSFER);
    EXPECT_EQ(log.calls.back(), "serial 2 LINE3.DTB");
    EXPECT_EQ(dialog.Progress().GetPos(), 0);
}

// The same project compiled again and handed off: the direction the
// engineer chose stands, and so does the file an upload goes into.
TEST_F(HandOffTest, TheSameProjectHandedOffAgainKeepsTheDirectionAndTheUploadsFile)
{
    RouteLog log;
    WriteDatabase(9);
    WriteHandOff();
    CQuellstorTransDlg& dialog = Open();
    dialog.SetSerialRoute(std::make_unique<FakeSerialRoute>(log));
    TransferSettings().WriteInt("", "Port", 0);

    driver.Click(dialog, IDC_DOWNLOAD_PROTOCOL);
    dialog.OnHandOff();
    EXPECT_TRUE(Checked(IDC_DOWNLOAD_DATABASE));
    EXPECT_TRUE(Checked(IDC_DOWNLOAD_PROTOCOL)) << "the protocol still goes down with the database";

    driver.Click(dialog, IDC_UPLOAD_DATABASE);
    driver.AnswerFileDialog("FROMPANEL.DTB");
    driver.AnswerMessageBox(IDYES);
    driver.Click(dialog, IDC_SELECT_DATABASE);
    ASSERT_EQ(Field(IDC_DATABASE_NAME), "FROMPANEL.DTB");
    dialog.OnHandOff();
    EXPECT_TRUE(Checked(IDC_UPLOAD_DATABASE));
    EXPECT_FALSE(Checked(IDC_DOWNLOAD_DATABASE));
    EXPECT_EQ(Field(IDC_DATABASE_NAME), "FROMPANEL.DTB");
    driver.Click(dialog, IDC_START_TRANSFER);
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls.back(), "serial 3") << "an upload, into the file chosen for it";
    EXPECT_EQ(app_.databaseName, "FROMPANEL.DTB");

    // Another project: the dialog starts afresh on its database.
    WriteDatabase(9, 7, 255, "5.2.0", "LINE2.DTB");
    WriteHandOff("LINE2.DTB");
    dialog.OnHandOff();
    EXPECT_TRUE(Checked(IDC_DOWNLOAD_DATABASE));
    EXPECT_FALSE(Checked(IDC_UPLOAD_DATABASE));
    EXPECT_EQ(Field(IDC_DATABASE_NAME), "LINE2.DTB");
}

TEST_F(HandOffTest, AProjectNamedOutsideAsciiIsFoundWhereTheHandOffNamesIt)
{
    // The configuration program writes the name in its own characters
    // (Latin-1); the folder on disk is named in UTF-8.
    const std::string latin1 = "GR\xFC\xE9";
    const std::string folder = Folder("DBASE/GR\xC3\xBC\xC3\xA9");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteWholeFile(profile_.Path() + "/QSTRANS.INI",
                               "[File Locations]\nDatabasePath=" + program_.Path() + "\\DBASE\\" + latin1 +
                                   "\\\nDatabaseName=" + latin1 + ".DTB\nProtocolPath=" + Folder("PROTOCOL") +
                                   "\nSystemPath=" + Folder("CMD") + "\n"));
    ASSERT_TRUE(WriteWholeFile(Folder("DBASE/" + latin1) + latin1 + ".DTB",
                               MakeImage({{8, 100, PortRecord(9)},
                                          {8, 102, ProjectInfoRecord("5.2.0", 11)},
                                          {8, 122, ChannelTableRecord(12, 0, 255, 255)}})));
    RouteLog log;
    CQuellstorTransDlg& dialog = Open();
    dialog.SetSerialRoute(std::make_unique<FakeSerialRoute>(log));
    TransferSettings().WriteInt("", "Port", 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "GR\xC3\xBC\xC3\xA9.DTB")) << "named in UTF-8 on disk";
    EXPECT_EQ(Field(IDC_DATABASE_NAME), latin1 + ".DTB");
    EXPECT_EQ(Field(IDC_PROTOCOL1_NAME), "12.pcd") << "the database was read";
    driver.Click(dialog, IDC_START_TRANSFER);
    EXPECT_TRUE(driver.MessageBoxes().empty()) << "the database is there";
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls.back(), "serial 2");
}

}  // namespace
