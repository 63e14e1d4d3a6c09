// The byte forms elements store and the writer they go through: packed
// points, colour and show/hide specs and their compact forms, the dynamics of
// the common record body, the frame record. Expected bytes are written out by hand from the layouts.

#include "plintvlr/elements/tests/element_test_util.h"
#include "plintvlr/db/tests/hex_bytes.h"

#include "plintvlr/db/field_record.h"
#include "plintvlr/elements/color_point.h"
#include "plintvlr/elements/dyn_attributes.h"
#include "plintvlr/elements/frame_rect.h"
#include "plintvlr/elements/packed_point.h"
#include "plintvlr/elements/record_writer.h"
#include "plintvlr/elements/size_rect.h"
#include "plintvlr/elements/tag_mask.h"

#include <functional>

namespace {

// An element whose record is the common body alone: flags, colour or
// show/hide spec, anchor point, dynamics.
class BodyElement : public SizeRect {
public:
    // Builds the record in the order ReadRecord expects: flags byte, colour or show/hide spec,
    // anchor point, dynamics. The flags byte depends on which dynamics get stored, so it is
    // written first as a placeholder and patched at the end.
    bool WriteRecord(RecordWriter& out) const override
    {
        std::uint8_t flags = 0;
        // The placeholder must be written before the patch, because SetByteAt ignores an offset
        // not yet written (the writer test shows this for offset 2).
        out.WriteByte(flags);
        // The panel decides which spec is stored. The monochrome body below stores the inactive
        // show/hide form "10 01", and the colour body stores the colour spec "13 01" even though
        // its show/hide tag is set.
        PackColorOrShowHide(GetColors(), showHide, out);
        const TPoint anchor = GetAnchorPoint();
        PackPoint(anchor.x, anchor.y, out);
        // Sets the bits for the attributes it stores in flags. For example, a fill alone gives
        // 0x80 and its three bytes "01 09 00".
        PackDynamics(*this, out, flags);
        out.SetByteAt(0, flags);
        // A write that would pass the end makes every later write fail as well, so checking once
        // at the end covers every step above.
        return !out.Failed();
    }
    // Reads the parts in the same order as WriteRecord. The flags byte read first tells
    // UnpackDynamics which attributes follow. The || chain stops at the first part that fails.
    bool ReadRecord(RecordReader& in) override
    {
        std::uint8_t flags = 0;
        int x = 0;
        int y = 0;
        if (!in.ReadByte(flags) || !UnpackColorOrShowHide(GetColors(), showHide, in) || !UnpackPoint(x, y, in) ||
            !UnpackDynamics(*this, in, flags))
            return false;
        // The anchor is assigned only after every part has been read, so a failed read leaves it
        // as it was.
        anchor = {x, y};
        return true;
    }
    DynamicData showHide;
    TPoint anchor;
};

Bytes Buffer()
{
    // The buffer is large enough that no test here runs out of room. It is filled with 0xEE so
    // unwritten bytes stand out when the test compares hex.
    return Bytes(65536, 0xEE);
}

}  // namespace

