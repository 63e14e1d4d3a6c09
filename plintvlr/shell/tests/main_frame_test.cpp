// The main frame: its menu of the commands something carries out, the
// enablers, the start with and without a last project, its place kept in the
// profile, and Exit.

#include "shell_fixture.h"
#include "stand_in_editors.h"

#include "plintvlr/elements/size_rect_array.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/frame_menu.h"
#include "plintvlr/shell/status_line.h"
#include "platform/ui/desktop.h"
#include "platform/ui/mdi_client.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The menu bar as text: "&File: &Close\tCtrl+F4 | - | E&xit", one line per
// pop-up; a cascade as "&Open{...}".
std::string Describe(TMenu& menu)
{
    // Builds the text recursively. Each item at a position becomes "-" for a separator, "Title{…}"
    // for a cascade, or its title.
    std::string text;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (i > 0)
            text += " | ";
        const UINT state = menu.GetMenuState(i, MF_BYPOSITION);
        // GetMenuState gives -1 for a position it cannot read, so that value is excluded before
        // MF_SEPARATOR is tested.
        if (state != static_cast<UINT>(-1) && (state & MF_SEPARATOR)) {
            text += "-";
        } else if (TMenu* popup = menu.GetSubMenu(i)) {
            text += menu.GetMenuString(i, MF_BYPOSITION) + "{" + Describe(*popup) + "}";
        } else {
            text += menu.GetMenuString(i, MF_BYPOSITION);
        }
    }
    return text;
}

// One line per top-level menu, "Title: items". Each top-level item is expected to have a pop-up.
std::vector<std::string> MenuBar(TFrameWindow& frame)
{
    std::vector<std::string> lines;
    TMenu& bar = *frame.GetMenu();
    for (int i = 0; i < bar.GetMenuItemCount(); ++i)
        lines.push_back(bar.GetMenuString(i, MF_BYPOSITION) + ": " + Describe(*bar.GetSubMenu(i)));
    return lines;
}

using MainFrameTest = ShellTest;

// The protocol sheet's "Protocol/Printer" page: answers 100 times the channel asked about.
class TEditedProtocol : public TWindow {
public:
    // A child window whose caption is the page's; EvQuery answers channel times 100, so channel 3
    // gives 300, which is told apart from the project's own answer.
    explicit TEditedProtocol(TWindow* parent) : TWindow(parent, "Protocol/Printer") { Attr.Style = WS_CHILD; }
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }
    LRESULT EvQuery(WPARAM channel, LPARAM) { return static_cast<LRESULT>(channel) * 100; }
};
// The table chains to TWindow's responses and routes WM_QUERYEDITEDPROTOCOL to EvQuery.
const TResponseTable TEditedProtocol::Responses{&TWindow::Responses, {
    OnMessage<&TEditedProtocol::EvQuery>(WM_QUERYEDITEDPROTOCOL),
}};

// With nothing registered, only the frame's own items remain: Close and Exit under File, Close
// Project, the Window items and Help.
TEST_F(MainFrameTest, MenuHoldsOnlyWhatSomethingCarriesOut)
{
    MDIFrame& frame = Start();
    const std::vector<std::string> expected{
        "&File: &Close\tCtrl+F4 | - | E&xit",
        "&Project: &Close Project",
        "&Window: &Cascade | &Tile | Arrange &Icons | Close &All",
        "&Help: &Contents | &Search for Help On | &How to Use Help | - | &About",
    };
    EXPECT_EQ(MenuBar(frame), expected);
}

