// The port dialog, the fieldbus node dialog and the progress bar by its pixels.
#include "qstrans/tests/ui/transfer_fixture.h"

#include "qstrans/node_id_dlg.h"
#include "qstrans/port_dlg.h"
#include "qstrans/transfer_settings.h"

#include "platform/ui/dialog_template.h"

namespace {

using SmallDialogsTest = TransferFixture;

// Each case starts with no settings file, writes the stored Port text when there is one, and
// checks both ReadPortSetting and which of the four radios the dialog checks. A value reads back
// only when it is a plain index the dialog can show; anything else reads as kPortNeverChosen and
// the dialog falls back to "Com 1".
TEST_F(SmallDialogsTest, PortDialogShowsAndStoresTheChosenPort)
{
    struct Case {
        const char* stored;  // as the settings file holds it; null: never chosen
        int shown;           // the radio checked, 0 for "Com 1"
    };
    // Example: {"9", 0} is stored but shows radio 0, so c.stored && c.shown is false and both
    // reads expect kPortNeverChosen; {"2", 2} expects 2 and "Com 3" checked.
    const Case cases[] = {{nullptr, 0}, {"2", 2}, {"9", 0}, {"-1", 0}, {"1x", 0}};
    for (const Case& c : cases) {
        FileDelete(TransferSettings().GetFilePath());
        // The Brellcor folder under the profile is made before the write, because the delete above
        // leaves no file to write over.
        MakeDir(profile_.Path() + "/Brellcor");
        if (c.stored) {
            ASSERT_TRUE(WriteWholeFile(TransferSettings().GetFilePath(), std::string("[QSTRANS]\nPort=") + c.stored));
        }
        EXPECT_EQ(ReadPortSetting(), c.stored && c.shown ? c.shown : kPortNeverChosen) << (c.stored ? c.stored : "-");
        // The handler is set before Execute, which only returns once the handler has clicked a
        // button.
        driver.OnNextDialog([&](TDialog& d) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(d.IsDlgButtonChecked(IDC_COM1 + i) != 0, i == c.shown) << i;
            driver.Click(d, IDCANCEL);
        });
        EXPECT_EQ(CPortDlg(nullptr).Execute(), IDCANCEL);
        EXPECT_EQ(ReadPortSetting(), c.stored && c.shown ? c.shown : kPortNeverChosen) << "Cancel changes nothing";
    }
    // Clicking the fourth radio, IDC_COM1 + 3, and OK stores 3: the zero-based index, not the
    // port's number.
    driver.OnNextDialog([&](TDialog& d) {
        EXPECT_EQ(d.GetCaption(), "Comm Port Selection");
        SaveScreenshot(driver.Grab(d), "comm_port_dialog.png");
        driver.Click(d, IDC_COM1 + 3);
        driver.Click(d, IDOK);
    });
    EXPECT_EQ(CPortDlg(nullptr).Execute(), IDOK);
    EXPECT_EQ(ReadPortSetting(), 3);
    // The -1 default makes a missing key fail here rather than match.
    EXPECT_EQ(TUserSettings("Brellcor", "QSTRANS").GetInt("", "Port", -1), 3);
}

// RegisterTransferResources registers the main, port and node templates, hence at least three;
// comparing against an empty vector prints every fault found.
TEST_F(SmallDialogsTest, EveryTemplatesTextFitsItsControlsAndClearsItsGroupFrames)
{
    RegisterTransferResources();
    const std::vector<TResId> templates = RegisteredDialogTemplates();
    ASSERT_GE(templates.size(), 3u);
    for (const TResId& id : templates)
        EXPECT_EQ(TTestDriver::TemplateLayoutFaults(id), std::vector<std::string>{}) << id.ToString();
}

