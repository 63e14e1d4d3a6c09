// The lines element: its record on both panel kinds, node editing, geometry,
// the animation preview and the report.

#include "plintvlr/elements/tests/element_test_util.h"

#include "plintvlr/elements/lines_elem.h"

#include <cmath>
#include <memory>

namespace {

// Reads the byte strings the cases use: two hex digits every third character, so "4C 00" gives
// 0x4C at 0 and 0x00 at 3; the loop runs while a full pair remains, so a single trailing character
// is dropped.
Bytes Parse(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 3)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A record of `count` nodes: the head up to the first point, then node i at
// x = 4i pixels and the stored y that `y` gives.
Bytes NodeRecord(const std::string& head, int count, int (*y)(int))
{
    // The head already holds the first node, so the loop appends only nodes 1 to count - 1, four
    // bytes each, and the final 0 closes the list; for 45 nodes the last x byte is 4 * 44 = 176,
    // which still fits in a byte.
    Bytes bytes = Parse(head);
    for (int i = 1; i < count; ++i) {
        bytes.push_back(kNodeMarker);
        bytes.push_back(0);
        bytes.push_back(static_cast<std::uint8_t>(4 * i));
        bytes.push_back(static_cast<std::uint8_t>(y(i)));
    }
    bytes.push_back(0);
    return bytes;
}

std::string Write(const SizeRect& element)
{
    // Whatever WriteRecord returns, the text comes from the writer's own state: hex spaced like
    // the case strings, so it compares directly with them, or "(failed)" when the writer failed.
    return WrittenBy([&](RecordWriter& out) { element.WriteRecord(out); });
}

// The element a record reads to; fails the test when it does not read whole.
std::unique_ptr<LinesElem> Read(const Bytes& bytes)
{
    // EXPECT rather than ASSERT, so a failed or partial read is reported against its bytes and the
    // element is still returned for the checks that follow.
    auto element = std::make_unique<LinesElem>();
    RecordReader in(bytes.data(), bytes.size());
    EXPECT_TRUE(element->ReadRecord(in)) << Hex(bytes);
    EXPECT_EQ(in.Remaining(), 0u) << Hex(bytes);
    return element;
}

// Stands in for an editor that is running the animation; the hit test below expects no node to be
// found while this editor is active.
class AnimatingEditor : public FakePageEditor {
public:
    using FakePageEditor::FakePageEditor;
    bool IsAnimating() const override { return true; }
};

// A right-angled open line: nodes (10, 10), (390, 10), (390, 390).
std::unique_ptr<LinesElem> Corner()
{
    return std::make_unique<LinesElem>(std::vector<TPoint>{{0, 0}, {400, 0}, {400, 400}});
}

std::vector<Node> NodesOf(const LinesElem& e)
{
    // Shown gives the nodes as they are currently placed, so the animation tests compare it with
    // the resting nodes taken before the animation started.
    return e.GetNodes().Shown();
}

}  // namespace

// Each case round-trips: the bytes read whole into an element with the expected fill, width and
// node count, and that element writes exactly the same bytes again.
TEST(LinesRecord, EachFormReadsBackToAnElementThatWritesTheSameBytes)
{
    const struct {
        const char* name;
        int panel;
        const char* bytes;
        bool closed;
        int width;
        int nodes;
    } cases[] = {
        {"open, width 1", kMonoPanel, "48 00 10 01 00 0A 1F 10 00 32 2A 00", false, 1, 2},
        {"open, width 3", kMonoPanel, "08 03 00 10 01 00 0A 1F 10 00 32 2A 00", false, 3, 2},
        {"shape without fill", kMonoPanel, "4C 00 10 01 00 0A 1F 10 00 32 2A 10 00 0A 2A 00", true, 1, 3},
        {"shape with fill mode 3", kMonoPanel, "0C 03 80 10 01 00 0A 1F 03 09 00 10 00 32 2A 10 00 0A 2A 00", true, 1,
         3},
        {"position, blink and rotation", kMonoPanel,
         "08 02 4A 10 01 00 0A 1F 00 0A 00 05 00 05 04 80 00 28 15 06 00 10 00 32 2A 00", false, 2, 2},
        {"colour panel", kColorPanel, "48 00 13 01 00 0A 28 10 00 32 33 00", false, 1, 2},
        {"colour panel, shape with fill", kColorPanel, "0C 01 80 13 01 00 0A 28 01 09 00 10 00 32 33 10 00 0A 33 00",
         true, 1, 3},
    };
    for (const auto& c : cases) {
        // The panel type must be set before reading, because the colour cases differ from the
        // monochrome ones only in the panel they are read on.
        PanelScope panel(c.panel);
        auto element = Read(Parse(c.bytes));
        EXPECT_EQ(element->IsFilled(), c.closed) << c.name;
        EXPECT_EQ(element->GetLineWidth(), c.width) << c.name;
        EXPECT_EQ(element->GetNodes().Count(), c.nodes) << c.name;
        EXPECT_EQ(Write(*element), c.bytes) << c.name;
    }
}