TEST_F(MainFrameTest, RegisteredCommandsAppearInTheirPlaces)
{
    // Two editors, two commands and the record items are registered. Each adds its item in its
    // place; the Open cascade holds only Open DTB File because Open Project is absent.
    StandIns standIns;
    standIns.RegisterEditor(TEditorKind::Tags);
    standIns.RegisterEditor(TEditorKind::GraphicPages);
    standIns.RegisterCommand(CM_NEWPROJECT);
    standIns.RegisterCommand(CM_OPENDTBFILE);
    StandIns::RegisterRecordItems();
    MDIFrame& frame = Start();
    const std::vector<std::string> expected{
        "&File: &New Project...\tCtrl+N | &Open{Open &DTB File} | &Close\tCtrl+F4 | - | &Save Record\tCtrl+S | - | "
        "&Delete Record | - | E&xit",
        "&View: &New Record | &Previous Record\tPgUp | N&ext Record\tPgDn | - | &Browser",
        "&Project: &Close Project | - | &Graphic Pages | - | &Tags",
        "&Window: &Cascade | &Tile | Arrange &Icons | Close &All",
        "&Help: &Contents | &Search for Help On | &How to Use Help | - | &About",
    };
    EXPECT_EQ(MenuBar(frame), expected);
    // The first entry of a cascade is its default item.
    TMenu* open = frame.GetMenu()->GetSubMenu(0)->GetSubMenu(1);
    ASSERT_NE(open, nullptr);
    // The default item shows in bold and runs on a double-click of the cascade.
    EXPECT_TRUE(open->GetMenuState(0, MF_BYPOSITION) & MF_DEFAULT);
    // With no last project the frame asked for a new one, once.
    EXPECT_EQ(standIns.runs[CM_NEWPROJECT], 1);

    // The frame's accelerators: Ctrl+N runs New Project; keys of absent commands do nothing.
    frame.SetFocus();
    // Ctrl+O and Ctrl+P belong to commands not registered here. They add no run and raise no box,
    // so New Project's count goes from 1 only to 2.
    driver.PressKey('N', MK_CONTROL);
    driver.PressKey('O', MK_CONTROL);
    driver.PressKey('P', MK_CONTROL);
    driver.ProcessEvents();
    EXPECT_EQ(standIns.runs[CM_NEWPROJECT], 2);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(MainFrameTest, TheWholeMenuInTheOrderOfTheTemplate)
{
    StandIns standIns;
    standIns.RegisterAll();
    // Every id of the template is registered, two levels deep. A top item's id of 0 (a cascade or
    // separator) is skipped.
    for (const TMenuTemplateItem& top : FrameMenuTemplate()) {
        for (const TMenuTemplateItem& item : top.popup) {
            for (const TMenuTemplateItem& inner : item.popup)
                RegisterWindowCommand(inner.id);
            if (item.id)
                RegisterWindowCommand(item.id);
        }
    }
    MDIFrame& frame = Start();
    const std::vector<std::string> bar = MenuBar(frame);
    // With everything registered all nine top-level menus appear; only some are checked in full.
    ASSERT_EQ(bar.size(), 9u);
    EXPECT_EQ(bar[0], "&File: &New Project...\tCtrl+N | &Open{Open &Project\tCtrl+O | Open &DTB File} | "
                      "&Close\tCtrl+F4 | - | &Save Record\tCtrl+S | Save Project &As... | Save A&ll | - | "
                      "&Delete Record | - | &Export... | &Import... | - | &Print{&Graphics | &Text} | "
                      "P&rinter Setup... | - | Pre&ferences... | - | E&xit");
    EXPECT_EQ(bar[3], "&Project: &Open Project\tCtrl+O | &Close Project | - | &Graphic Pages | - | &Protocol Type | "
                      "Communications &Blocks | &Tags | - | &Message Tables | &Recipe Groups | O&verview Groups");
    EXPECT_EQ(bar[4], "&Quellstor: &Clock Communications | &Page Change | - | &System Settings | System &Keys | "
                      "Pass&words | - | Comm Port &1 | Comm Port &2 | - | &Transfer");
    EXPECT_EQ(bar[8], "&Help: &Contents | &Search for Help On | &How to Use Help | - | C&urrent Topic | - | &About");
    // Alt and a marked letter reach one item in each menu.
    EXPECT_EQ(driver.MnemonicClashes(frame), std::vector<std::string>{});
    // For each of these ids, FindCommand returns the cascade that holds it and its position. The
    // cascade's first entry must be its default.
    for (UINT id : {CM_OPENPROJECT, CM_PRINTGRAPHICS, CM_EDITZORDER, CM_ADDTEMPLATE, CM_SETGRID}) {
        int position = -1;
        TMenu* cascade = frame.GetMenu()->FindCommand(id, &position);
        ASSERT_NE(cascade, nullptr);
        EXPECT_TRUE(cascade->GetMenuState(0, MF_BYPOSITION) & MF_DEFAULT) << id;
    }
}

// Greyed (true) or not, per command, for no project and three panel types.
TEST_F(MainFrameTest, EnablersFollowTheProjectAndItsPanelType)
{
    // Each flag is true where the command should be greyed, for no project and for panel types 14,
    // 5 and 16.
    struct Row {
        UINT id;
        bool noProject, type14, type5, type16;
    };
    const Row rows[] = {
        {CM_NEWPROJECT, false, false, false, false},   {CM_OPENPROJECT, false, false, false, false},
        {CM_SAVEPROJECTAS, true, false, false, false}, {CM_EXPORT, true, false, false, false},
        {CM_IMPORT, true, false, false, false},        {CM_TRANSFER, true, false, false, false},
        {CM_PROTOCOLTYPE, true, false, false, false},  {CM_COMMPORT1, true, false, false, false},
        {CM_GRAPHICPAGES, true, false, false, false},  {CM_TAGS, true, false, false, false},
        {CM_SYSTEMSETTINGS, true, false, false, false},
        {CM_COMMSBLOCKS, true, false, true, true},     {CM_MESSAGETABLES, true, false, true, true},
        {CM_OVERVIEWGROUPS, true, false, true, true},  {CM_PASSWORDS, true, false, true, true},
        {CM_SYSTEMKEYS, true, false, true, true},
        {CM_CLOCKCOMMS, true, false, false, true},     {CM_PAGECHANGE, true, true, true, false},
        {CM_CLOSEPROJECT, true, false, false, false},  {CM_EXIT, false, false, false, false},
        {CM_ABOUT, false, false, false, false},        {CM_HELPCONTENTS, false, false, false, false},
        {CM_PREFERENCES, false, false, false, false},  {CM_SAVEALL, true, false, false, false},
    };
    struct Column {
        int panelType;  // 0: no project
        bool Row::*greyed;
    };
    // Each column names the panel type and, through a member pointer, the Row flag it checks.
    const Column columns[] = {{0, &Row::noProject}, {14, &Row::type14}, {5, &Row::type5}, {16, &Row::type16}};
    for (const Column& column : columns) {
        SCOPED_TRACE("panel type " + std::to_string(column.panelType));
        StandIns standIns;
        standIns.RegisterAll();
        // The project is named after its type, for example "P14". A type-5 project is built as
        // type 14 and switched to 5 after the start.
        if (column.panelType)
            MakeLastProject("P" + std::to_string(column.panelType), column.panelType == 5 ? 14 : column.panelType);
        else
            SetProfile("DATABASE", "DatabaseName", "");
        MDIFrame& frame = Start();
        // Projects of type 5 are no longer opened; the model's rules still hold.
        if (column.panelType == 5)
            _QSglobals.GetDatabase().SetPanelType(5);
        EXPECT_EQ(_QSglobals.GetDatabase().IsOpen(), column.panelType != 0);
        for (const Row& row : rows) {
            // OpenMenuItem gives the item's state while its menu is open; only the MF_GRAYED bit
            // counts.
            const bool greyed = (driver.OpenMenuItem(frame, row.id) & MF_GRAYED) != 0;
            EXPECT_EQ(greyed, row.*column.greyed) << "command " << row.id;
        }
        driver.CloseMenus();
        // The frame ends, the database is renewed and the registrations are cleared, so each
        // column starts from nothing.
        End();
        _QSglobals.NewDatabase();
        ClearCommandRegistrations();
    }
}

TEST_F(MainFrameTest, ReopensTheLastProjectAndOpensThePageEditor)
{
    StandIns standIns;
    standIns.RegisterAll();
    MakeLastProject("LINE1", 14);
    MDIFrame& frame = Start();
    // The caption joins the frame title and the project name with " - ".
    EXPECT_EQ(frame.GetCaption(), "Plintorvaler 5.20 - LINE1");
    EXPECT_EQ(standIns.Made(TEditorKind::GraphicPages), 1);
    EXPECT_EQ(standIns.runs[CM_NEWPROJECT], 0);
    EXPECT_TRUE(driver.MessageBoxes().empty());

    // The size check ran once the loop did: the panes show the project's bytes.
    TStatusLine& status = *TStatusLine::GetStatusLine();
    adatabase& db = _QSglobals.GetDatabase();
    // The model pane shows the short model code of panel type 14; the used and free panes show the
    // database's figures as plain numbers.
    EXPECT_EQ(status.GetPaneText(TStatusLine::IDG_MODEL), "SWAQ");
    EXPECT_EQ(status.GetPaneText(TStatusLine::IDG_USED), std::to_string(db.GetUsedSize()));
    EXPECT_EQ(status.GetPaneText(TStatusLine::IDG_FREE), std::to_string(db.GetFreeSize()));
    EXPECT_GT(db.GetFreeSize(), 0);

    frame.MoveWindow(0, 0, 780, 560);
    driver.ProcessEvents();
    EXPECT_TRUE(Screenshot(frame, "main_frame"));
}

TEST_F(MainFrameTest, AProjectTooLargeForItsPanelIsToldOnce)
{
    StandIns standIns;
    standIns.RegisterAll();
    {
        // A local database builds the project and is closed again before the frame starts. One
        // 32767-byte message alone fills type 16's memory, so with the project's other records the
        // free size becomes negative.
        adatabase db;
        db.SetPanelType(16);  // 32767 bytes of panel memory
        ASSERT_EQ(db.Create("BIG"), 1);
        ASSERT_EQ(db.OpenProject("BIG"), 1);
        const std::vector<std::uint8_t> page(32767, 7);
        ASSERT_EQ(db.PutMessage(1, page.data(), static_cast<std::uint16_t>(page.size())), 0);
        db.Close();
    }
    SetProfile("DATABASE", "DatabaseName", "BIG");
    // The warning box is answered with OK ahead of time, so the start does not wait on it.
    driver.AnswerMessageBox(IDOK);
    Start();
    // The warning is shown exactly once, while the free pane still shows the negative figure.
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Database is too large       ");
    EXPECT_EQ(driver.MessageBoxes()[0].text,
              "Database will not fit in Quellstor\nYou must reduce the size of your database");
    EXPECT_EQ(TStatusLine::GetStatusLine()->GetPaneText(TStatusLine::IDG_FREE),
              std::to_string(_QSglobals.GetDatabase().GetFreeSize()));
    EXPECT_LT(_QSglobals.GetDatabase().GetFreeSize(), 0);
}

TEST_F(MainFrameTest, HoveredItemsShowTheirHintsAndAboutShowsTheBox)
{
    StandIns standIns;
    standIns.RegisterAll();
    MDIFrame& frame = Start();
    TStatusLine& status = *TStatusLine::GetStatusLine();
    // While an item is hovered, the status line shows its hint text.
    const std::pair<UINT, const char*> hints[] = {
        {CM_EXIT, "Exit Plintorvaler"},
        {CM_OPENPROJECT, "Open an existing project"},
        {CM_CLOSEPROJECT, "Close the current project"},
        {CM_TAGS, "Configure analog tags"},
        {CM_PAGECHANGE, "Set page change addesses"},
    };
    for (const auto& [id, hint] : hints) {
        driver.HoverMenuItem(frame, id);
        EXPECT_EQ(status.GetShownText(), hint) << id;
        driver.CloseMenus();
    }

    std::string caption;
    // The handler records the caption and closes the box with OK, so ChooseMenuItem returns.
    driver.OnNextDialog([&](TDialog& box) {
        caption = box.GetCaption();
        driver.Click(box, IDOK);
    });
    ASSERT_TRUE(driver.ChooseMenuItem(frame, CM_ABOUT));
    EXPECT_EQ(caption, "About Plintorvaler");
}

TEST_F(MainFrameTest, ExitAndTheCloseBoxWriteThePlaceAndTheProject)
{
    // Exit and the close box are both run, each from a fresh start.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Exit");
        StandIns standIns;
        standIns.RegisterAll();
        MakeLastProject("LINE1", 14);
        SetProfile("APP", "FrameX", "40");
        SetProfile("APP", "FrameY", "30");
        SetProfile("APP", "FrameW", "400");
        SetProfile("APP", "FrameH", "300");
        MDIFrame& frame = Start();
        // DatabaseName is cleared after the start, so finding LINE1 afterwards shows that the exit
        // wrote it.
        SetProfile("DATABASE", "DatabaseName", "");
        // The profile should then hold 50, 60, 700 and 500, not the 40, 30, 400 and 300 the frame
        // opened with.
        frame.MoveWindow(50, 60, 700, 500);
        driver.ProcessEvents();
        if (closeBox)
            driver.CloseBox(frame);
        else
            ASSERT_TRUE(driver.ChooseMenuItem(frame, CM_EXIT));
        driver.ProcessEvents();
        EXPECT_FALSE(frame.IsWindow());
        EXPECT_EQ(Profile("DATABASE", "DatabaseName"), "LINE1");
        EXPECT_EQ(Profile("APP", "FrameX"), "50");
        EXPECT_EQ(Profile("APP", "FrameY"), "60");
        EXPECT_EQ(Profile("APP", "FrameW"), "700");
        EXPECT_EQ(Profile("APP", "FrameH"), "500");
        End();
        _QSglobals.NewDatabase();
        ClearCommandRegistrations();
    }
}

