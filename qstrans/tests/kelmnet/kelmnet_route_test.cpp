// The main dialog with its fieldbus route on the Kelmnet back-end, against
// the node simulator as the panel: what the engineer does in the dialog
// reaches the panel.

#include "qstrans/kelmnet_route.h"

#include "qstrans/tests/kelmnet/kelmnet_fixture.h"
#include "qstrans/tests/kelmnet/kelmnet_node.h"
#include "qstrans/tests/ui/transfer_fixture.h"
#include "qstrans/transfer_settings.h"
#include "tools/sim_console/tests/child_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A database for a panel on the fieldbus (its Comm 1 runs protocol 141),
// `records` kilobytes of data after its settings.
std::string FieldbusDatabase(int records, char fill)
{
    std::vector<ImageRecordSpec> spec{
        {8, 100, PortRecord(9)},
        {8, 102, ProjectInfoRecord("3.3.0", 9)},
        {8, 122, ChannelTableRecord(141, 0, 255, 255)},
    };
    for (int k = 0; k < records; ++k) {
        std::string data(986, '\0');
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(fill + i * 7 + k);
        spec.push_back({1 + k % 5, static_cast<std::uint16_t>(200 + k), data});
    }
    return MakeImage(spec);
}

// For as long as it lives, the library waits for an answer and a
// reconnection as long as it does on an engineer's PC (its own defaults),
// not as briefly as the tests' settings have it.
class DefaultTimeOuts {
public:
    DefaultTimeOuts() : answer_(Set("KelmnetTransTimeOut", 15000)), reconnection_(Set("KelmnetReconnTimeOut", 20000)) {}
    ~DefaultTimeOuts()
    {
        Set("KelmnetTransTimeOut", answer_);
        Set("KelmnetReconnTimeOut", reconnection_);
    }

private:
    // Sets the setting and answers what it was.
    static std::int32_t Set(const std::string& name, std::int32_t ms)
    {
        VNHIdentifier id{};
        id.length = static_cast<std::uint32_t>(name.size());
        std::memcpy(id.text, name.data(), name.size());
        VNHValue value{};
        std::int32_t status = 0;
        VNHGetSystemVariable(&id, &value, &status);
        EXPECT_EQ(status, VNH_SUCCESS) << name;
        const std::int32_t was = value.value.integer;
        value.type = VNH_VALUE_INTEGER;
        value.value.integer = ms;
        VNHAssignSystemVariable(&id, &value, &status);
        EXPECT_EQ(status, VNH_SUCCESS) << name;
        return was;
    }
    std::int32_t answer_;
    std::int32_t reconnection_;
};

class KelmnetRouteTest : public TransferFixture {
protected:
    // The node at 127.0.0.`host`: each run gets a host of its own, since the
    // library remembers the numbering of the nodes it talked to.
    void StartNode(int host, const std::vector<std::string>& extra = {})
    {
        ASSERT_NE(Library().port, 0);
        node_.reset();
        nodeHost_ = host;
        std::vector<std::string> arguments{"--address", "127.0.0." + std::to_string(host), "--port",
                                           std::to_string(Library().port), "--channel", "1", "--database", panelDb_};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        node_ = StartNodeProgram(std::move(arguments));
        ASSERT_NE(node_->WaitFor("ready"), "");
    }
    void StopNode()
    {
        if (!node_)
            return;
        node_->Say("quit");
        node_->Wait();
        node_.reset();
    }