TEST(RecordWriter, AWriteThatWouldPassTheEndFailsAndEveryLaterOneToo)
{
    Bytes room(6, 0xEE);
    // The writer gets only the first 4 of the 6 bytes. The last two 0xEE bytes show that nothing
    // is ever written past that bound.
    RecordWriter out(room.data(), 4);
    // The word goes out little-endian as "01 02"; the next line then overwrites its second byte
    // with 0x22.
    EXPECT_TRUE(out.WriteWord(0x0201));
    out.SetByteAt(1, 0x22);
    out.SetByteAt(2, 0x33);  // not written yet: nothing happens
    // Three bytes do not fit in the 2 that remain. The write fails whole, leaving byte 2 still
    // 0xEE rather than holding a partial "ab".
    EXPECT_FALSE(out.WriteBytes("abc", 3));
    EXPECT_TRUE(out.Failed());
    EXPECT_EQ(out.Remaining(), 0u);
    EXPECT_FALSE(out.WriteByte(1));  // it would fit, but the writer has failed
    EXPECT_EQ(out.Written(), 2u);
    EXPECT_EQ(Hex(room), "01 22 EE EE EE EE");

    // Field records take the writer's room as their bound: type 13 with byte
    // field 1 = 05 takes five bytes.
    for (std::size_t length : {4u, 5u}) {
        // Each buffer has two 0xEE guard bytes past the writer's bound. With a bound of 4 the
        // header "1F 8D 01 01" still fits, but the value byte does not, and the failure shows only
        // when EndFieldRecord returns false.
        Bytes bytes(length + 2, 0xEE);
        RecordWriter field(bytes.data(), length);
        FieldRecordCursor cursor;
        BeginFieldRecord(cursor, field, 13, 0);
        const std::uint8_t five = 5;
        FieldRecordPutBytes(cursor, 1, &five, 1);
        EXPECT_EQ(EndFieldRecord(cursor, field), length == 5) << length;
        EXPECT_EQ(Hex(bytes), length == 5 ? "1F 8D 01 01 05 EE EE" : "1F 8D 01 01 EE EE") << length;
    }

    // Moving on to where another writer of the same room stopped: never back, never past the end.
    RecordWriter moved(room.data(), 4);
    // The move is accepted at offset 3 because it is inside the 4-byte room and ahead of the
    // current position. The checks after it refuse a target past the end, a target behind the
    // current position, and a null target.
    EXPECT_TRUE(moved.MoveTo(room.data() + 3));
    EXPECT_FALSE(RecordWriter(room.data(), 4).MoveTo(room.data() + 5));
    EXPECT_FALSE(moved.MoveTo(room.data() + 1));
    EXPECT_FALSE(RecordWriter(room.data(), 4).MoveTo(nullptr));
}

TEST(PackedPoints, TwelveBitsEachWithTheOriginOnStoredY)
{
    Bytes out = Buffer();
    // Each coordinate keeps 12 bits. The first byte holds the high nibbles of x then y (1 and 4),
    // and the low bytes of x and y follow (23, 56).
    EXPECT_EQ(WrittenBy([&](RecordWriter& w) { PackXY(0x123, 0x456, w); }), "14 23 56");
    // Both values are reduced modulo 4096 to 0xFFF: 0x1FFF loses its top bit, and -1 wraps around.
    EXPECT_EQ(WrittenBy([&](RecordWriter& w) { PackXY(0x1FFF, -1, w); }), "FF FF FF");  // modulo 4096

    const struct {
        int panel;
        const char* bytes;
    } cases[] = {{kMonoPanel, "00 0A 10"}, {kColorPanel, "00 0A 19"}, {8, "00 0A 05"}};
    for (const auto& c : cases) {
        PanelScope panel(c.panel);
        RecordWriter writer(out);
        PackPoint(10, 5, writer);
        EXPECT_EQ(Written(out.data(), EndOf(writer)), c.bytes) << c.panel;
        // The reader is bounded to exactly the three bytes written, so Remaining() being 0 proves
        // the point used all of them and no more.
        RecordReader in(out.data(), 3);
        int x = 0;
        int y = 0;
        ASSERT_TRUE(UnpackPoint(x, y, in));
        EXPECT_EQ(TPoint(x, y), TPoint(10, 5));
        EXPECT_EQ(in.Remaining(), 0u);
    }
    // Only two of the three bytes are present. The read fails and the position stays at the start,
    // so a failed read consumes nothing.
    RecordReader shortInput(out.data(), 2);
    int x = 0;
    int y = 0;
    EXPECT_FALSE(UnpackXY(x, y, shortInput));
    EXPECT_EQ(shortInput.Position(), out.data());
}