TEST(LinesRecord, NodesAndRectangleComeFromThePointsFromTheBottom)
{
    PanelScope panel(kMonoPanel);  // 48 pixels high
    auto element = Read(Parse("08 03 00 10 01 00 0A 1F 10 00 32 2A 00"));
    // (10, 20) and (50, 31) from the bottom; the pen of 3 pixels round them.
    EXPECT_EQ(element->GetRect(), TRect(180, 320, 1040, 600));
    EXPECT_EQ(NodesOf(*element), (std::vector<Node>{{210, 570, 0}, {1010, 350, 0}}));
}

TEST(LinesRecord, AListLongerThanTheEditorAllowsReadsWhole)
{
    PanelScope panel(kMonoPanel);
    // The stored y alternates between 11 and 31, since i % 2 * 20 is 0 or 20; 45 nodes is more
    // than the 40 that InsertNode allows below, yet the record must read and write back unchanged.
    const Bytes bytes = NodeRecord("48 00 10 01 00 00 0B", 45, [](int i) { return 11 + i % 2 * 20; });
    auto element = Read(bytes);
    EXPECT_EQ(element->GetNodes().Count(), 45);
    EXPECT_EQ(Write(*element), Hex(bytes));
}

TEST(LinesRecord, DamagedRecordsFailOrReadSoundly)
{
    PanelScope panel(kMonoPanel);
    const Bytes whole = Parse("08 03 00 10 01 00 0A 1F 10 00 32 2A 00");
    // Every cut before the closing 0 fails, without reading past the cut.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        LinesElem element;
        RecordReader in(whole.data(), n);
        EXPECT_FALSE(element.ReadRecord(in)) << n;
    }
    // The two records differ only in their first byte, and each must be refused.
    for (const char* bad : {"00 00 10 01 00 0A 1F 00", "1F 00 10 01 00 0A 1F 00"}) {
        LinesElem element;
        const Bytes bytes = Parse(bad);
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(element.ReadRecord(in)) << bad;
    }
    // A width of 0 reads as 1, written back in the short form.
    auto element = Read(Parse("08 00 00 10 01 00 0A 1F 10 00 32 2A 00"));
    EXPECT_EQ(element->GetLineWidth(), 1);
    EXPECT_EQ(Write(*element), "48 00 10 01 00 0A 1F 10 00 32 2A 00");
}

TEST(LinesStyle, ClosingSetsWidthOneAndTheShortCode)
{
    PanelScope panel(kMonoPanel);
    auto element = Read(Parse("08 03 00 10 01 00 0A 1F 10 00 32 2A 00"));
    // Closing forces width 1, so the width-3 element writes the short code; opening it again keeps
    // width 1, and only an explicit width of 4 brings back the long form.
    element->SetFilled(true);
    EXPECT_EQ(element->GetLineWidth(), 1);
    EXPECT_EQ(Write(*element).substr(0, 5), "4C 00");
    element->SetFilled(false);
    EXPECT_EQ(Write(*element).substr(0, 5), "48 00");
    element->SetLineWidth(4);
    EXPECT_EQ(Write(*element).substr(0, 5), "08 04");
    EXPECT_EQ(element->GetMinSize(), TSize(80, 80));
    TLineStyle& style = *element;
    EXPECT_EQ(style.GetLineWidth(), 4);
    EXPECT_EQ(element->GetTypeName(), "tllines");
}