    // The dialog on a fieldbus panel's database, its route the Kelmnet one,
    // in fieldbus mode.
    CQuellstorTransDlg& OpenInFieldbusMode()
    {
        // The library's settings and segment are in place before it opens.
        EXPECT_NE(Library().port, 0);
        WriteDatabase(9, 141, 255, "3.3.0");
        WriteHandOff();
        TransferSettings().WriteInt("", "Port", 1);
        CQuellstorTransDlg& dialog = Open();
        auto owned = std::make_unique<CKelmnetRoute>(dialog);
        route_ = owned.get();
        dialog.SetFieldbusRoute(std::move(owned));
        driver.OpenMenuPopup(dialog, kSpecialMenu);
        EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_KELMNET_DATABASE_TRANSFER));
        EXPECT_TRUE(dialog.IsFieldbusMode());
        return dialog;
    }

    // Start Transfer for the chosen radio button, the node dialog answered
    // with the node.
    void Start(CQuellstorTransDlg& dialog, int radio)
    {
        driver.Click(dialog, radio);
        driver.OnNextDialog([&](TDialog& d) {
            driver.Type(d, IDC_NODE_ID, std::to_string(nodeHost_));
            driver.Click(d, IDOK);
        });
        driver.Click(dialog, IDC_START_TRANSFER);
        EXPECT_TRUE(route_->IsTransferring());
    }

    // Ticks the poll timer until the transfer ends; `each` runs between ticks.
    void Run(const std::function<void()>& each = {})
    {
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (route_ && route_->IsTransferring() && Clock::now() < until) {
            driver.AdvanceTime(100);
            driver.ProcessEvents();
            if (each)
                each();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(route_ && route_->IsTransferring()) << "the transfer did not end";
    }

    std::string LastMessage() const
    {
        return driver.MessageBoxes().empty() ? "" : driver.MessageBoxes().back().text;
    }

    // After a transfer in fieldbus mode: the controls are back, except the
    // two downloads the fieldbus cannot carry, and the status line says `status`.
    void ExpectControlsBackInFieldbusMode(const std::string& status = "")
    {
        for (int id : {IDC_START_TRANSFER, IDC_EXIT_PROGRAM, IDC_DOWNLOAD_DATABASE, IDC_UPLOAD_DATABASE,
                       IDC_SELECT_DATABASE})
            EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_FALSE(Enabled(IDC_DOWNLOAD_PROTOCOL));
        EXPECT_FALSE(Enabled(IDC_DOWNLOAD_SYSTEM));
        EXPECT_EQ(driver.OpenMenuItem(*dialog_, ID_SETTINGS_PORT), MF_GRAYED);
        EXPECT_TRUE(dialog_->IsFieldbusMode());
        EXPECT_EQ(Field(IDC_STATUS), status);
    }

    ~KelmnetRouteTest() override
    {
        Close();
        StopNode();
    }

    TempFolder panel_;
    std::string panelDb_ = panel_.Path() + "/PANEL.DTB";
    int nodeHost_ = 0;
    CKelmnetRoute* route_ = nullptr;
    std::unique_ptr<sim_console::Program> node_;
};

TEST_F(KelmnetRouteTest, StartTransferInFieldbusModeMovesTheDatabaseDownAndBackUp)
{
    ASSERT_TRUE(WriteWholeFile(panelDb_, Database(3000, 'p')));
    StartNode(12);
    CQuellstorTransDlg& dialog = OpenInFieldbusMode();
    const std::string file = Db() + "LINE1.DTB";
    const std::string image = FieldbusDatabase(40, 'a');
    ASSERT_TRUE(WriteWholeFile(file, image));

    Start(dialog, IDC_DOWNLOAD_DATABASE);
    EXPECT_FALSE(Enabled(IDC_START_TRANSFER)) << "the controls rest while the transfer runs";
    EXPECT_EQ(Field(IDC_STATUS), "Downloading Database ....");
    std::set<int> seen;
    Run([&] { seen.insert(dialog.Progress().GetPos()); });
    EXPECT_TRUE(driver.MessageBoxes().empty()) << LastMessage();
    EXPECT_EQ(node_->WaitFor("download complete"), "download complete " + std::to_string(image.size()) + " bytes");
    EXPECT_TRUE(Contents(panelDb_) == image) << "the panel's database is the file";
    EXPECT_GT(seen.size(), 10u) << "the bar follows the blocks";
    EXPECT_EQ(dialog.Progress().GetPos(), 100) << "Complete";
    EXPECT_FALSE(dialog.Progress().IsFailed());
    ExpectControlsBackInFieldbusMode();

    // Up again, over the project's own database that differs. No keeps it
    // byte for byte and asks the node nothing.
    const std::string own = FieldbusDatabase(2, 'z');
    ASSERT_TRUE(WriteWholeFile(file, own));
    driver.Click(dialog, IDC_UPLOAD_DATABASE);
    driver.AnswerMessageBox(IDNO);
    driver.Click(dialog, IDC_START_TRANSFER);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_NE(driver.MessageBoxes()[0].text.find(file + " is the project's own database file"), std::string::npos)
        << "asked before the project's file is replaced: " << LastMessage();
    EXPECT_FALSE(route_->IsTransferring());
    EXPECT_TRUE(Contents(file) == own);
    ExpectControlsBackInFieldbusMode();

    // Yes: the file becomes the panel's database.
    seen.clear();
    driver.AnswerMessageBox(IDYES);
    Start(dialog, IDC_UPLOAD_DATABASE);
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes()[1].text, driver.MessageBoxes()[0].text);
    EXPECT_EQ(Field(IDC_STATUS), "Uploading Database ....");
    Run([&] { seen.insert(dialog.Progress().GetPos()); });
    EXPECT_EQ(driver.MessageBoxes().size(), 2u) << "only the question: " << LastMessage();
    EXPECT_EQ(node_->WaitFor("upload complete"), "upload complete " + std::to_string(image.size()) + " bytes");
    EXPECT_TRUE(Contents(file) == image) << "the uploaded file is the panel's database, byte for byte";
    EXPECT_FALSE(FileExists(file + ".upload"));
    EXPECT_GT(seen.size(), 10u);
    EXPECT_EQ(dialog.Progress().GetPos(), 100);
    EXPECT_TRUE(dialog.Progress().IsActive());
    EXPECT_FALSE(dialog.Progress().IsFailed());
    ExpectControlsBackInFieldbusMode();
    SaveScreenshot(driver.Grab(dialog), "qstrans_fieldbus_upload_complete.png");
}