TEST(ColourSpec, EachCountPacksItsLengthAndReadsBackExactly)
{
    // In these cases the first byte holds the count in its high nibble and the background in its
    // low one, so 0x22 means two colours on background 2. The colour indexes follow two per byte,
    // low nibble first: 0x43 means 3 then 4, and "DC FE" means 12 to 15. A tag, where one is
    // written, follows little-endian.
    const struct {
        const char* name;
        std::uint8_t kind;  // of the attribute written and of the one read into
        std::function<void(ColorPoint&)> set;
        const char* bytes;
    } cases[] = {
        {"default", 0, [](ColorPoint&) {}, "10 01"},
        {"two colours, no tag kind", ColorPoint::kTouchRegionKind,
         [](ColorPoint& c) {
             // For the touch-region kind no tag is set and none is written, so the spec stays two
             // bytes long. The analog-tag case sets tag 5 and adds "05 00".
             c.SetCount(2);
             c.SetBackground(2);
             c.SetColorIndex(0, 3);
             c.SetColorIndex(1, 4);
         },
         "22 43"},
        {"two colours, analog tag", 0,
         [](ColorPoint& c) {
             c.SetCount(2);
             c.SetBackground(2);
             c.SetColorIndex(0, 3);
             c.SetColorIndex(1, 4);
             c.SetTag(5);
         },
         "22 43 05 00"},
        {"four colours, digital tag", 0,
         [](ColorPoint& c) {
             c.SetCount(4);
             for (int i = 0; i < 4; ++i)
                 c.SetColorIndex(i, i + 12);
             c.SetTag(0x8007);
         },
         "40 DC FE 07 80"},
    };
    PanelScope panel(kColorPanel);
    for (const auto& c : cases) {
        // The spec read back is built with the same kind as the one written, because the kind
        // decides whether tag bytes follow.
        ColorPoint written(c.kind);
        c.set(written);
        Bytes out = Buffer();
        RecordWriter writer(out);
        written.Pack(writer);
        const std::uint8_t* end = EndOf(writer);
        EXPECT_EQ(Written(out.data(), end), c.bytes) << c.name;

        ColorPoint read(c.kind);
        RecordReader in(out.data(), out.size());
        ASSERT_TRUE(read.Unpack(in)) << c.name;
        // Ending exactly where the writer ended proves the reader takes the length that was
        // written.
        EXPECT_EQ(in.Position(), end) << c.name;
        EXPECT_EQ(read, written) << c.name;
    }
}

TEST(ColourSpec, TagsAreTakenOnlyWithTwoOrMoreColoursAndOnlyOfTagKinds)
{
    ColorPoint colors;
    colors.SetTag(5);
    // With a single colour, SetTag is ignored and the tag stays 0.
    EXPECT_EQ(colors.GetTag(), 0);  // one colour
    colors.SetCount(2);
    colors.SetTag(0x8009);
    EXPECT_EQ(colors.GetTag(), 0x8009);
    // SetTag refuses both 0xC003 and 0x4003 and keeps 0x8009. Only SetTagReference, on the next
    // lines, stores 0xC003.
    colors.SetTag(0xC003);  // a status bit: ignored
    colors.SetTag(0x4003);
    EXPECT_EQ(colors.GetTag(), 0x8009);
    colors.SetTagReference(0xC003);
    EXPECT_EQ(colors.GetTag(), 0xC003);
    // An unsupported count does not keep the previous count of two; it gives one colour.
    colors.SetCount(0);  // no such count
    EXPECT_EQ(colors.GetCount(), 1);
}