// Accepted: 2, 127 and 55. Refused: 1 and 128, which are out of range, trailing letters, an empty
// field, a sign, a leading space and a leading zero ("0127").
TEST_F(SmallDialogsTest, NodeDialogTakesOnlyNodesTwoTo127)
{
    struct Case {
        const char* typed;
        bool accepted;
        int node;
    };
    const Case cases[] = {{"2", true, 2},      {"127", true, 127}, {"55", true, 55}, {"1", false, 0},
                          {"128", false, 0},   {"12abc", false, 0}, {"", false, 0},  {"-5", false, 0},
                          {" 7", false, 0},    {"0127", false, 0}};
    for (const Case& c : cases) {
        int node = 0;
        // Starts at -1 so the test can tell whether the dialog wrote it at all.
        int background = -1;
        CNodeIdDlg dialog(nullptr, &node, &background, true);
        // Counted first, so that exactly one new box is expected for each refusal.
        const std::size_t boxes = driver.MessageBoxes().size();
        driver.OnNextDialog([&](TDialog& d) {
            EXPECT_EQ(d.GetCaption(), "Kelmnet Transfer");
            EXPECT_TRUE(::IsWindowVisible(d.GetDlgItem(IDC_BACKGROUND)));
            driver.Click(d, IDC_BACKGROUND);
            driver.Type(d, IDC_NODE_ID, c.typed);
            // Armed before the key press, because the refusal box comes up while Return is being
            // handled.
            if (!c.accepted)
                driver.AnswerMessageBox(IDOK);
            driver.PressKey(VK_RETURN);
            // A refusal keeps the dialog running with the field emptied and focused; Cancel then
            // ends it, so node stays 0 and background stays -1.
            if (!c.accepted) {
                EXPECT_TRUE(d.IsExecuting()) << c.typed;
                EXPECT_EQ(d.GetDlgItemText(IDC_NODE_ID), "") << c.typed;
                EXPECT_EQ(GetFocus(), d.GetDlgItem(IDC_NODE_ID)) << c.typed << ": ready for the next try";
                driver.Click(d, IDCANCEL);
            }
        });
        EXPECT_EQ(dialog.Execute(), c.accepted ? IDOK : IDCANCEL) << c.typed;
        EXPECT_EQ(node, c.node) << c.typed;
        EXPECT_EQ(background, c.accepted ? 1 : -1) << c.typed;
        // A refusal says what was typed and what a node ID is, under the program's caption.
        ASSERT_EQ(driver.MessageBoxes().size(), boxes + (c.accepted ? 0 : 1)) << c.typed;
        if (!c.accepted) {
            const TTestDriver::ShownMessageBox& box = driver.MessageBoxes().back();
            EXPECT_EQ(box.caption, "Quellstor Transfer Utility");
            // Example: "128" must open the text with "\"128\" is not a node ID", and "" with "No
            // node ID was typed"; rfind(said, 0) == 0 is a starts-with test.
            const std::string said = *c.typed ? "\"" + std::string(c.typed) + "\" is not a node ID" : "No node ID was typed";
            EXPECT_EQ(box.text.rfind(said, 0), 0u) << box.text;
            EXPECT_NE(box.text.find("a whole number from 2 to 127"), std::string::npos) << box.text;
        }
    }
    // A download asks no background question.
    int node = 0;
    // With no background pointer and false, the check box is hidden and only the node is written.
    CNodeIdDlg dialog(nullptr, &node, nullptr, false);
    driver.OnNextDialog([&](TDialog& d) {
        EXPECT_FALSE(::IsWindowVisible(d.GetDlgItem(IDC_BACKGROUND)));
        driver.Type(d, IDC_NODE_ID, "9");
        driver.Click(d, IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(node, 9);
}

TEST_F(SmallDialogsTest, ProgressBarByItsPixels)
{
    CQuellstorTransDlg& dialog = Open();
    CTransferProgressCtrl& bar = dialog.Progress();
    auto grab = [&] {
        driver.ProcessEvents();
        return driver.Grab(bar);
    };
    // The alpha byte is masked off, so only the RGB value is compared.
    auto rgb = [](const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; };
    // The colours along the middle row: at each pixel, the first colour that is
    // not the text's (the text lies in the middle).
    const unsigned silver = 0xC0C0C0, blue = 0x0000FF, green = 0x00FF00, red = 0xFF0000, white = 0xFFFFFF,
                   black = 0x000000;

    // Inactive, the bar is silver across its middle row, both edges included.
    QImage image = grab();
    const int w = image.width();
    const int h = image.height();
    for (int x : {0, w / 2, w - 1})
        EXPECT_EQ(rgb(image, x, h / 2), silver) << "inactive";

    bar.SetActive(true);
    bar.SetPos(40);
    image = grab();
    // Example: with w = 300, edge = 120, so column 119 must be blue and column 120 silver. Row 2
    // is used because it stays clear of the text.
    const int edge = w * 40 / 100;
    EXPECT_EQ(rgb(image, 2, 2), blue);
    EXPECT_EQ(rgb(image, edge - 1, 2), blue);
    EXPECT_EQ(rgb(image, edge, 2), silver);
    EXPECT_EQ(rgb(image, w - 1, h - 1), silver);
    SaveScreenshot(image, "qstrans_progress_40.png");

    // SetPos clamps, so 250 reads back as 100.
    bar.SetPos(250);  // sizes from a panel: never beyond 100
    EXPECT_EQ(bar.GetPos(), 100);
    image = grab();
    bool textBlack = false;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const unsigned c = rgb(image, x, y);
            textBlack = textBlack || c == black;
            // Full red channel is refused, which rules out red and white; the text's blended edge
            // pixels, whose red stays below 0xFF, still pass.
            EXPECT_TRUE(c == green || c == black || (c & 0xFF0000) < 0xFF0000) << "only green and black text";
        }
    }
    EXPECT_TRUE(textBlack) << "\"Complete\" in black";
    EXPECT_EQ(rgb(image, w - 1, 2), green);
    SaveScreenshot(image, "qstrans_progress_complete.png");

    // Failed at 40: the fill turns red up to the same edge, the text is white over the red and
    // black over the silver, and no blue is left.
    bar.SetPos(40);
    bar.SetFailed(true);
    image = grab();
    EXPECT_EQ(rgb(image, 2, 2), red);
    EXPECT_EQ(rgb(image, edge, 2), silver);
    bool whiteOnRed = false;
    bool blackOnSilver = false;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const unsigned c = rgb(image, x, y);
            if (x < edge)
                whiteOnRed = whiteOnRed || c == white;
            else
                EXPECT_NE(c, white) << "no white on silver";
            if (x >= edge)
                blackOnSilver = blackOnSilver || c == black;
            EXPECT_NE(c, blue) << "no blue when failed";
        }
    }
    EXPECT_TRUE(whiteOnRed);
    EXPECT_TRUE(blackOnSilver);
    SaveScreenshot(image, "qstrans_progress_failed.png");
    // Negative positions clamp to 0.
    bar.SetPos(-3);
    EXPECT_EQ(bar.GetPos(), 0);
}

}  // namespace