// However a transfer is stopped, the panel hears the stream close: a
// download cancelled midway leaves the panel the database it had, an upload
// the engineer's file as it was, and the status line says so; the dialog
// shows the red bar and gives the controls back as fieldbus mode has them.
// Once every byte of a download has gone, the panel takes it with the end of
// the stream, which a cancel cannot take back: the transfer ends Complete.
TEST_F(KelmnetRouteTest, AStoppedTransferClosesTheStreamAndSaysWhatThePanelAndThePcHold)
{
    const std::string old = Database(3000, 'p');
    CQuellstorTransDlg& dialog = OpenInFieldbusMode();
    const std::string file = Db() + "LINE1.DTB";
    const std::string image = FieldbusDatabase(50, 'c');
    const std::string engineers = FieldbusDatabase(2, 'e');
    auto cancel = [&] { driver.Click(dialog, IDC_CANCEL_TRANSFER); };
    struct Case {
        const char* what;
        bool upload;
        std::vector<std::string> fault;
        std::function<void()> stop;  // empty: the panel ends it
        int at;                      // the bar's percent at which it is stopped
        const char* message;         // the message the engineer gets, if any
        const char* report;          // the panel's report
        const char* status;          // the status line afterwards
    };
    const char* keeps = "Download cancelled. The panel keeps the database it had.";
    const Case cases[] = {
        {"Cancel Transfer", false, {}, cancel, 10, nullptr, "download incomplete", keeps},
        {"Escape",
         false,
         {},
         [&] {
             driver.Focus(dialog, IDC_CANCEL_TRANSFER);
             driver.PressKey(VK_ESCAPE);
         },
         10,
         nullptr,
         "download incomplete",
         keeps},
        {"the panel closes the stream", false, {"--fault", "close-after 3"}, {}, 0, "closed the stream",
         "download incomplete", ""},
        {"Cancel Transfer during an upload", true, {}, cancel, 10, nullptr, "upload broken off",
         "Upload cancelled. The database file on this PC was not changed."},
        // The panel's answer to the last block is late: the cancel comes before it.
        {"Cancel Transfer once every byte has gone", false, {"--fault", "delay 800"}, cancel, 100, nullptr,
         "download complete", ""},
    };
    int host = 13;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool late = c.at == 100;
        // Small where every answer is late.
        const std::string sent = late ? FieldbusDatabase(1, 's') : image;
        ASSERT_TRUE(WriteWholeFile(panelDb_, c.upload ? image : old));
        ASSERT_TRUE(WriteWholeFile(file, c.upload ? engineers : sent));
        StartNode(host++, c.fault);
        const std::size_t boxes = driver.MessageBoxes().size() + (c.upload ? 1 : 0);
        if (c.upload)
            driver.AnswerMessageBox(IDYES);  // the file is there: replace it
        Start(dialog, c.upload ? IDC_UPLOAD_DATABASE : IDC_DOWNLOAD_DATABASE);
        if (c.message)
            driver.AnswerMessageBox(IDOK);
        Run([&] {
            if (c.stop && route_->IsTransferring() && dialog.Progress().GetPos() >= c.at)
                c.stop();
        });
        EXPECT_TRUE(NodeReported(*node_, driver, c.report)) << c.report;
        EXPECT_TRUE(NodeReported(*node_, driver, "closed"));
        if (c.upload) {
            EXPECT_TRUE(Contents(file) == engineers) << "the engineer's file is as it was";
            EXPECT_FALSE(FileExists(file + ".upload"));
        } else {
            EXPECT_TRUE(Contents(panelDb_) == (late ? sent : old)) << "the panel holds what the engineer is told";
        }
        EXPECT_TRUE(dialog.IsWindow()) << "the dialog stays open";
        EXPECT_EQ(dialog.Progress().IsFailed(), !late) << "the bar is red unless the database got through";
        ExpectControlsBackInFieldbusMode(c.status);
        if (c.message) {
            EXPECT_NE(LastMessage().find(c.message), std::string::npos) << LastMessage();
        } else {
            EXPECT_EQ(driver.MessageBoxes().size(), boxes) << "a cancel needs no message: " << LastMessage();
        }
        StopNode();
    }
    ASSERT_TRUE(WriteWholeFile(file, image));

    // Closing the dialog during a download stops it as Cancel does before the dialog ends.
    ASSERT_TRUE(WriteWholeFile(panelDb_, old));
    StartNode(host++);
    Start(dialog, IDC_DOWNLOAD_DATABASE);
    Run([&] {
        if (route_ && dialog.Progress().GetPos() >= 10) {
            route_ = nullptr;
            driver.CloseBox(dialog);
        }
    });
    EXPECT_FALSE(dialog_->IsWindow());
    EXPECT_NE(node_->WaitFor("download incomplete"), "");
    EXPECT_EQ(node_->WaitFor("closed"), "closed");
    EXPECT_TRUE(Contents(panelDb_) == old);
}