TEST(ShowHideSpec, InactiveStatusBitAndPlainForms)
{
    const struct {
        const char* name;
        std::uint16_t tag;
        // The status-bit case passes 0x0F but reads back 0x03, so only two states survive. Its
        // form byte is 0x20, where the plain and digital references use 0x40.
        std::uint8_t mask;  // page order
        const char* bytes;
        std::uint8_t maskRead;
    } cases[] = {
        {"inactive", 0, 0, "10 01", 0},
        {"status bit: states 2 and 3 are not stored", 0xC005, 0x0F, "20 11 05 C0", 0x03},
        {"plain reference", 0x0005, 0x05, "40 01 01 05 00", 0x05},
        {"digital reference", 0x8102, 0x0A, "40 10 10 02 81", 0x0A},
    };
    PanelScope panel(kMonoPanel);
    for (const auto& c : cases) {
        DynamicData written;
        written.SetTag(c.tag, 0);
        written.SetMask(c.mask);
        Bytes out = Buffer();
        RecordWriter writer(out);
        written.PackShowHide(writer);
        const std::uint8_t* end = EndOf(writer);
        EXPECT_EQ(Written(out.data(), end), c.bytes) << c.name;

        DynamicData read;
        RecordReader in(out.data(), out.size());
        ASSERT_TRUE(read.UnpackShowHide(in)) << c.name;
        EXPECT_EQ(in.Position(), end) << c.name;
        // Activity follows the tag alone: a zero tag reads back as inactive, and any nonzero tag
        // is returned by GetActiveTag.
        EXPECT_EQ(read.IsActive(), c.tag != 0) << c.name;
        EXPECT_EQ(read.GetActiveTag(), c.tag) << c.name;
        EXPECT_EQ(read.GetMask(), c.maskRead) << c.name;
    }
}

TEST(ShowHideSpec, MasksAreStoredInReversedStateOrder)
{
    DynamicData data;
    data.SetMask(0x01);
    // The base TTagMask holds the mask reversed over the four state bits, so page-order 0x01 is
    // stored as 0x08. DynamicData::GetMask reverses it back.
    EXPECT_EQ(data.TTagMask::GetMask(), 0x08);
    EXPECT_EQ(data.GetMask(), 0x01);
    EXPECT_EQ(ReverseStateBits(0x06), 0x06);
    EXPECT_EQ(ReverseStateBits(0x03), 0x0C);

    // A tag with number 0 counts as inactive. GetTag then overwrites both outputs with 0,
    // replacing the 1s set beforehand.
    data.SetTag(0x4000, 0);  // number 0: inactive
    EXPECT_FALSE(data.IsActive());
    std::uint16_t tag = 1;
    int type = 1;
    data.GetTag(tag, type);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(type, 0);
}

TEST(CompactForms, ShowHideAndColourInsideFieldRecords)
{
    const struct {
        const char* name;
        std::uint16_t tag;
        const char* bytes;
        std::uint8_t maskRead;
    } showHide[] = {
        {"inactive", 0, "10 01", 0},
        {"digital: all four states", 0x8003, "40 11 11", 0x0F},
        {"analog: states 0 and 1 only", 0x0003, "20 11", 0x03},
    };
    // The compact show/hide bytes carry no tag: "40 11 11" holds no 03. Each case sets mask 0x0F,
    // yet the analog form reads back only 0x03.
    for (const auto& c : showHide) {
        DynamicData written;
        written.SetTag(c.tag, 0);
        written.SetMask(0x0F);
        Bytes out = Buffer();
        RecordWriter writer(out);
        written.PackCompact(writer);
        const std::uint8_t* end = EndOf(writer);
        EXPECT_EQ(Written(out.data(), end), c.bytes) << c.name;
        DynamicData read;
        RecordReader in(out.data(), out.size());
        ASSERT_TRUE(read.UnpackCompact(in)) << c.name;
        EXPECT_EQ(in.Position(), end) << c.name;
        EXPECT_EQ(read.IsActive(), c.tag != 0) << c.name;
        EXPECT_EQ(read.GetMask(), c.maskRead) << c.name;
    }

    ColorPoint four;
    four.SetCount(4);
    four.SetBackground(5);
    for (int i = 0; i < 4; ++i)
        four.SetColorIndex(i, i + 1);
    Bytes out = Buffer();
    RecordWriter writer(out);
    four.PackCompact(writer);
    const std::uint8_t* end = EndOf(writer);
    // The compact colour form writes count 4 with background 5 as 0x45, then indexes 1 to 4 two
    // per byte, low nibble first ("21 43"). No tag follows.
    EXPECT_EQ(Written(out.data(), end), "45 21 43");
    ColorPoint read;
    RecordReader in(out.data(), out.size());
    ASSERT_TRUE(read.UnpackCompact(in));
    EXPECT_EQ(in.Position(), end);
    EXPECT_EQ(read.GetCount(), 4);
    EXPECT_EQ(read.GetColorIndex(3), 4);
    EXPECT_EQ(read.GetBackground(), 5);

    // Counts other than 1, 2 and 4 read as one colour; indexes wrap at 16.
    for (std::uint8_t form : {0x03, 0x33, 0x53, 0xF3}) {
        const std::uint8_t bytes[] = {form, 0x17};
        ColorPoint c;
        RecordReader bad(bytes, sizeof bytes);
        ASSERT_TRUE(c.UnpackCompact(bad));
        EXPECT_EQ(c.GetCount(), 1);
        EXPECT_EQ(c.GetColorIndex(0), 7);
        EXPECT_EQ(bad.Remaining(), 0u);
    }
}