TEST(LinesNodes, HitTestFindsNodesBeforeSegments)
{
    PanelScope panel(kMonoPanel);  // handles of 2 pixels: a tolerance of 40 units
    auto open = Corner();
    ASSERT_EQ(NodesOf(*open), (std::vector<Node>{{10, 10, 0}, {390, 10, 0}, {390, 390, 0}}));
    auto closed = Corner();
    closed->SetFilled(true);
    // Nodes are frozen unless this is cleared; the end of the test shows that a frozen element
    // hits nothing even on its first node.
    open->SetNodesFrozen(false);
    closed->SetNodesFrozen(false);
    const struct {
        TPoint point;
        NodeHit open;
        NodeHit closed;
        int index;
    } cases[] = {
        {{10, 10}, kHitFirstNode, kHitFirstNode, 0},
        {{390, 10}, kHitInnerNode, kHitInnerNode, 1},
        {{395, 395}, kHitLastNode, kHitLastNode, 2},
        {{200, 12}, kHitSegment, kHitSegment, 0},
        // Within the tolerance of node 1 beside segment 0: node 1.
        {{370, 15}, kHitInnerNode, kHitInnerNode, 1},
        {{390, 200}, kHitSegment, kHitSegment, 1},
        // The closing segment exists only on a shape.
        {{200, 200}, kHitNothing, kHitSegment, 2},
        {{200, 100}, kHitNothing, kHitNothing, -1},
    };
    for (const auto& c : cases) {
        // The index is reset before each call and checked only on a hit, so an index left over
        // from an earlier case cannot pass the check.
        int index = -1;
        EXPECT_EQ(open->HitTestNode(c.point, index), c.open) << c.point.x << "," << c.point.y;
        if (c.open != kHitNothing) {
            EXPECT_EQ(index, c.index);
        }
        index = -1;
        EXPECT_EQ(closed->HitTestNode(c.point, index), c.closed) << c.point.x << "," << c.point.y;
        if (c.closed != kHitNothing) {
            EXPECT_EQ(index, c.index);
        }
    }
    int index = -1;
    open->SetNodesFrozen(true);
    EXPECT_EQ(open->HitTestNode({10, 10}, index), kHitNothing);
    AnimatingEditor animating(kMonoPanel);
    // An animating editor hides the nodes from the hit test; the panel's own editor is put back so
    // that the active editor never points at animating after it is destroyed, which happens before
    // open and closed are.
    SetActivePageEditor(&animating);
    EXPECT_EQ(closed->HitTestNode({10, 10}, index), kHitNothing);
    SetActivePageEditor(&panel.Editor());
}