TEST_F(MainFrameTest, FramePlaceComesFromTheProfile)
{
    struct Case {
        const char* name;
        const char *x, *y, *w, *h;
        TRect place;  // empty: the default place
        bool maximised, minimised;
        const char* savedW;
    };
    // Width and height of -1 mean maximised and -2 mean minimised. A mixed pair or a value that is
    // not a number gives the default place. A null savedW skips the check of what the exit writes.
    const Case cases[] = {
        {"no keys", nullptr, nullptr, nullptr, nullptr, {}, false, false, nullptr},
        {"saved", "40", "30", "400", "300", {40, 30, 440, 330}, false, false, "400"},
        {"maximised", "40", "30", "-1", "-1", {}, true, false, "-1"},
        {"minimised", "40", "30", "-2", "-2", {}, false, true, "-2"},
        {"odd pair", "40", "30", "-1", "5", {}, false, false, nullptr},
        {"not a number", "left", "30", "800", "600", {}, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetProfile("DATABASE", "DatabaseName", "");
        const std::pair<const char*, const char*> keys[] = {
            {"FrameX", c.x}, {"FrameY", c.y}, {"FrameW", c.w}, {"FrameH", c.h}};
        // A null value deletes the key, so "no keys" starts with none of the four present.
        for (const auto& [key, value] : keys)
            WritePrivateProfileString("APP", key, value, "PLINTVLR.INI");
        MDIFrame& frame = Start();
        if (!c.place.IsEmpty()) {
            EXPECT_EQ(frame.GetWindowRect(), c.place);
        } else if (!c.maximised && !c.minimised) {
            // The default place: most of the desktop, centred on it.
            const TRect desktop = DesktopRect();
            const TRect place = frame.GetWindowRect();
            // The default is four fifths of the desktop each way; a desktop 1920 wide gives 1536.
            // Its left and right margins are equal.
            EXPECT_EQ(place.Width(), desktop.Width() * 4 / 5);
            EXPECT_EQ(place.Height(), desktop.Height() * 4 / 5);
            EXPECT_EQ(place.left - desktop.left, desktop.right - place.right);
        }
        EXPECT_EQ(frame.IsZoomed(), c.maximised);
        EXPECT_EQ(frame.IsIconic(), c.minimised);
        ASSERT_TRUE(driver.ChooseMenuItem(frame, CM_EXIT));
        driver.ProcessEvents();
        if (c.savedW) {
            EXPECT_EQ(Profile("APP", "FrameW"), c.savedW);
        }
        End();
        _QSglobals.NewDatabase();
    }
}

// The profile is hand-editable: a place off the desktop, or larger than it,
// is cut to the desktop and pulled onto it, whatever the numbers.
TEST_F(MainFrameTest, APlaceOffOrLargerThanTheDesktopIsPulledOntoIt)
{
    const TRect desktop = DesktopRect();
    ASSERT_FALSE(desktop.IsEmpty());
    const int w = 400, h = 300;
    struct Case {
        const char* name;
        std::string x, y, w, h;
        TRect place;
    };
    // Each case is 400 by 300 unless cut. Places beyond an edge are pulled back so the frame lies
    // against that edge. A width of 2147483646 at x 2147483646 is cut to the desktop's width and
    // placed at its left. A frame larger than the desktop becomes the desktop.
    const Case cases[] = {
        {"far right and below", "90000", "90000", "400", "300",
         {desktop.right - w, desktop.bottom - h, desktop.right, desktop.bottom}},
        {"far left and above", "-2147483647", "-90000", "400", "300",
         {desktop.left, desktop.top, desktop.left + w, desktop.top + h}},
        {"near the integer limit", "2147483646", "10", "2147483646", "300",
         {desktop.left, desktop.top + 10, desktop.right, desktop.top + 10 + h}},
        {"larger than the desktop", "10", "10", "90000", "90000", desktop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetProfile("DATABASE", "DatabaseName", "");
        SetProfile("APP", "FrameX", c.x);
        SetProfile("APP", "FrameY", c.y);
        SetProfile("APP", "FrameW", c.w);
        SetProfile("APP", "FrameH", c.h);
        MDIFrame& frame = Start();
        EXPECT_EQ(frame.GetWindowRect(), c.place);
        End();
        _QSglobals.NewDatabase();
    }
}

TEST_F(MainFrameTest, ProtocolQueryAnswersTheProjectsChannels)
{
    MakeLastProject("LINE1", 14);
    MDIFrame& frame = Start();
    int code = 0;
    const int channel1 = _QSglobals.GetDatabase().GetPortProtocol(1, code);
    // Channel 1 answers with the project's port protocol. Channel 3, with no sheet open, gives the
    // same value. Channels 0 and 5 are outside the range and give -1.
    EXPECT_EQ(frame.SendMessage(WM_QUERYPORTSETTING, 1), channel1);
    EXPECT_EQ(frame.SendMessage(WM_QUERYPORTSETTING, 3), channel1) << "no protocol sheet open";
    EXPECT_EQ(frame.SendMessage(WM_QUERYPORTSETTING, 5), -1);
    EXPECT_EQ(frame.SendMessage(WM_QUERYPORTSETTING, 0), -1);

    // While the protocol sheet is open, 3 and 4 ask its page for the protocol being edited.
    TFrameWindow sheet(nullptr, "Protocol and Port Settings");
    // The page is made a child of the sheet, which owns it; the test keeps the pointer only to
    // show that it was made.
    auto* page = new TEditedProtocol(&sheet);
    sheet.Create();
    // With the sheet created, channels 3 and 4 are answered by the page's EvQuery, giving 300 and
    // 400, while channel 1 still comes from the project.
    EXPECT_EQ(frame.SendMessage(WM_QUERYPORTSETTING, 3), 3 * 100);
    EXPECT_EQ(frame.SendMessage(WM_QUERYPORTSETTING, 4), 4 * 100);
    EXPECT_EQ(frame.SendMessage(WM_QUERYPORTSETTING, 1), channel1);
    (void)page;
}

}  // namespace

namespace {

TEST_F(MainFrameTest, AnExceptionOutOfTheRunIsReportedAndEndsWithCode1)
{
    // With no last project the frame asks for a new one as soon as the loop runs.
    RegisterFrameCommand(CM_NEWPROJECT, {[](MDIFrame&) { throw std::runtime_error("broken"); }, nullptr});
    SetProfile("DATABASE", "DatabaseName", "");
    driver.AnswerMessageBox(IDOK);
    EXPECT_EQ(OwlMain(0, nullptr), 1);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Application Error");
    EXPECT_EQ(driver.MessageBoxes()[0].text,
              "This application has terminated with an error.  Please contact the manufacturer.");
    EXPECT_EQ(MDIFrame::GetMainFrame(), nullptr);
}

TEST_F(MainFrameTest, ADamagedProgramFontDoesNotStopTheStart)
{
    // Bytes that are not a font are written where the program font is looked for; the frame must
    // still start and end cleanly.
    std::ofstream(program_ + "/Plintvlr.fon") << "not a font";
    SetProfile("DATABASE", "DatabaseName", "");
    MDIFrame& frame = Start();
    EXPECT_TRUE(frame.IsWindowVisible());
    End();
    EXPECT_EQ(MDIFrame::GetMainFrame(), nullptr);
}

}  // namespace

TEST_F(MainFrameTest, TheElementClipboardLivesAndGoesWithTheFrame)
{
    // An element that tells when it is deleted.
    struct Watched : SizeRect {
        // Each deletion adds one to the shared counter, so the count shows how many elements were
        // destroyed.
        explicit Watched(int& gone) : gone_(gone) {}
        ~Watched() override { ++gone_; }
        int& gone_;
    };
    int gone = 0;
    MDIFrame& frame = Start();
    EXPECT_TRUE(frame.GetElementClipboard().IsEmpty());
    frame.GetElementClipboard().Add(std::make_unique<Watched>(gone));
    frame.GetElementClipboard().Add(std::make_unique<Watched>(gone));
    // The clipboard holds both elements alive until the frame ends, and then both are deleted,
    // giving 2.
    EXPECT_EQ(gone, 0);
    End();
    EXPECT_EQ(gone, 2);
}

TEST_F(MainFrameTest, TenStartsInARowKeepTheFramesPlace)
{
    StandIns standIns;
    standIns.RegisterAll();
    MakeLastProject("LINE1", 14);
    SetProfile("APP", "FrameX", "60");
    SetProfile("APP", "FrameY", "40");
    SetProfile("APP", "FrameW", "700");
    SetProfile("APP", "FrameH", "500");
    // Ten starts in a row each open at 60, 40, 700 by 500 and leave those four values in the
    // profile. The registrations are renewed after each run because they are cleared.
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE(run);
        MDIFrame& frame = Start();
        EXPECT_EQ(frame.GetWindowRect(), TRect(60, 40, 760, 540));
        ASSERT_TRUE(driver.ChooseMenuItem(frame, CM_EXIT));
        driver.ProcessEvents();
        End();
        _QSglobals.NewDatabase();
        ClearCommandRegistrations();
        standIns.RegisterAll();
        for (const auto& [key, value] : {std::pair{"FrameX", "60"}, {"FrameY", "40"}, {"FrameW", "700"},
                                         {"FrameH", "500"}})
            EXPECT_EQ(Profile("APP", key), value) << key;
    }
}