TEST(Dynamics, EachAttributeWritesItsBytesAndFlagsAndReadsBack)
{
    const struct {
        const char* name;
        int panel;
        std::function<void(SizeRect&)> set;
        std::uint8_t flags;
        const char* bytes;
    } cases[] = {
        {"nothing", kMonoPanel, [](SizeRect&) {}, 0x00, ""},
        {"X tag with offset 0 writes nothing", kMonoPanel,
         [](SizeRect& e) { e.GetDynPosition() = TDynPosition(5, 0, {0, 0}); }, 0x00, ""},
        {"X position", kMonoPanel, [](SizeRect& e) { e.GetDynPosition() = TDynPosition(5, 0, {10, 0}); }, 0x02,
         "00 0A 00 05 00"},
        {"X and Y position", kMonoPanel,
         [](SizeRect& e) { e.GetDynPosition() = TDynPosition(1, 0x8002, {0x123, 7}); }, 0x03,
         "10 23 07 01 00 02 80"},
        {"Y position", kMonoPanel,
         [](SizeRect& e) { e.GetDynPosition() = TDynPosition(0, 3, {4, 6}); }, 0x01, "00 04 06 03 00"},
        {"unconditional blink", kMonoPanel, [](SizeRect& e) { e.GetDynBlink() = TDynBlink(0, 0x0F); }, 0x04, ""},
        {"unconditional blink with a tag", kMonoPanel,
         [](SizeRect& e) { e.GetDynBlink() = TDynBlink(7, 0x0F); }, 0x04, ""},
        {"blink by tag", kMonoPanel, [](SizeRect& e) { e.GetDynBlink() = TDynBlink(0x8004, 0x05); }, 0x08,
         "05 04 80"},
        {"blink mask without tag", kMonoPanel, [](SizeRect& e) { e.GetDynBlink() = TDynBlink(0, 0x05); }, 0x00, ""},
        {"rotation, monochrome origin", kMonoPanel,
         [](SizeRect& e) { e.GetDynRotation() = TDynRotation(6, {40, 10}); }, 0x40, "00 28 15 06 00"},
        {"rotation, colour origin", kColorPanel,
         [](SizeRect& e) { e.GetDynRotation() = TDynRotation(6, {40, 10}); }, 0x40, "00 28 1E 06 00"},
        {"fill", kMonoPanel, [](SizeRect& e) { e.GetDynFill() = TDynFill(9, 3); }, 0x80, "03 09 00"},
        {"all four in order", kMonoPanel,
         [](SizeRect& e) {
             // The bytes come out in the order position, blink, rotation, fill, whatever order
             // they are set in. Flags 0xCA is 0x80|0x40|0x08|0x02. Rotation centre {1, 2} is
             // stored as "00 01 0D" because y 2 becomes 13 on the monochrome panel.
             e.GetDynFill() = TDynFill(9, 5);
             e.GetDynRotation() = TDynRotation(6, {1, 2});
             e.GetDynBlink() = TDynBlink(0x0002, 0x03);
             e.GetDynPosition() = TDynPosition(5, 0, {10, 0});
         },
         0xCA, "00 0A 00 05 00 03 02 00 00 01 0D 06 00 05 09 00"},
    };
    for (const auto& c : cases) {
        PanelScope panel(c.panel);
        SizeRect written;
        c.set(written);
        std::uint8_t flags = 0;
        Bytes out = Buffer();
        RecordWriter writer(out);
        PackDynamics(written, writer, flags);
        const std::uint8_t* end = EndOf(writer);
        EXPECT_EQ(Written(out.data(), end), c.bytes) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;

        SizeRect read;
        // The reader is bounded to what was written, so Remaining() being 0 shows the flags made
        // the reader take exactly those bytes.
        RecordReader in(out.data(), static_cast<std::size_t>(end - out.data()));
        ASSERT_TRUE(UnpackDynamics(read, in, flags)) << c.name;
        EXPECT_EQ(in.Remaining(), 0u) << c.name;
        // What was not stored reads back empty.
        EXPECT_EQ(read.GetDynPosition(), written.GetDynPosition().IsActive() ? written.GetDynPosition()
                                                                             : TDynPosition())
            << c.name;
        // An unconditional blink stores only its flag bit. Any tag or mask given with it, such as
        // tag 7, is lost and reads back as TDynBlink(0, 0x0F).
        if (written.GetDynBlink().IsUnconditional())
            EXPECT_EQ(read.GetDynBlink(), TDynBlink(0, 0x0F)) << c.name;
        else if (written.GetDynBlink().IsActive())
            EXPECT_EQ(read.GetDynBlink(), written.GetDynBlink()) << c.name;
        else
            EXPECT_EQ(read.GetDynBlink(), TDynBlink()) << c.name;
        EXPECT_EQ(read.GetDynRotation(), written.GetDynRotation()) << c.name;
        EXPECT_EQ(read.GetDynFill(), written.GetDynFill()) << c.name;
    }
}

