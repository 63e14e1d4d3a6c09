// What the text elements and the tag display do besides their records:
// previews from the project's tags, tag accessors, text limits, sizes by
// dragging, caption labels, report lines and the old-kind question.

#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/elements/tests/text_test_util.h"

#include "platform/base/prompt.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/plc_address_tables.h"
#include "plintvlr/elements/format_text.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/elements/text_elem.h"

namespace {

// Address bytes handed with length 4 to SetAddress for every analog and digital tag these tests
// write.
const std::uint8_t kRegister12[] = {0x0C, 0, 0, 0};

class TextBehaviour : public ProjectFixture {
protected:
    void SetUp() override
    {
        // The project fixture is set up before fonts are required and a project is opened, since
        // Open relies on it.
        ProjectFixture::SetUp();
        REQUIRE_PANEL_FONTS(fonts_);
        Open(kMonoPanel);
    }
    void Open(int panelType)
    {
        // The previous PanelScope is destroyed before the new project is created, so at most one
        // scope is alive at any time.
        panel_.reset();
        CreateAndOpen("TEXTS" + std::to_string(panelType), panelType);
        panel_ = std::make_unique<PanelScope>(panelType);
    }

    void AddAnalog(int number, const std::string& name, int decimals, const std::string& units = "")
    {
        atag tag;
        tag.SetName(name);
        tag.SetAddress(0, kRegister12, 4, kAddressRegister);
        tag.SetDecimals(static_cast<std::uint8_t>(decimals));
        tag.SetUnits(units);
        // The tag is stored under `number`; the previews refer to it as A followed by that number
        // in four digits, such as A0002.
        ASSERT_TRUE(tag.Write(static_cast<std::uint32_t>(number)));
    }
    // Named in the registry too; the registry gives the number, which must be the one asked for.
    void AddDigital(int number, const std::string& name)
    {
        std::uint32_t id = 0;
        // The registry hands out the number itself, so digital tags must be added in the order of
        // the numbers asked for.
        ASSERT_TRUE(Db().GetDigitalRegistry()->Add(name, id));
        ASSERT_EQ(id, static_cast<std::uint32_t>(number));
        dtag tag;
        tag.SetName(name);
        tag.SetAddress(0, kRegister12, 4, kAddressRegister);
        // Status texts 0 to 3 read STATE0 to STATE3, which is what references such as D0001.S1
        // preview as.
        for (int i = 0; i < 4; ++i)
            tag.SetStatusText(i, "STATE" + std::to_string(i));
        ASSERT_TRUE(tag.Write(static_cast<std::uint32_t>(number)));
    }

    static std::string Preview(const char* ref)
    {
        // An element with an empty rectangle is enough here: only the preview text built from the
        // reference is checked.
        PointElem element(TRect(), ref, true);
        return element.MakePreview();
    }

    PanelFontsScope fonts_;
    std::unique_ptr<PanelScope> panel_;
};

}  // namespace

