// The data elements as the page editor carries them: record lengths by
// layout, the comms block list and the touch cells.

#include "plintvlr/dataelements/unknown_field_record.h"
#include "plintvlr/dataelements/ecb_elem.h"
#include "plintvlr/dataelements/touch_grid.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/elements/tests/element_test_util.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/tests/gdi_test_util.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Make = std::function<std::unique_ptr<CarriedRecordElem>()>;

template <class T>
Make Maker()
{
    return [] { return std::make_unique<T>(); };
}

std::unique_ptr<CarriedRecordElem> Read(const Make& make, const Bytes& bytes)
{
    auto element = make();
    RecordReader in(bytes.data(), bytes.size());
    EXPECT_TRUE(element->ReadRecord(in)) << Hex(bytes);
    EXPECT_EQ(in.Remaining(), 0u) << Hex(bytes);
    return element;
}

TEST(KeptRecords, EachLayoutIsReadWholeWrittenBackAndFailsWhenCut)
{
    const struct {
        const char* name;
        int panel;
        Make make;
        std::string hex;
    } cases[] = {
        {"unknown sub-type wrapping a touch region", kMonoPanel, Maker<UnknownFieldRecord>(),
         "1F 9E 01 15 09 00 00 01 01 00 00 0A 22 00 31 13 1C 1D 44 30 30 30 31 00 00"},
    };
    for (const auto& c : cases) {
        PanelScope panel(c.panel);
        const Bytes bytes = HexVector(c.hex);
        auto element = Read(c.make, bytes);
        EXPECT_TRUE(element->HasCarriedRecord()) << c.name;
        EXPECT_FALSE(element->IsSelectable()) << c.name;
        EXPECT_EQ(WrittenBy([&](RecordWriter& out) { element->WriteRecord(out); }), c.hex) << c.name;
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            auto cut = c.make();
            RecordReader in(bytes.data(), n);
            EXPECT_FALSE(cut->ReadRecord(in)) << c.name << " cut at " << n;
        }
    }
}

TEST(CommsBlocks, NonZeroSlotsAreWrittenInOrderAndEntriesReadIntoTheNextSlot)
{
    ECBElem blocks;
    EXPECT_EQ(WrittenBy([&](RecordWriter& out) { blocks.Write(out); }), "");
    blocks.SetBlock(1, 17);
    blocks.SetBlock(4, 300);
    blocks.SetBlock(8, 5);  // no such slot
    EXPECT_EQ(WrittenBy([&](RecordWriter& out) { blocks.Write(out); }), "12 11 00 12 2C 01");

    ECBElem read;
    const Bytes entries = HexVector("12 11 00 12 2C 01 12 01");
    RecordReader in(entries.data(), entries.size());
    EXPECT_TRUE(read.ReadEntry(in));
    EXPECT_TRUE(read.ReadEntry(in));
    EXPECT_FALSE(read.ReadEntry(in));
    EXPECT_EQ(read.GetBlock(0), 17);
    EXPECT_EQ(read.GetBlock(1), 300);
    EXPECT_EQ(read.GetCount(), 2);
    read.Reset();
    EXPECT_EQ(read.GetBlock(0), 0);
    EXPECT_EQ(read.GetCount(), 0);
}

TEST(TouchGridCells, RowsStartHalfACellDown)
{
    // 3 rows and 4 columns of 20 x 16 pixel cells.
    const TouchGrid grid(3, 4, {20, 16});
    EXPECT_TRUE(grid.CellAt({10 * 20, 7 * 20}).IsEmpty());
    EXPECT_EQ(grid.CellAt({10 * 20, 8 * 20}), TRect(0, 160, 400, 480));
    EXPECT_EQ(grid.CellAt({399, 479}), TRect(0, 160, 400, 480));
    EXPECT_EQ(grid.CellAt({400, 480}), TRect(400, 480, 800, 800));
    EXPECT_TRUE(grid.CellAt({1600, 500}).IsEmpty());
    // Whole cells inside a rectangle; none when it holds none whole.
    EXPECT_EQ(grid.SnapRect({0, 100, 850, 500}), TRect(0, 160, 800, 480));
    EXPECT_TRUE(grid.SnapRect({0, 100, 390, 500}).IsEmpty());

    const auto cells = MakeTouchGrid(Quellstor(14));  // 240 x 112 pixels, 40 x 16 cells
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->GetRows(), 6);
    EXPECT_EQ(cells->GetColumns(), 6);
    EXPECT_TRUE(cells->IsVisible());
    EXPECT_EQ(MakeTouchGrid(Quellstor(5)), nullptr);  // touch by pixel
    EXPECT_EQ(MakeTouchGrid(Quellstor(9)), nullptr);  // no touch screen
}

TEST(TouchGridCells, ARepaintOfAnAreaDrawsTheCrossesTheWholeGridShowsThere)
{
    // Only the crosses near a repainted area are drawn; the area must show
    // what painting the whole grid shows there.
    const TouchGrid grid(6, 6, {40, 16});
    const auto paint = [&](QImage& image, const QRegion* clip) {
        TDC dc(image);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(TSize(240 * 20, 112 * 20));
        dc.SetViewportExt(TSize(image.width(), image.height()));  // 1.6 pixels a panel pixel
        if (clip)
            dc.SelectClipRgn(TRegion(*clip));
        grid.Paint(dc);
    };
    QImage whole = Canvas(384, 179);
    paint(whole, nullptr);
    // The cross at panel (80, 24) stands at device (128, 38): areas that
    // hold only the end of its left arm or of its upper arm.
    const QRegion areas[] = {QRegion(60, 20, 9, 7),  QRegion(0, 0, 5, 179),   QRegion(370, 160, 14, 19),
                             QRegion(123, 36, 4, 5), QRegion(126, 33, 4, 3),
                             QRegion(120, 40, 30, 20) + QRegion(128, 46, 30, 20)};
    for (const QRegion& area : areas) {
        QImage part = Canvas(384, 179);
        paint(part, &area);
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                ASSERT_EQ(part.pixel(x, y), area.contains(QPoint(x, y)) ? whole.pixel(x, y) : 0xFFFFFFFFu)
                    << "area at " << area.boundingRect().x() << "," << area.boundingRect().y() << ", pixel " << x
                    << "," << y;
    }
}

}  // namespace