TEST(Dynamics, StoredAttributesTheWriterWouldDropReadAsItWouldLeaveThem)
{
    // Another program (or damage) may store a position that moves nothing or
    // a blink by a tag that needs none; they read as the writer leaves them,
    // so that reading and saving again changes nothing (a group lists the
    // tags its members hold).
    const struct {
        const char* name;
        std::uint8_t flags;
        const char* bytes;
        TDynPosition position;
        TDynBlink blink;
    } cases[] = {
        {"X tag with offset 0", 0x02, "00 00 00 05 00", TDynPosition(), TDynBlink()},
        {"Y tag with offset 0 and an X offset without tag", 0x01, "00 0A 00 03 00", TDynPosition(), TDynBlink()},
        {"X moves, Y tag with offset 0", 0x03, "00 0A 00 05 00 03 00", TDynPosition(5, 3, {10, 0}), TDynBlink()},
        {"blink by tag in every state", 0x08, "0F 07 00", TDynPosition(), TDynBlink(0, 0x0F)},
        {"blink by tag in every state and more bits", 0x08, "1F 07 00", TDynPosition(), TDynBlink(0, 0x0F)},
        {"blink by tag in no state", 0x08, "00 07 00", TDynPosition(), TDynBlink()},
        {"blink by tag in some states", 0x08, "15 07 00", TDynPosition(), TDynBlink(7, 0x15)},
    };
    for (const auto& c : cases) {
        PanelScope panel(kMonoPanel);
        // The stored bytes are read into a vector of exactly their length, so the reader cannot
        // take more than the case provides.
        const std::vector<std::uint8_t> stored = HexVector(c.bytes);
        SizeRect read;
        RecordReader in(stored.data(), stored.size());
        ASSERT_TRUE(UnpackDynamics(read, in, c.flags)) << c.name;
        // A position whose only tag has offset 0 reads as empty. One X offset that moves keeps the
        // whole position, including the Y tag with offset 0. A blink tag with all four low mask
        // bits set (0x0F or 0x1F) reads as unconditional, a mask of 0 reads as no blink, and 0x15
        // is kept as stored.
        EXPECT_EQ(read.GetDynPosition(), c.position) << c.name;
        EXPECT_EQ(read.GetDynBlink(), c.blink) << c.name;

        std::uint8_t flags = 0;
        Bytes out = Buffer();
        RecordWriter writer(out);
        // Packing what was read and reading it again must give the same attributes, so loading and
        // then saving cannot drift.
        PackDynamics(read, writer, flags);
        const std::uint8_t* end = EndOf(writer);
        SizeRect again;
        RecordReader second(out.data(), static_cast<std::size_t>(end - out.data()));
        ASSERT_TRUE(UnpackDynamics(again, second, flags)) << c.name;
        EXPECT_EQ(again.GetDynPosition(), read.GetDynPosition()) << c.name;
        EXPECT_EQ(again.GetDynBlink(), read.GetDynBlink()) << c.name;
    }
}