// A panel lost midway (its program ends without a word), with the library's own
// time-outs, is said as soon as its silence outlasts the bound for an
// answer, not after a close it will never answer:
// the message comes with the bar red, the controls back and the status line
// cleared, and no tick shows the red bar over controls still greyed. The
// panel started again takes the next transfer at once.
TEST_F(KelmnetRouteTest, ALostPanelIsSaidAtOnceAndThePanelStartedAgainTakesTheNextTransfer)
{
    const std::string old = Database(3000, 'p');
    const std::string image = FieldbusDatabase(80, 'l');
    const std::string engineers = FieldbusDatabase(2, 'e');
    const std::string file = Db() + "LINE1.DTB";
    CQuellstorTransDlg& dialog = OpenInFieldbusMode();
    const DefaultTimeOuts libraryDefaults;
    int host = 20;
    for (bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        ASSERT_TRUE(WriteWholeFile(panelDb_, upload ? image : old));
        ASSERT_TRUE(WriteWholeFile(file, upload ? engineers : image));
        StartNode(host);
        if (upload)
            driver.AnswerMessageBox(IDYES);
        Start(dialog, upload ? IDC_UPLOAD_DATABASE : IDC_DOWNLOAD_DATABASE);
        Clock::time_point lost{};
        Clock::time_point said{};
        bool controlsAtTheBox = false;
        std::string statusAtTheBox = "(no box)";
        bool redAtTheBox = false;
        bool redOverGreyed = false;
        driver.OnNextMessageBox([&](TMessageBox&) {
            said = Clock::now();
            controlsAtTheBox = Enabled(IDC_START_TRANSFER) && Enabled(IDC_EXIT_PROGRAM);
            statusAtTheBox = Field(IDC_STATUS);
            redAtTheBox = dialog.Progress().IsFailed();
            driver.PressKey(VK_RETURN);
        });
        Run([&] {
            if (lost == Clock::time_point{} && dialog.Progress().GetPos() >= 10) {
                node_->Say("exit");
                lost = Clock::now();
            }
            redOverGreyed = redOverGreyed || (dialog.Progress().IsFailed() && !Enabled(IDC_START_TRANSFER));
        });
        ASSERT_NE(said, Clock::time_point{}) << "the loss is said";
        EXPECT_EQ(LastMessage().rfind("The transfer was broken off.", 0), 0u) << LastMessage();
        // A close that waited for the lost panel would take its whole bound
        // on top of the silence's: the loss is said before that could end,
        // however slow the machine is meanwhile.
        EXPECT_LT(said - lost, CKelmnetTransfer::kFrameBound + CKelmnetTransfer::kCloseBound)
            << "said once the panel's silence outlasts the bound, not after the close's own wait";
        EXPECT_TRUE(controlsAtTheBox);
        EXPECT_EQ(statusAtTheBox, "");
        EXPECT_TRUE(redAtTheBox);
        EXPECT_FALSE(redOverGreyed) << "the bar said FAILED while the controls were still greyed";
        ExpectControlsBackInFieldbusMode();
        EXPECT_TRUE(Contents(upload ? file : panelDb_) == (upload ? engineers : old)) << "nothing half written";

        // The panel's program started again on its address: the next Start goes through.
        StartNode(host);
        const std::size_t boxes = driver.MessageBoxes().size() + (upload ? 1 : 0);
        if (upload)
            driver.AnswerMessageBox(IDYES);
        Start(dialog, upload ? IDC_UPLOAD_DATABASE : IDC_DOWNLOAD_DATABASE);
        Run();
        EXPECT_EQ(driver.MessageBoxes().size(), boxes) << LastMessage();
        EXPECT_NE(node_->WaitFor(upload ? "upload complete" : "download complete"), "");
        EXPECT_TRUE(Contents(upload ? file : panelDb_) == image);
        EXPECT_FALSE(dialog.Progress().IsFailed());
        StopNode();
        ++host;
    }
}