TEST_F(TextBehaviour, TagDisplayPreviews)
{
    AddAnalog(2, "LEVEL", 2, "litres");
    AddDigital(1, "VALVE_ONE1");
    // References read kind and number, a dot, the display type, then an optional two-digit width
    // and offset: "A0002.UN,00,02" has width 0 and offset 2, so "litres" shows from index 2 as
    // "tres".
    const struct {
        const char* ref;
        const char* preview;
    } cases[] = {
        {"A0001.PV", "00000000"},         // no tag 1: zeros all the same
        {"A0002.PV", "00000.00"},         // two decimals
        {"A0002.PV,03", "***"},           // too wide for three characters
        {"A0007.TG", "????????????"},     // no such tag
        {"A0002.UN,00,02", "tres"},       // units from the offset
        {"A0002.TG,00,40", "LEVEL"},      // an offset beyond the name: from its start
        {"A0002.ID", "A0002"},            // the reference's first characters
        {"D0001.PV", "0"},
        {"D0001.S1", "STATE1"},
        {"D0001.ST,03", "STA"},
        {"D0001.TG,00,40", "VALVE_ONE1"},
        {"D0001.B2", " "},
        {"D0009.S0", "????????????"},
        {"B0004.PV", "0"},
        {"R0004.PV", "000000"},
        {"R0004.TX", "??"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Preview(c.ref), c.preview) << c.ref;
}

TEST_F(TextBehaviour, WidthZeroPreviewsAtTheTypesDefaultWidth)
{
    AddAnalog(2, "LEVEL", 2, "litres");
    AddDigital(1, "VALVE_ONE1");
    // Every display type of both kinds, on a monochrome and a colour
    // panel: width 0 shows what the type's default width shows, and a
    // status or name that the tag has is never cut to nothing.
    for (const int panel : {kMonoPanel, kColorPanel}) {
        panel_.reset();
        panel_ = std::make_unique<PanelScope>(panel);
        for (const char* tag : {"A0002", "D0001"}) {
            const char kind = tag[0];
            const std::string types = Str(DisplayTypeListId(kind));
            // Display types are one-based list items, read until GetListItem returns an empty
            // string.
            for (int p = 1; !GetListItem(types, p).empty(); ++p) {
                const std::string zero = std::string(tag) + "." + GetListItem(types, p);
                char wide[32];
                // %02d pads the default width to the two digits of a reference, so both elements
                // name the same type and differ only in the width.
                std::snprintf(wide, sizeof wide, "%s,%02d", zero.c_str(), DefaultDisplayWidth(kind, p));
                SCOPED_TRACE(zero + " on panel " + std::to_string(panel));
                PointElem atZero(TRect(), "", true);
                atZero.SetTagRef(zero);
                PointElem atDefault(TRect(), "", true);
                atDefault.SetTagRef(wide);
                // Text and rectangle must both match: a width of 0 has to size the element as the
                // default width does, not only show the same characters.
                EXPECT_EQ(atZero.GetText(), atDefault.GetText());
                EXPECT_EQ(atZero.GetRect(), atDefault.GetRect());
            }
        }
        const struct {
            const char* ref;
            const char* preview;
        } shown[] = {{"D0001.ST", "STATE0"},       {"D0001.ST,00,00", "STATE0"},
                     {"D0001.TG", "VALVE_ONE1"}, {"A0002.UN", "litre"},        {"A0002.TG", "LEVEL"}};
        for (const auto& s : shown) {
            PointElem element(TRect(), "", true);
            element.SetTagRef(s.ref);
            EXPECT_EQ(element.GetText(), s.preview) << s.ref << " on panel " << panel;
        }
    }
}

TEST_F(TextBehaviour, RegisterTextIs32WideOnTheLargePanels)
{
    panel_.reset();
    panel_ = std::make_unique<PanelScope>(kColorPanel);
    // On the colour panel register text is 32 characters wide, each shown as '?'.
    EXPECT_EQ(Preview("R0004.TX"), std::string(32, '?'));
    EXPECT_EQ(Preview("R0004.PV"), "000000");
}

TEST_F(TextBehaviour, TagDisplayAccessors)
{
    PointElem element(TRect(), "D0003.S1,05,02", true);
    EXPECT_EQ(element.GetWidth(), 5);
    EXPECT_EQ(element.GetOffset(), 2);
    std::uint16_t id = 0;
    std::string type;
    element.GetTagAndType(id, type);
    // Digital references carry 0x8000 in the id, so D0003 gives 0x8003; the table below shows
    // registers with 0x4000, bits with 0xC000 and analog tags with the bare number.
    EXPECT_EQ(id, 0x8003);
    EXPECT_EQ(type, "S1");

    const struct {
        const char* ref;
        std::uint16_t tag;
    } tags[] = {{"A0012.EL", 0}, {"A0012.PV", 12}, {"D0003.ST", 0x8003}, {"B0005.PV", 0xC005}, {"R0006.PV", 0x4006},
                {"D0003.TG", 0}};
    for (const auto& t : tags)
        EXPECT_EQ(PointElem(TRect(), t.ref, true).GetTag(), t.tag) << t.ref;

    // Large numbers and widths are kept by their fields.
    PointElem large(TRect(), "A0001.PV", true);
    // 0x8000 with 12000 is written back as D12000, and the reference grows past four digits and a
    // three-digit width instead of truncating them.
    large.SetTagAndType(0x8000 | 12000, "TG");
    large.SetWidth(150);
    large.SetOffset(7);
    EXPECT_EQ(large.GetTagRef(), "D12000.TG,150,07");
    // A number without the high bits turns the reference analog, keeping type, width and offset.
    large.SetTag(10200);
    EXPECT_EQ(large.GetTagRef(), "A10200.TG,150,07");
    EXPECT_EQ(large.GetWidth(), 150);
    EXPECT_EQ(large.GetOffset(), 7);
    PointElem offsetFirst(TRect(), "A0001.TG", true);
    // Setting only an offset also writes the width field, as 00, since the offset is the third
    // part.
    offsetFirst.SetOffset(3);
    EXPECT_EQ(offsetFirst.GetTagRef(), "A0001.TG,00,03");
}

TEST_F(TextBehaviour, TextLimitsOfTheSmallTextPanels)
{
    const struct {
        int panelType;
        std::size_t limit;
    } cases[] = {{15, 20}, {19, 16}};
    for (const auto& c : cases) {
        Open(c.panelType);
        TFormatText element(TRect(0, 0, 20, 20), "X", true);
        // SetText returns a rectangle, non-empty when the text was taken; exactly `limit`
        // characters are accepted.
        EXPECT_FALSE(element.SetText(std::string(c.limit, 'a')).IsEmpty()) << c.panelType;
        EXPECT_TRUE(element.SetText(std::string(c.limit + 1, 'b')).IsEmpty()) << c.panelType;
        // The rejected longer text leaves the last accepted one in place.
        EXPECT_EQ(element.GetText(), std::string(c.limit, 'a'));
        // Setting the same text again changes nothing, so the rectangle returned is empty.
        EXPECT_TRUE(element.SetText(std::string(c.limit, 'a')).IsEmpty()) << "unchanged";
    }
}

TEST_F(TextBehaviour, TextPanelsOnlyMoveAndKeepTheBlock)
{
    Open(15);
    TFormatText element(TRect(0, 0, 0, 0), "ABCD", true);
    element.Relayout();
    const TRect block = element.GetRect();
    // Four characters of 6 pixels at 20 units per pixel: 480 units.
    EXPECT_EQ(block.Width(), 4 * 6 * 20);
    // Handle 5 is a resize, refused on text panels; the rectangle stays the text's block.
    EXPECT_TRUE(element.SnapToGrid(5, {200, 200}).IsEmpty()) << "no resizing";
    EXPECT_EQ(element.GetRect(), block);
    EXPECT_FALSE(element.SnapToGrid(kDragMove, {120, 0}).IsEmpty());
    EXPECT_EQ(element.GetRect().Width(), block.Width());
    // Text panels have no vertical text, so the change is refused with an empty rectangle.
    EXPECT_TRUE(element.SetHorizontal(false).IsEmpty());
}

TEST_F(TextBehaviour, FormattedTextWrapsIntoItsWidthAndGrowsToTheBlock)
{
    // Three cells wide: "AB CD" breaks into two lines of two.
    TFormatText element(TRect(0, 0, 3 * 6 * 20, 20), "AB CD", true);
    element.Relayout();
    EXPECT_EQ(element.GetColumns(), 2);
    EXPECT_EQ(element.GetRows(), 2);
    // Two rows of 8-pixel cells: 2 * 8 * 20 = 320 units.
    EXPECT_EQ(element.GetRect().Height(), 2 * 8 * 20);
    EXPECT_EQ(element.GetPositionText(), "AB CD");
    element.SetText("one\r\ntwo");
    EXPECT_EQ(element.GetRows(), 2);
    EXPECT_EQ(element.GetPositionText(), "one");

    // Doubling the width rescales the extent along the text.
    TFormatText sized(TRect(0, 0, 360, 160), "ABC", true);
    sized.Relayout();
    // The 360-unit width for three characters doubles to 720 when the horizontal multiplier
    // becomes 2.
    sized.SetTextSize(2, 1);
    EXPECT_EQ(sized.GetRect().Width(), 720);
    // A zero multiplier is refused, and repeating the current size changes nothing; both return an
    // empty rectangle.
    EXPECT_TRUE(sized.SetTextSize(0, 3).IsEmpty());
    EXPECT_TRUE(sized.SetTextSize(2, 1).IsEmpty());
}

TEST_F(TextBehaviour, DraggingATextElementGoesInWholeBlocks)
{
    TextElem element(TRect(0, 160, 0, 160), "ABC", true);
    element.SetTextSize(1, 1);
    // Three characters at size 1 by 1: 3 * 6 * 20 = 360 units wide and 8 * 20 = 160 high, one
    // block per size step.
    EXPECT_EQ(element.GetRect().Width(), 360);
    EXPECT_EQ(element.GetSizeStep(true), TSize(360, 160));
    // On the 240-pixel screen six blocks of 18 pixels fit.
    EXPECT_EQ(element.GetMaxSize().cx, 6 * 360);
    std::vector<int> widths;
    for (int drag = 1; drag <= 8; ++drag) {
        // Each drag starts from a copy of the same element, so every width is its original block
        // plus the drag.
        TextElem dragged(element);
        dragged.SnapToGrid(5, {drag * 360, 0});
        widths.push_back(dragged.GetRect().Width());
        // The horizontal multiplier follows the dragged width in whole blocks, for example 720
        // units giving 2.
        EXPECT_EQ(dragged.GetTextSize().cx, dragged.GetRect().Width() / 360);
    }
    EXPECT_EQ(widths[0], 720);
    EXPECT_EQ(widths[1], 1080);
    for (int w : widths)
        EXPECT_LE(w, 6 * 360);

    // An empty text is one blank; the 81st character is never kept.
    EXPECT_EQ(TextElem(TRect(), "", true).GetText(), " ");
    EXPECT_EQ(TextElem(TRect(), std::string(100, 'y').c_str(), true).GetText().size(), 80u);
    TextElem cut(TRect(0, 160, 360, 320), "A", true);
    cut.SetText(std::string(60, 'z').c_str());
    EXPECT_EQ(cut.GetText().size(), 40u) << "what fits the 240-pixel screen in 6-pixel cells";
}

TEST_F(TextBehaviour, LabelsShowTheLeadingCharactersThatFit)
{
    // 5 characters of 6 pixels need 600 units; the rectangle has 400.
    LabelRect label(TRect(1000, 0, 1400, 160), "12345", true);
    // Each character takes 120 units, so three of them (360 units) fit the 400-unit rectangle.
    EXPECT_EQ(label.GetShown(), 3);
    // Centring splits the 40 spare units evenly: 20 on each side.
    EXPECT_EQ(label.GetDrawRect(), TRect(1020, 0, 1380, 160)) << "centred on the rectangle";
    label.SetCentered(false);
    EXPECT_EQ(label.GetDrawRect(), TRect(1000, 0, 1360, 160));
    label.SetTextSize(2, 2);
    // At multiplier 2 a character takes 240 units, so only one fits in 400.
    EXPECT_EQ(label.GetShown(), 1);
    EXPECT_EQ(label.Height(), 2 * 8 * 20);
    // The text width covers all five characters, shown or not: 5 * 6 * 2 * 20 = 1200 units.
    EXPECT_EQ(label.GetTextWidth(), 5LL * 6 * 2 * 20);
    label.SetBottomLeft({100, 900});
    EXPECT_EQ(label.bottom, 900);
    EXPECT_EQ(label.left, 100);
    label.SetLength(-5);
    // A negative length is clamped to a zero width, and then no character is shown.
    EXPECT_EQ(label.Width(), 0);
    EXPECT_EQ(label.GetShown(), 0);
}

TEST_F(TextBehaviour, DescriptionsInPiecesOfAtMost120)
{
    const struct {
        std::size_t length;
        std::vector<std::size_t> pieces;
    } cases[] = {{250, {120, 120, 10}}, {241, {120, 120, 1}}, {1, {1}}};
    for (const auto& c : cases) {
        TFormatText element(TRect(0, 0, 20, 20), std::string(c.length, 'x').c_str(), true);
        ReportLines lines;
        element.Describe(1, lines, 0);
        // The text pieces follow the "Text string:" line and end at the first empty line.
        const auto title = std::find(lines.begin(), lines.end(), "Text string:");
        ASSERT_NE(title, lines.end());
        std::vector<std::size_t> pieces;
        for (auto it = title + 1; it != lines.end() && !it->empty(); ++it)
            pieces.push_back(it->size());
        EXPECT_EQ(pieces, c.pieces) << c.length;
        EXPECT_TRUE(lines.back().empty());
    }
    // A blank at or after 100 characters ends a piece there.
    ReportLines lines;
    TFormatText::AddTextPieces(std::string(105, 'a') + " " + std::string(30, 'b'), lines);
    ASSERT_EQ(lines.size(), 2u);
    // The first piece holds the 105 'a's: the blank after them ends it and is not kept on that
    // line.
    EXPECT_EQ(lines[0].size(), 105u);
}

TEST_F(TextBehaviour, ReportLinesOfTheTextElementsAndTagDisplays)
{
    AddDigital(1, "VALVE");
    TFormatText text(TRect(0, 0, 20, 20), "Hi", false);
    // Justification 1 is reported as "center justified"; the false flag in the constructor gives
    // "Vertical".
    text.SetJustify(1);
    ReportLines lines;
    text.Describe(2, lines, 0);
    EXPECT_EQ(lines[0].substr(0, 18), "2. Formatted Text:");
    EXPECT_EQ(lines[1], "Vertical; center justified; size 1/1");

    const struct {
        const char* ref;
        const char* line;
    } points[] = {
        {"D0001.S1", "Point tag: VALVE; displaying type: Status Text 1; string: STATE1"},
        {"R0001.TX", "Point tag: VALVE; displaying type: Text; string: ??"},
        {"B0001.PV", "Point tag: VALVE; displaying type: Bit Value; string: 0"},
        {"A0099.PV", "Point tag: no tag; displaying type: Tag Value; string: 00000000"},
    };
    for (const auto& p : points) {
        PointElem point(TRect(), p.ref, true);
        // The reference is set again after construction, since the report is checked for elements
        // set up both ways.
        point.SetTagRef(p.ref);
        ReportLines pointLines;
        point.Describe(4, pointLines, 0);
        ASSERT_GE(pointLines.size(), 4u);
        EXPECT_EQ(pointLines[1], p.line) << p.ref;
        EXPECT_EQ(pointLines[3], "Width: 0; Offset: 0; Editable: False");
    }

    TextElem one(TRect(0, 0, 20, 20), "ABC", true);
    ReportLines oneLines;
    one.Describe(1, oneLines, 0);
    EXPECT_EQ(oneLines[1], "Text string: ABC");
    EXPECT_EQ(oneLines[2], "Horizontal");
}

TEST_F(TextBehaviour, OldKindsAreConvertedOnlyWhenTheEngineerAgrees)
{
    ScriptedPrompts prompts;
    // Answers are consumed in order: the first edit is declined and the second accepted.
    prompts.Answer(IDNO).Answer(IDYES);
    PointElem point(TRect(), "R0004.PV", true);
    point.Edit(nullptr);
    EXPECT_EQ(point.GetTagRef(), "R0004.PV");
    point.Edit(nullptr);
    // Conversion turns the register display into analog tag 1, keeping the display type.
    EXPECT_EQ(point.GetTagRef(), "A0001.PV");
    ASSERT_EQ(prompts.Shown().size(), 2u);
    EXPECT_EQ(prompts.Shown()[0].caption, "Plintvlr 5.1.0a");

    // A show/hide attribute on a register converts to digital tag 1.
    prompts.Answer(IDYES);
    TFormatText text(TRect(0, 0, 20, 20), "X", true);
    // 0x4005 is a register reference, by the same high bits GetTag reports; conversion replaces it
    // with 0x8001, digital tag 1.
    text.GetShowHide().SetTag(0x4005, 0);
    ASSERT_TRUE(text.GetShowHide().IsActive());
    text.Edit(nullptr);
    EXPECT_EQ(text.GetShowHide().GetReference(), 0x8001);
    // The show/hide conversion asks once more, bringing the prompts to three.
    EXPECT_EQ(prompts.Shown().size(), 3u);
}

TEST_F(TextBehaviour, ALineLongerThanTheScreenIsWarnedAboutAndStillWritten)
{
    ScriptedPrompts prompts;
    TFormatText element(TRect(0, 0, 20, 20), std::string(50, 'w').c_str(), true);
    element.Relayout();
    // Fifty 6-pixel characters are 300 pixels, more than the screen width.
    EXPECT_TRUE(element.IsLineTooLong());
    // Writing the record still succeeds, and raises exactly one warning prompt.
    EXPECT_FALSE(RecordOf(element).empty());
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].text, "A text line is too long for the quellstor screen.");
    EXPECT_EQ(prompts.Shown()[0].caption, "Application Message");
}