TEST(CommonBody, AnInactiveShowHideSpecReadsBackAndTheReaderStopsAfterIt)
{
    // On a monochrome panel every element without a show/hide tag stores the
    // inactive form; reading it must take both of its bytes, or the anchor
    // point and everything after it is read one byte early.
    PanelScope panel(kMonoPanel);
    BodyElement written;
    static_cast<TRect&>(written) = TRect(200, 300, 600, 500);
    written.GetDynFill() = TDynFill(9, 1);
    Bytes out = Buffer();
    RecordWriter writer(out);
    written.WriteRecord(writer);
    const std::uint8_t* end = EndOf(writer);
    // The bytes are flags 0x80 (fill), the inactive show/hide "10 01", the anchor "00 0A 22" (x
    // 10, stored y 0x22), and the fill "01 09 00".
    EXPECT_EQ(Written(out.data(), end), "80 10 01 00 0A 22 01 09 00");
    // A stray byte after the record catches a reader that takes too many bytes; the position check
    // below catches one that takes too few.
    out[static_cast<std::size_t>(end - out.data())] = 0x5A;  // the next element's first byte

    BodyElement read;
    RecordReader in(out.data(), out.size());
    ASSERT_TRUE(read.ReadRecord(in));
    EXPECT_EQ(in.Position(), end);
    EXPECT_EQ(read.anchor, TPoint(10, 23));
    EXPECT_FALSE(read.showHide.IsActive());
    EXPECT_EQ(read.GetDynFill(), written.GetDynFill());
}

TEST(CommonBody, ColourPanelsStoreTheColourSpec)
{
    PanelScope panel(kColorPanel);
    BodyElement written;
    static_cast<TRect&>(written) = TRect(0, 4380, 20, 4480);
    written.GetColors().SetBackground(3);
    // On a colour panel the body stores the colour spec in the show/hide spec's place, so this tag
    // never reaches the bytes.
    written.showHide.SetTag(4, 0);  // not stored on colour panels
    Bytes out = Buffer();
    RecordWriter writer(out);
    written.WriteRecord(writer);
    const std::uint8_t* end = EndOf(writer);
    // The bytes are flags 0, colour spec "13 01" (one colour on background 3), and the anchor "00
    // 00 14", where y 0 is stored as 20 on the colour panel.
    EXPECT_EQ(Written(out.data(), end), "00 13 01 00 00 14");
    BodyElement read;
    RecordReader in(out.data(), static_cast<std::size_t>(end - out.data()));
    ASSERT_TRUE(read.ReadRecord(in));
    EXPECT_EQ(read.GetColors(), written.GetColors());
    EXPECT_EQ(read.anchor, TPoint(0, 0));
}