TEST(LinesNodes, InsertDeleteAndSelectRules)
{
    PanelScope panel(kMonoPanel);
    std::vector<TPoint> forty;
    for (int i = 0; i < 40; ++i)
        forty.push_back({i * 20, i % 2 * 200});
    LinesElem full(forty);
    // At 40 nodes the insert is refused, so the count stays 40.
    full.InsertNode(3, {5, 5, 0});
    EXPECT_EQ(full.GetNodes().Count(), 40);

    // Two nodes: never a selected node, nothing deleted.
    LinesElem two(std::vector<TPoint>{{0, 0}, {400, 0}});
    two.SelectNode(0);
    EXPECT_EQ(two.GetSelectedNode(), -1);
    EXPECT_TRUE(two.DeleteNode().IsEmpty());
    EXPECT_EQ(two.GetNodes().Count(), 2);

    LinesElem four(std::vector<TPoint>{{0, 0}, {400, 0}, {400, 400}, {0, 400}});
    // Inserting makes five nodes and selects the new one; each delete below removes the selected
    // node and selects its neighbour: deleting node 0 selects the former node 1 as 0, and deleting
    // the last of four selects the new last, 2.
    four.InsertNode(1, {200, 0, 0});
    EXPECT_EQ(four.GetSelectedNode(), 1);
    EXPECT_EQ(four.GetNodes()[1], (Node{200, 0, 0}));
    four.SelectNode(0);
    four.DeleteNode();
    EXPECT_EQ(four.GetNodes().Count(), 4);
    EXPECT_EQ(four.GetSelectedNode(), 0);  // the former second node
    four.SelectNode(3);
    four.DeleteNode();
    EXPECT_EQ(four.GetSelectedNode(), 2);
    four.SelectNode(0);
    four.DeleteNode();  // two are left: none selected
    EXPECT_EQ(four.GetNodes().Count(), 2);
    EXPECT_EQ(four.GetSelectedNode(), -1);

    LinesElem three(std::vector<TPoint>{{0, 0}, {400, 0}, {400, 400}});
    three.MoveNode(2, {600, 600});
    EXPECT_EQ(three.GetNodes()[2], (Node{600, 600, 0}));
    EXPECT_EQ(three.GetSelectedNode(), 2);
    // The mark is centred on the node and 60 units wide: 600 - 30 = 570 and 600 + 30 = 630.
    EXPECT_EQ(three.GetNodeMarkRect(), TRect(570, 570, 630, 630));  // 3/2 handle = 60
    EXPECT_EQ(three.DeselectNode(), TRect(570, 570, 630, 630));
    EXPECT_EQ(three.GetSelectedNode(), -1);
    EXPECT_TRUE(three.GetNodeMarkRect().IsEmpty());
    three.SelectNode(1);
    // Selecting the whole element drops the node selection.
    three.Select(true);
    EXPECT_EQ(three.GetSelectedNode(), -1);
}

TEST(LinesGeometry, ToggleOrientationTurnsAnticlockwiseAndTwiceMakesAHalfTurn)
{
    PanelScope panel(kMonoPanel);
    auto element = Corner();
    ASSERT_EQ(element->GetRect(), TRect(0, 0, 400, 400));
    // The tolerance of 1 allows for rounding in the turn.
    element->ToggleOrientation();
    // The top-right corner went to the top-left.
    EXPECT_NEAR(element->GetNodes()[1].x, 10, 1);
    EXPECT_NEAR(element->GetNodes()[1].y, 10, 1);
    element->ToggleOrientation();
    const std::vector<Node> nodes = NodesOf(*element);
    const int expected[3][2] = {{390, 390}, {10, 390}, {10, 10}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(nodes[i].x, expected[i][0], 1) << i;
        EXPECT_NEAR(nodes[i].y, expected[i][1], 1) << i;
    }
}

TEST(LinesGeometry, DrawnPointsFitInsideThePenAndMovesCarryTheNodes)
{
    PanelScope panel(kMonoPanel);
    LinesElem wide(std::vector<TPoint>{{0, 0}, {1000, 0}});
    // A level line: the rectangle takes the smallest height of the pen.
    EXPECT_EQ(wide.GetRect(), TRect(0, 0, 1000, 20));
    auto element = Corner();
    // The point given becomes the new top-left, and every node moves by the same (200, 100): (10,
    // 10) goes to (210, 110).
    element->SnapToGrid(kProgramMove, {200, 100});
    EXPECT_EQ(element->GetRect(), TRect(200, 100, 600, 500));
    EXPECT_EQ(NodesOf(*element), (std::vector<Node>{{210, 110, 0}, {590, 110, 0}, {590, 490, 0}}));
    EXPECT_TRUE(element->SnapToGrid(kProgramMove, {19, -19}).IsEmpty());
    // The copy gets its own id, and that id is not part of the record, since both write the same
    // bytes.
    auto copy = element->Duplicate();
    EXPECT_NE(copy->GetId(), element->GetId());
    EXPECT_EQ(Write(*copy), Write(*element));
}