TEST_F(KelmnetRouteTest, TheFieldbusMenuItemsReachTheLibrary)
{
    RouteLog log;
    CQuellstorTransDlg& dialog = OpenInFieldbusMode();

    driver.AnswerMessageBox(IDOK);
    EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_VARNHOLT_NET_VERSION));
    EXPECT_EQ(LastMessage(), "Varnholt Net 32-bit DLL Version: 2.10");

    bool settingsShown = false;
    driver.OnNextDialog([&](TDialog& d) {
        settingsShown = d.GetWindowText() == "Kelmnet settings";
        driver.Click(d, IDCANCEL);
    });
    const std::size_t boxes = driver.MessageBoxes().size();
    EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_KELMNET_CONFIGURATION));
    EXPECT_TRUE(settingsShown) << "the library's settings dialog";
    EXPECT_EQ(driver.MessageBoxes().size(), boxes) << "cancelled: nothing to restart for";
    EXPECT_EQ(driver.PendingAnswers(), 0);

    // With a serial route there, the mode holds back what only the serial
    // line can do, and gives it back when it goes off.
    dialog.SetSerialRoute(std::make_unique<FakeSerialRoute>(log));
    EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_KELMNET_DATABASE_TRANSFER));
    ASSERT_FALSE(dialog.IsFieldbusMode());
    const unsigned serialItems[] = {ID_SETTINGS_PORT, ID_SPECIAL_ERASE_FLASH, ID_SPECIAL_GOTO_TRANSFER};
    for (bool fieldbus : {true, false}) {
        SCOPED_TRACE(fieldbus ? "fieldbus mode" : "serial mode");
        EXPECT_TRUE(driver.ChooseMenuItem(dialog, ID_KELMNET_DATABASE_TRANSFER));
        EXPECT_EQ(dialog.IsFieldbusMode(), fieldbus);
        EXPECT_EQ(Enabled(IDC_DOWNLOAD_PROTOCOL), !fieldbus);
        EXPECT_EQ(Enabled(IDC_DOWNLOAD_SYSTEM), !fieldbus);
        for (unsigned id : serialItems)
            EXPECT_EQ(driver.OpenMenuItem(dialog, id), fieldbus ? MF_GRAYED : 0u) << id;
        EXPECT_TRUE(Enabled(IDC_START_TRANSFER));
    }
}

}  // namespace
