// The element group: its record, dragging and resizing, turning and panel
// permission, and nested groups read through the page reader.

#include "plintvlr/pageedit/tests/page_test_util.h"

#include "plintvlr/db/field_record.h"
#include "plintvlr/elements/combo_elem.h"
#include "plintvlr/elements/lines_elem.h"

#include <gtest/gtest.h>

namespace {

using namespace records;

// Reads a lines element from a hex record; if the element refuses the record, the element is still
// returned and only a test failure is recorded.
std::unique_ptr<SizeRect> Line(const char* hex)
{
    auto line = std::make_unique<LinesElem>();
    const Bytes bytes = Parse(hex);
    RecordReader in(bytes.data(), bytes.size());
    EXPECT_TRUE(line->ReadRecord(in));
    return line;
}

Bytes WriteOf(const SizeRect& element)
{
    return RecordOf(element, 70000);
}

// Expecting nothing left in the reader makes the test fail whenever the group's reader stops short
// of the end of its own record.
std::unique_ptr<ComboElem> ReadGroup(const Bytes& bytes)
{
    auto group = std::make_unique<ComboElem>();
    RecordReader in(bytes.data(), bytes.size());
    EXPECT_TRUE(group->ReadRecord(in));
    EXPECT_EQ(in.Remaining(), 0u);
    return group;
}

// The fields of a group record as the field-record reader finds them.
struct GroupFields {
    int members = 0;
    int tagCount = 0;
    std::vector<std::uint16_t> tags;
    bool hasTags = false;
    bool hasBackground = false;
    bool hasPosition = false;
};

// Each field is fetched by number from one cursor, opened on a record that must carry the group's
// type. Field 1 is read twice, first as header bytes and then as the tag words.
GroupFields FieldsOf(const Bytes& record)
{
    GroupFields f;
    FieldRecordCursor cursor;
    EXPECT_EQ(FieldRecordBeginRead(cursor, record.data(), record.size(), 0), ComboElem::kRecordType);
    std::uint8_t header[12];
    FieldRecordGetBytes(cursor, 1, header, sizeof header);
    // The counts are little-endian 16-bit values: header bytes 02 00 00 00 give two members and no
    // tags.
    f.members = header[0] | header[1] << 8;
    f.tagCount = header[2] | header[3] << 8;
    f.tags.resize(static_cast<std::size_t>(f.tagCount));
    // With a tag count of 0, the bare group expects this read to fail, so hasTags is false when
    // the record lists no tags.
    f.hasTags = FieldRecordGetWords(cursor, 1, f.tags.data(), static_cast<std::uint16_t>(f.tagCount)) == FR_OK;
    FieldRecordGetBytes(cursor, 2, nullptr, 0);
    std::uint8_t background = 0;
    f.hasBackground = FieldRecordGetBytes(cursor, 3, &background, 1) == FR_OK;
    std::uint8_t offsets[4];
    f.hasPosition = FieldRecordGetBytes(cursor, 4, offsets, 4) == FR_OK;
    FieldRecordEnd(cursor);
    return f;
}

// An element whose answers a test sets.
class Probe : public SizeRect {
public:
    Probe(const TRect& rect, bool turns, bool allowed)
        : SizeRect(rect.TopLeft(), rect.BottomRight()), turns_(turns), allowed_(allowed)
    {
    }
    bool CanToggleOrientation() const override { return turns_; }
    bool IsAllowedOnPanel() const override { return allowed_; }
    // The clone copies both answers along with the rectangle, so a group that copies its members
    // keeps what the test set.
    std::unique_ptr<SizeRect> Clone() const override { return std::make_unique<Probe>(*this); }

private:
    bool turns_;
    bool allowed_;
};

class GroupTest : public PageFixture {};

TEST_F(GroupTest, TheRecordCarriesTagsBackgroundAndPositionOnlyWhenThereAreAny)
{
    Open(9);
    SizeRectArray plain;
    plain.Add(Line(kLine));
    plain.Add(Line(kLine2));
    // A group built from fresh lines carries no tags, no offset and no background, and on this
    // panel all three optional fields are absent.
    const GroupFields bare = FieldsOf(WriteOf(ComboElem(plain)));
    EXPECT_EQ(bare.members, 2);
    EXPECT_EQ(bare.tagCount, 0);
    EXPECT_FALSE(bare.hasTags);
    EXPECT_FALSE(bare.hasBackground);
    EXPECT_FALSE(bare.hasPosition);

    // Tags used twice are listed once, in order of first use.
    SizeRectArray tagged;
    tagged.Add(Line(kLine))->GetDynPosition().SetFirstTag(5);
    SizeRect* second = tagged.Add(Line(kLine2));
    second->GetDynPosition().SetFirstTag(5);
    second->GetDynPosition().SetSecondTag(7);
    ComboElem group(tagged);
    // The group's own tag 9 is not expected in the list, which holds only 5 and 7 from the
    // members.
    group.GetDynPosition().SetFirstTag(9);
    // A nonzero offset is what makes the position field appear here.
    group.GetDynPosition().SetOffset({3, 0});
    const GroupFields withTags = FieldsOf(WriteOf(group));
    EXPECT_EQ(withTags.tags, (std::vector<std::uint16_t>{5, 7}));
    EXPECT_TRUE(withTags.hasPosition);

    // A colour panel stores the background, also when it is 0.
    PanelScope colour(kColorPanel);
    // The colour panel stays in effect only while the scope object lives, which is to the end of
    // the test.
    EXPECT_TRUE(FieldsOf(WriteOf(ComboElem(plain))).hasBackground);
}

TEST_F(GroupTest, TheTagListNamesABlinkBitByItsTagAndAFormZeroOneReferenceAsItIs)
{
    Open(9);  // 1000 internal registers, 500 analog tags
    SizeRectArray members;
    // Form 01 is no bit of a tag: split, 0x660E would be listed as 0x8696.
    members.Add(Line(kLine))->GetDynBlink() = TDynBlink(0x660E, 0x03);
    members.Add(Line(kLine2))->GetDynBlink() = TDynBlink(0xCBB9, 0x01);  // bit 3 of digital tag 1
    // The first reference is listed unchanged; the second, with form 01, is named by the digital
    // tag 0x8001.
    EXPECT_EQ(FieldsOf(WriteOf(ComboElem(members))).tags, (std::vector<std::uint16_t>{0x660E, 0x8001}));
}

TEST_F(GroupTest, ReadingTakesTheMembersAndIgnoresTheStoredExtent)
{
    Open(9);
    SizeRectArray members;
    members.Add(Line(kLine));
    members.Add(Line(kLine2));
    ComboElem group(members);
    group.GetDynPosition().SetSecondTag(4);
    group.GetDynPosition().SetOffset({0, 6});
    Bytes record = WriteOf(group);
    // The extent follows the counts in the first field: spoil it.
    for (std::size_t i = 0; i + 1 < record.size(); ++i) {
        // The first 0C 02 pair marks where the first field starts, and the bytes overwritten are
        // counted from that point.
        if (record[i] == 0x0C && record[i + 1] == 0x02) {
            for (std::size_t k = i + 5; k < i + 13; ++k)
                record[k] = 0x7E;
            break;
        }
    }
    auto read = ReadGroup(record);
    // The rectangle still matches the one built from the members, so the 0x7E bytes written over
    // the stored extent were not taken as the group's extent.
    EXPECT_EQ(read->GetRect(), group.GetRect());
    EXPECT_EQ(read->GetMembers().Count(), 2);
    EXPECT_EQ(read->GetDynPosition().GetSecondTag(), 4);
    EXPECT_EQ(read->GetDynPosition().GetOffset(), TPoint(0, 6));
}

TEST_F(GroupTest, NestedGroupsReadAndWriteBackUnchangedButNotBeyondEightDeep)
{
    Open(9);
    SizeRectArray inner;
    inner.Add(Line(kLine));
    SizeRectArray outer;
    outer.Add(std::make_unique<ComboElem>(inner));
    outer.Add(Line(kLine2));
    const Bytes record = WriteOf(ComboElem(outer));
    const auto read = ReadGroup(record);
    ASSERT_EQ(read->GetMembers().Count(), 2);
    EXPECT_NE(dynamic_cast<const ComboElem*>(read->GetMembers()[0]), nullptr);
    // Writing the read group again must give the original bytes, which includes the inner group's
    // own record.
    EXPECT_EQ(WriteOf(*read), record);

    // The same through a page.
    StorePage(1, "01 00 " + Hex(record) + " 00");
    SizeRectManager model(nullptr, true);
    model.LoadPage(SizeRectManager::kPageMode, 1);
    // Marking the page modified makes the save write the record even though nothing changed after
    // loading.
    model.SetModified();
    ASSERT_TRUE(model.SavePage(SizeRectManager::kPageMode, 1));
    EXPECT_EQ(StoredPage(1), "01 00 " + Hex(record) + " 00");

    // Each pass wraps the element built so far in a new one-member group, so depth 8 gives eight
    // groups around one line.
    auto nested = [](int depth) {
        std::unique_ptr<SizeRect> element = Line(kLine);
        for (int i = 0; i < depth; ++i) {
            SizeRectArray one;
            one.Add(std::move(element));
            element = std::make_unique<ComboElem>(one);
        }
        return WriteOf(*element);
    };
    for (int depth : {8, 9}) {
        const Bytes bytes = nested(depth);
        ComboElem group;
        RecordReader in(bytes.data(), bytes.size());
        // Whether each read succeeds is checked against kMaxNesting, with the depth printed for a
        // failing case.
        EXPECT_EQ(group.ReadRecord(in), depth <= ComboElem::kMaxNesting) << depth;
    }
}

TEST_F(GroupTest, DraggingMovesAndResizesTheMembersInProportion)
{
    Open(9);
    SizeRectArray boxes;
    boxes.Add(std::make_unique<SizeRect>(TPoint{1000, 200}, TPoint{1200, 400}));
    boxes.Add(std::make_unique<SizeRect>(TPoint{1400, 200}, TPoint{1600, 400}));
    ComboElem group(boxes);
    // The group's rectangle spans its members: left 1000 from the first box, right 1600 from the
    // second.
    EXPECT_EQ(group.GetRect(), TRect(1000, 200, 1600, 400));

    // Less than a pixel either way changes nothing.
    group.SnapToGrid(kDragMove, {19, -19});
    EXPECT_EQ(group.GetRect(), TRect(1000, 200, 1600, 400));
    EXPECT_EQ(group.GetMembers()[1]->GetRect(), TRect(1400, 200, 1600, 400));

    // Twice the width by the right edge (handle 5).
    group.SnapToGrid(5, {600, 0});
    // Width 600 becomes 1200, a factor of 2. The first box, 200 wide at offset 0, becomes 1000 to
    // 1400. The second, at offset 400, moves to offset 800 and becomes 1800 to 2200.
    EXPECT_EQ(group.GetMembers()[0]->GetRect(), TRect(1000, 200, 1400, 400));
    EXPECT_EQ(group.GetMembers()[1]->GetRect(), TRect(1800, 200, 2200, 400));
    EXPECT_EQ(group.GetRect(), TRect(1000, 200, 2200, 400));

    // A plain move shifts the group and each member by the same 100 and 40.
    group.SnapToGrid(kDragMove, {100, 40});
    EXPECT_EQ(group.GetRect(), TRect(1100, 240, 2300, 440));
    EXPECT_EQ(group.GetMembers()[0]->GetRect(), TRect(1100, 240, 1500, 440));
}

TEST_F(GroupTest, TurningAndPanelPermissionFollowTheMembers)
{
    Open(9);
    const struct {
        bool turns[2];
        bool allowed[2];
    } cases[] = {
        {{true, true}, {true, true}},
        {{true, false}, {true, true}},
        {{true, true}, {false, true}},
    };
    // Each case gives per-member answers. The group must answer true only when both members do, so
    // one false member in either column turns the group's answer false.
    for (const auto& c : cases) {
        SizeRectArray members;
        for (int i = 0; i < 2; ++i)
            members.Add(std::make_unique<Probe>(TRect(100 + 300 * i, 100, 300 + 300 * i, 200), c.turns[i],
                                                c.allowed[i]));
        const ComboElem group(members);
        EXPECT_EQ(group.CanToggleOrientation(), c.turns[0] && c.turns[1]);
        EXPECT_EQ(group.IsAllowedOnPanel(), c.allowed[0] && c.allowed[1]);
    }
    // A group with no members is still allowed on the panel.
    EXPECT_TRUE(ComboElem().IsAllowedOnPanel());
}

TEST_F(GroupTest, DuplicatesGiveEveryMemberANewIdAndCopiesKeepThem)
{
    Open(9);
    SizeRectArray members;
    members.Add(Line(kLine));
    const ComboElem group(members);
    // A clone keeps the group's id and each member's id. A duplicate, as a paste makes, gets new
    // ids for the group and its member but keeps the rectangle.
    const auto copy = group.Clone();
    EXPECT_EQ(copy->GetId(), group.GetId());
    EXPECT_EQ(static_cast<ComboElem&>(*copy).GetMembers()[0]->GetId(), group.GetMembers()[0]->GetId());
    const auto pasted = group.Duplicate();
    EXPECT_NE(pasted->GetId(), group.GetId());
    EXPECT_NE(static_cast<ComboElem&>(*pasted).GetMembers()[0]->GetId(), group.GetMembers()[0]->GetId());
    EXPECT_EQ(pasted->GetRect(), group.GetRect());
    EXPECT_EQ(group.GetTypeName(), "group");
}

TEST_F(GroupTest, TheReportNumbersTheMembersUnderTheGroup)
{
    Open(9);
    SizeRectArray members;
    members.Add(Line(kLine));
    members.Add(Line(kLine2));
    ReportLines lines;
    // The group is numbered 4, so its own line starts with "4. Element Group" and its two members
    // are numbered 4.1 and 4.2.
    ComboElem(members).Describe(4, lines, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("4. Element Group: left ", 0), 0u) << lines[0];
    int numbered = 0;
    for (const std::string& line : lines)
        numbered += line.rfind("4.1. ", 0) == 0 || line.rfind("4.2. ", 0) == 0;
    EXPECT_EQ(numbered, 2);
}

}  // namespace