TEST(LinesAnimation, SixtyStepsMakeAFullTurnThatStaysUntilTheNextStep)
{
    PanelScope panel(kMonoPanel);
    auto element = Corner();
    element->GetDynRotation() = TDynRotation(6, {10, 38});
    element->StartAnimation();
    // Sixty steps of 6 degrees each make 360; the angle is not wrapped to 0, and it becomes 6 only
    // at the next step.
    for (int i = 0; i < 60; ++i)
        element->AnimateStep();
    EXPECT_EQ(element->GetNodes().GetAngle(), 360);
    element->AnimateStep();
    EXPECT_EQ(element->GetNodes().GetAngle(), 6);
}

TEST(LinesAnimation, ANegativeXOffsetMovesNoNode)
{
    PanelScope panel(kMonoPanel);
    auto element = Corner();
    const std::vector<Node> resting = NodesOf(*element);
    element->GetDynPosition() = TDynPosition(5, 0, {-10, 0});
    element->StartAnimation();
    // With the negative x offset, none of the 30 steps moves any node from its resting place.
    for (int i = 0; i < 30; ++i) {
        element->AnimateStep();
        EXPECT_EQ(NodesOf(*element), resting) << i;
    }
    // Right and up: 20 steps of a twentieth, then back.
    element->GetDynPosition() = TDynPosition(5, 6, {20, 10});
    element->AnimateStep();
    // One step moves node 0 from its resting (10, 10) to (30, 0): 20 to the right and 10 up.
    EXPECT_EQ(element->GetNodes()[0], (Node{30, 0, 0}));
}

TEST(LinesAnimation, StoppingGivesBackTheRestingNodesAndTheSameRecord)
{
    PanelScope panel(kMonoPanel);
    auto element = Read(Parse("4C 00 10 01 00 0A 1F 10 00 32 2A 10 00 0A 2A 10 00 30 10 00"));
    element->GetDynPosition() = TDynPosition(5, 6, {30, 9});
    element->GetDynRotation() = TDynRotation(7, {33, 21});
    const std::string before = Write(*element);
    const std::vector<Node> resting = NodesOf(*element);
    const TRect rect = element->GetRect();
    element->StartAnimation();
    bool moved = false;
    // Position and rotation run together for 100 steps; moved only has to become true once, to
    // show the animation really ran before it is stopped.
    for (int i = 0; i < 100; ++i) {
        element->AnimateStep();
        moved = moved || NodesOf(*element) != resting;
    }
    EXPECT_TRUE(moved);
    // Stopping must restore the resting nodes and rectangle, zero the angle and the accumulated
    // move, and write the record exactly as before, so saving during an animation stores no
    // animated position.
    element->StopAnimation();
    EXPECT_EQ(NodesOf(*element), resting);
    EXPECT_EQ(element->GetRect(), rect);
    EXPECT_EQ(element->GetNodes().GetAngle(), 0);
    EXPECT_EQ(element->GetNodes().GetAccumulatedMove(), TSize());
    EXPECT_EQ(Write(*element), before);
}

TEST(LinesAnimation, AClearedRotationTagShowsTheRestingNodesAtTheNextStep)
{
    PanelScope panel(kMonoPanel);
    auto turning = Corner();
    auto other = Corner();
    const std::vector<Node> resting = NodesOf(*turning);
    turning->GetDynRotation() = TDynRotation(6, {10, 38});
    // A second element that keeps its tag shows that clearing one element's rotation leaves the
    // other turning: after 6 steps its angle is 36.
    other->GetDynRotation() = TDynRotation(8, {10, 38});
    turning->StartAnimation();
    other->StartAnimation();
    for (int i = 0; i < 5; ++i) {
        turning->AnimateStep();
        other->AnimateStep();
    }
    ASSERT_NE(NodesOf(*turning), resting);
    turning->GetDynRotation() = TDynRotation();
    // Clearing the tag while the animation runs must put the resting nodes back at the very next
    // step, not leave them at the last angle.
    turning->AnimateStep();
    other->AnimateStep();
    EXPECT_EQ(NodesOf(*turning), resting);
    EXPECT_EQ(other->GetNodes().GetAngle(), 36);
}