TEST(FrameRecord, RaisedDeepColourAndMonochrome)
{
    // The rectangle: 10 pixels from the left, 50 x 20 pixels, its bottom 8
    // pixels above the bottom of the 48-pixel screen (type 9) or 184 above
    // that of the 224-pixel screen (type 5).
    const struct {
        const char* name;
        int panel;
        bool raised;
        bool deep;
        int color;
        const char* bytes;
    } cases[] = {
        {"monochrome, flat", kMonoPanel, false, false, 9, "1F 8E 15 01 01 07 0A 00 13 00 32 00 14 01 01"},
        {"monochrome, raised and deep", kMonoPanel, true, true, 9, "1F 8E 14 07 0A 00 13 00 32 00 14 01 02"},
        {"colour, flat", kColorPanel, false, false, 9, "1F 8E 15 02 01 09 07 0A 00 CC 00 32 00 14 01 01"},
        {"colour, raised and deep", kColorPanel, true, true, 4, "1F 8E 15 02 00 04 07 0A 00 CC 00 32 00 14 01 02"},
    };
    for (const auto& c : cases) {
        PanelScope panel(c.panel);
        FrameRect written(TRect(200, 400, 1200, 800), c.raised, c.deep);
        written.SetColor(c.color);
        Bytes out = Buffer();
        RecordWriter writer(out);
        written.WriteRecord(writer);
        const std::uint8_t* end = EndOf(writer);
        EXPECT_EQ(Written(out.data(), end), c.bytes) << c.name;

        FrameRect read;
        RecordReader in(out.data(), out.size());
        ASSERT_TRUE(read.ReadRecord(in)) << c.name;
        EXPECT_EQ(in.Position(), end) << c.name;
        FrameRect expected = written;
        // Monochrome frame records carry no colour byte, so the colour set before writing reads
        // back as 0.
        if (c.panel == kMonoPanel)
            expected.SetColor(0);  // monochrome records keep no colour
        EXPECT_EQ(read, expected) << c.name;
    }
}

TEST(BadInput, EveryReaderFailsOnACutRecordWithoutReadingPastIt)
{
    PanelScope panel(kMonoPanel);
    const struct {
        const char* name;
        Bytes bytes;
        std::function<bool(RecordReader&)> read;
    } cases[] = {
        {"point", {0x00, 0x0A, 0x10}, [](RecordReader& in) { int x, y; return UnpackPoint(x, y, in); }},
        {"colour spec of four", {0x40, 0x21, 0x43, 0x05, 0x00}, [](RecordReader& in) { ColorPoint c; return c.Unpack(in); }},
        {"colour spec of two", {0x22, 0x43, 0x05, 0x00}, [](RecordReader& in) { ColorPoint c; return c.Unpack(in); }},
        {"compact colours", {0x40, 0x21, 0x43}, [](RecordReader& in) { ColorPoint c; return c.UnpackCompact(in); }},
        {"show/hide", {0x40, 0x01, 0x01, 0x05, 0x00}, [](RecordReader& in) { DynamicData d; return d.UnpackShowHide(in); }},
        {"inactive show/hide", {0x10, 0x01}, [](RecordReader& in) { DynamicData d; return d.UnpackShowHide(in); }},
        {"compact show/hide", {0x40, 0x11, 0x11}, [](RecordReader& in) { DynamicData d; return d.UnpackCompact(in); }},
        {"dynamics", {0x00, 0x0A, 0x00, 0x05, 0x00, 0x03, 0x02, 0x00, 0x00, 0x01, 0x0D, 0x06, 0x00, 0x05, 0x09, 0x00},
         [](RecordReader& in) { SizeRect e; return UnpackDynamics(e, in, 0xCA); }},
        {"frame", {0x1F, 0x8E, 0x15, 0x01, 0x01, 0x07, 0x0A, 0x00, 0x13, 0x00, 0x32, 0x00, 0x14, 0x01, 0x01},
         [](RecordReader& in) { FrameRect f; return f.ReadRecord(in); }},
    };
    for (const auto& c : cases) {
        {
            // A reader over the whole record must succeed and consume every byte. Otherwise the
            // truncated cases below would say nothing.
            RecordReader whole(c.bytes);
            EXPECT_TRUE(c.read(whole)) << c.name;
            EXPECT_EQ(whole.Remaining(), 0u) << c.name;
        }
        // Every proper prefix, from empty to one byte short, must be refused, whichever part the
        // cut falls in.
        for (std::size_t n = 0; n < c.bytes.size(); ++n) {
            // A copy of exactly n bytes, so a read past them is a fault the
            // sanitizers see.
            const Bytes cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n));
            RecordReader in(cut);
            EXPECT_FALSE(c.read(in)) << c.name << " cut to " << n;
        }
    }
}