TEST(LinesReport, NodesTenToALineInPixelsFromTheTopLeft)
{
    PanelScope panel(kMonoPanel);
    // Twelve nodes at x = 4i, all stored at y 11.
    const Bytes bytes = NodeRecord("08 02 00 10 01 00 00 0B", 12, [](int) { return 11; });
    auto element = Read(bytes);
    ReportLines lines;
    element->Describe(3, lines, 0);
    // Six lines: the title, the width, the header, ten nodes, the last two nodes, and an empty
    // line; the closed form has no width line, so its header moves up to the second line.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].substr(0, 9), "3. Lines:");
    EXPECT_EQ(lines[1], "Width 2");
    EXPECT_EQ(lines[2], "List of nodes in form (x, y):");
    // A node on the left edge stays there: the pen may reach past the screen.
    EXPECT_EQ(lines[3].substr(0, 19), "(0, 48) (4, 48) (8,");
    // The second node line holds nodes 10 and 11, at x 40 and 44.
    EXPECT_EQ(lines[4], "(40, 48) (44, 48) ");
    EXPECT_EQ(lines[5], "");
    element->SetFilled(true);
    lines.clear();
    element->Describe(3, lines, 0);
    EXPECT_EQ(lines[0].substr(0, 9), "3. Shape:");
    EXPECT_EQ(lines[1], "List of nodes in form (x, y):");
}

TEST(LinesGeometry, APenWiderThanTheElementNeverMirrorsTheNodes)
{
    // Type 9 is 48 pixels high: a 60-pixel pen makes the element taller
    // than the screen, which cuts it; the nodes stay the right way up,
    // centred, and saving and reading it again changes nothing.
    PanelScope panel(kMonoPanel);
    // Both an even and an odd pen width, since the centring is checked for each.
    for (const int width : {60, 61}) {
        LinesElem element(std::vector<TPoint>{{400, 0}, {800, 0}, {800, 400}});
        element.SetLineWidth(width);
        element.SnapToGrid(kProgramMove, {0, 100});
        const std::vector<Node> nodes = NodesOf(element);
        ASSERT_EQ(nodes.size(), 3u);
        EXPECT_LT(nodes[0].x, nodes[1].x) << width;
        EXPECT_LT(nodes[1].y, nodes[2].y) << width;
        // The legs stay equal and the middle of the nodes stays at the middle of the cut element.
        EXPECT_EQ(nodes[1].x - nodes[0].x, nodes[2].y - nodes[1].y) << width;
        EXPECT_EQ((nodes[1].y + nodes[2].y) / 2, (element.top + element.bottom) / 2) << width;

        const std::string stored = Write(element);
        auto again = Read(Parse(stored));
        // A move down and back must write the same bytes again, so the cut element neither drifts
        // nor flips between saves.
        again->SnapToGrid(kProgramMove, {0, 20});
        again->SnapToGrid(kProgramMove, {0, -20});
        EXPECT_EQ(Write(*again), stored) << width;
    }
}

TEST(LinesGeometry, NodesFartherApartThanACutElementIsHighAreDrawnIntoIt)
{
    // A record may hold nodes a thousand pixels apart under a 149-pixel pen:
    // the screen cuts the element, and the nodes must stay inside it, where a
    // record can place them; otherwise each save moved them somewhere else.
    PanelScope panel(kMonoPanel);
    LinesElem element(std::vector<TPoint>{{1500, -20000}, {2640, 20960}, {1480, 15640}});
    element.SetLineWidth(149);
    // The nodes lie far outside anything the pen allows; placement must draw them into the
    // element's top and bottom, and reading and placing the result again must write the same
    // bytes.
    element.NormalizePlacement();
    for (const Node& node : NodesOf(element)) {
        EXPECT_GE(node.y, element.top);
        EXPECT_LE(node.y, element.bottom);
    }
    const std::string stored = Write(element);
    auto again = Read(Parse(stored));
    again->NormalizePlacement();
    EXPECT_EQ(Write(*again), stored);
}
