// The project bitmap library: bitmaps imported into a project come back
// pixel for pixel after a reopen, the name file, the refusals with their
// messages, and the button styles.
#include "plintvlr/db/tqs_bitmaps.h"

#include "platform/base/dib.h"
#include "platform/base/files.h"
#include "plintvlr/db/bitmap_paster.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/tests/heard_answers.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/db/tests/project_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 1-bit picture with a pattern of its own for each seed.
TDib Mono(int width, int height, int seed)
{
    // Sets pixel (x, y) to 1 when (x * 7 + y * 3 + seed) % 5 is below 2; with seed 0, pixel (0, 0)
    // gives 0 and is 1, and pixel (1, 0) gives 2 and is 0. Seeds that are equal modulo 5 give the
    // same picture.
    TDib dib(width, height, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib.SetPixelIndex(x, y, ((x * 7 + y * 3 + seed) % 5) < 2 ? 1 : 0);
    return dib;
}

std::string SourceDir()
{
    // Data shipped with the sources is found through this variable; without it, paths are taken
    // relative to the working directory.
    const char* source = std::getenv("PLV_TEST_SOURCE_DIR");
    return source ? source : ".";
}

class TQSBitmapsTest : public ProjectFixture {
protected:
    // Each test gets its own empty library, and the project hooks point at it, so code that
    // reaches the library through the hooks sees this one.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        library_ = std::make_unique<TQSBitmaps>();
        GetProjectHooks().bitmapLibrary = library_.get();
    }

    TQSBitmaps& Lib() { return *library_; }

    // Writes a picture as a file in the program folder; its path.
    std::string WriteBmp(const std::string& name, const TDib& dib)
    {
        // The file goes in the fixture's program folder, so every test writes its pictures there
        // and not into a project folder.
        const std::string path = program_ + "/" + name;
        EXPECT_EQ(dib.WriteFile(path), DibError::None);
        return path;
    }

    // Closes the project and opens it again with a fresh library, as the
    // program does when the engineer reopens it.
    void Reopen(const std::string& name)
    {
        // The old database is closed before a new one is made, so names held by a modified project
        // are written before the fresh library's Load reads them back.
        _QSglobals.GetDatabase().Close();
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject(name), 1);
        library_ = std::make_unique<TQSBitmaps>();
        GetProjectHooks().bitmapLibrary = library_.get();
        Lib().Load();
    }

    // The keys of a table in order, those of damaged records included.
    std::vector<std::uint32_t> Keys(int table)
    {
        std::vector<std::uint32_t> keys;
        // The buffer holds 65535 bytes, the most a 16-bit length can describe, so no record is too
        // long for it.
        std::vector<std::uint8_t> buffer(65535);
        std::uint32_t key = 0, position = 0;
        for (bool first = true;; first = false) {
            std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
            const int code = Db().NextRecord(table, first, buffer.data(), length, key, position);
            // Codes 0 and 6 both still yield a key, so damaged records are listed too; any other
            // code ends the walk.
            if (code != 0 && code != 6)
                break;
            keys.push_back(key);
            // A position of 0 after a record marks the last one in the table.
            if (position == 0)
                break;
        }
        return keys;
    }

    // The fixture owns the library, and the hooks keep only a plain pointer to it, so the hooks
    // must be set again whenever this is replaced.
    std::unique_ptr<TQSBitmaps> library_;
};

TEST_F(TQSBitmapsTest, ImportedBitmapComesBackPixelIdenticalAfterReopen)
{
    CreateAndOpen("PICS");
    // A file as paint programs write it: no image size in the header, a
    // file size field that is wrong, and bytes after the picture. The record
    // must hold the picture's true size, however the header put it.
    const std::string file = program_ + "/Pump One.bmp";
    ASSERT_TRUE(WriteWholeFile(file, HexBytes("424D | 34120000 | 00000000 | 3E000000"
                                              "28000000 | 09000000 | 03000000 | 0100 | 0100 | 00000000 | 00000000"
                                              "130B0000 | 130B0000 | 00000000 | 00000000"
                                              "00000000 | FFFFFF00"
                                              "FF800000 | 55000000 | 80800000"
                                              "DEADBEEF")));
    int slot = -1;
    // Slot 4 is asked for with duplicates refused, and the slot actually used comes back through
    // the reference.
    ASSERT_TRUE(Lib().ImportFile(file, 4, slot, false));
    EXPECT_EQ(slot, 4);
    // The space becomes an underscore, so the name survives the name file, where whitespace
    // separates names.
    EXPECT_EQ(Lib().GetName(4), "Pump_One");  // a name the name file gives back as one word
    const TDib imported = *Lib().GetDib(4);

    // The record is keyed 5, one more than slot 4, with the key's low byte first. It holds the
    // file's header and pixels but not the four bytes that followed the picture in the file.
    const std::string record = HexBytes("0500"
                                        "424D | 4A000000 | 00000000 | 3E000000"
                                        "28000000 | 09000000 | 03000000 | 0100 | 0100 | 00000000 | 0C000000"
                                        "130B0000 | 130B0000 | 00000000 | 00000000"
                                        "00000000 | FFFFFF00"
                                        "FF800000 | 55000000 | 80800000");
    EXPECT_EQ(Read(Db(), 15, 5), std::vector<std::uint8_t>(record.begin(), record.end()));
    // The record's 2 key bytes and its 74 picture bytes count toward the table total, plus 12
    // more.
    EXPECT_EQ(Db().GetTableTotal(15), 2 + 74 + 12);

    Db().SetModified(true);  // names are saved with a modified project
    Reopen("PICS");
    ASSERT_TRUE(Lib().HasBitmap(4));
    EXPECT_TRUE(Lib().GetDib(4)->SameImage(imported));
    EXPECT_EQ(Lib().GetDib(4)->PixelIndex(8, 0), 1);
    EXPECT_EQ(Lib().GetDib(4)->PixelIndex(1, 1), 1);
    EXPECT_EQ(Lib().GetDib(4)->PixelIndex(0, 1), 0);
    EXPECT_EQ(Lib().GetName(4), "Pump_One");
    // Only slot 4 was imported, so a neighbouring slot stays empty and keeps its numbered name.
    EXPECT_FALSE(Lib().HasBitmap(3));
    EXPECT_EQ(Lib().GetName(3), "Bitmap-4");
}

TEST_F(TQSBitmapsTest, NamesWithoutANameFileAreNumbered)
{
    CreateAndOpen("NONAMES");
    Lib().Load();
    // Without a name file, each slot from 0 to 299 is named "Bitmap-" followed by its slot number
    // plus one.
    for (int slot : {0, 1, 149, 299})
        EXPECT_EQ(Lib().GetName(slot), "Bitmap-" + std::to_string(slot + 1));
    // Slots outside 0 to 299 give an empty name, no bitmap and a null picture rather than failing.
    EXPECT_EQ(Lib().GetName(300), "");
    EXPECT_EQ(Lib().GetName(-1), "");
    EXPECT_FALSE(Lib().HasBitmap(300));
    EXPECT_EQ(Lib().GetDib(-1), nullptr);

    Lib().WriteNameFile();
    std::string text;
    ASSERT_TRUE(ReadWholeFile(ProjectPath("NONAMES") + "/BITMAPS.NAM", text));
    EXPECT_EQ(text.substr(0, 18), "Bitmap-1\nBitmap-2\n");
    // Names end in a newline: Bitmap-1 to 9 take 9 bytes each, Bitmap-10 to 99 take 10 bytes for
    // 90 names, and Bitmap-100 to 300 take 11 bytes for 201 names.
    EXPECT_EQ(text.size(), 9 * 9 + 90 * 10 + 201 * 11u);
}

TEST_F(TQSBitmapsTest, DamagedNameFileGivesBoundedNames)
{
    CreateAndOpen("LONGNAME");
    // Names longer than a slot keeps, spread over tabs and CR LF, and more
    // words than there are slots.
    std::string text = "ValveHousingTopView2 \t short\r\n" + std::string(5000, 'x') + "\n";
    for (int i = 0; i < 400; ++i)
        text += "n" + std::to_string(i) + "\n";
    ASSERT_TRUE(WriteWholeFile(ProjectPath("LONGNAME") + "/BITMAPS.NAM", text));
    Lib().Load();
    // Names are cut to 14 characters, and tabs, spaces and CR LF all separate names. The 5000 x's
    // become 14 x's in slot 2, so "n0" lands in slot 3 and "n296" in slot 299, and later words are
    // dropped.
    EXPECT_EQ(Lib().GetName(0), "ValveHousingTo");
    EXPECT_EQ(Lib().GetName(1), "short");
    EXPECT_EQ(Lib().GetName(2), std::string(14, 'x'));
    EXPECT_EQ(Lib().GetName(3), "n0");
    EXPECT_EQ(Lib().GetName(299), "n296");

    // A short file names the rest by number.
    ASSERT_TRUE(WriteWholeFile(ProjectPath("LONGNAME") + "/BITMAPS.NAM", "a\nb"));
    // A file without a final newline still gives its last name; the slots after it fall back to
    // numbered names.
    Lib().Load();
    EXPECT_EQ(Lib().GetName(1), "b");
    EXPECT_EQ(Lib().GetName(2), "Bitmap-3");
}

TEST_F(TQSBitmapsTest, ImportRefusalsTellTheEngineer)
{
    CreateAndOpen("REFUSE", 14);  // display 240 x 112
    HeardAnswers answers;
    // The slot starts at 7 so each refusal can be seen to reset it to -1.
    int slot = 7;
    struct Case {
        std::string file;
        const char* message;
    };
    // The file begins like a bitmap but cannot be read as one, which brings the source file
    // message rather than a check on size or colour.
    ASSERT_TRUE(WriteWholeFile(program_ + "/junk.bmp", "BM not really a bitmap"));
    // The wide and tall pictures exceed the 240 x 112 display by exactly one pixel, and the 4-bit
    // picture fails on depth alone.
    const Case cases[] = {
        {WriteBmp("colour.bmp", TDib(8, 8, 4)), "Bitmap must be monochrome (2 color).  Choose another."},
        {WriteBmp("wide.bmp", Mono(241, 10, 0)),
         "The selected bitmap is too large for display on this Quellstor.. Modify the bitmap or choose another."},
        {WriteBmp("tall.bmp", Mono(10, 113, 0)),
         "The selected bitmap is too large for display on this Quellstor.. Modify the bitmap or choose another."},
        {program_ + "/junk.bmp", "Source file error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each refusal must add exactly one message, so the count is taken before the import.
        const std::size_t before = answers.Heard().size();
        EXPECT_FALSE(Lib().ImportFile(c.file, 0, slot, false));
        EXPECT_EQ(slot, -1);
        ASSERT_EQ(answers.Heard().size(), before + 1);
        EXPECT_EQ(answers.Heard().back().text, c.message);
        EXPECT_EQ(answers.Heard().back().caption, "Application Message");
    }
    // A file that is not there is refused without a word.
    EXPECT_FALSE(Lib().ImportFile(program_ + "/missing.bmp", 0, slot, false));
    // The missing file added nothing to the four messages from the cases above.
    EXPECT_EQ(answers.Heard().size(), 4u);
    // No refused import leaves a record behind.
    EXPECT_TRUE(Keys(15).empty());
    EXPECT_FALSE(Lib().HasBitmap(0));

    // The largest picture the display takes is accepted.
    EXPECT_TRUE(Lib().ImportFile(WriteBmp("full.bmp", Mono(240, 112, 0)), 0, slot, false));
}

TEST_F(TQSBitmapsTest, SameFileTwiceGivesTheFirstSlotBack)
{
    CreateAndOpen("TWICE");
    // Seed 1 here and seed 2 below give different pictures, since the seeds differ modulo 5.
    const std::string file = WriteBmp("arrow.bmp", Mono(16, 16, 1));
    int slot = -1;
    ASSERT_TRUE(Lib().ImportFile(file, 2, slot, false));
    const std::int32_t total = Db().GetTableTotal(15);
    // A second import of the same picture fails but reports slot 2, where it already lives. It
    // writes no record, so only key 3 exists and the total is unchanged.
    EXPECT_FALSE(Lib().ImportFile(file, 3, slot, false));
    EXPECT_EQ(slot, 2);
    EXPECT_FALSE(Lib().HasBitmap(3));
    EXPECT_EQ(Keys(15), std::vector<std::uint32_t>{3});
    EXPECT_EQ(Db().GetTableTotal(15), total);

    // Allowed duplicates get a slot of their own; a taken slot is refused.
    EXPECT_TRUE(Lib().ImportFile(file, 3, slot, true));
    EXPECT_EQ(slot, 3);
    // Slot 3 now holds a picture, so a different file sent there is refused even with duplicates
    // allowed.
    EXPECT_FALSE(Lib().ImportFile(WriteBmp("other.bmp", Mono(16, 16, 2)), 3, slot, true));
    EXPECT_EQ(Keys(15), (std::vector<std::uint32_t>{3, 4}));

    // A memory picture that the library holds answers that bitmap's number.
    EXPECT_EQ(Lib().AddBitmap(Mono(16, 16, 1)), 3);
    EXPECT_EQ(Lib().AddBitmap(Mono(8, 8, 4)), 1);
    EXPECT_EQ(Lib().GetName(0), "TEMPADD");
}

TEST_F(TQSBitmapsTest, FullLibraryRefusesWithAMessage)
{
    CreateAndOpen("FULL");
    HeardAnswers answers;
    for (int i = 0; i < TQSBitmaps::kSlotCount; ++i)
        ASSERT_EQ(Lib().SetSlot(i, Mono(8, 8, i), "b"), 1);
    EXPECT_EQ(Lib().FindFreeSlot(), -1);
    // A taken slot and a slot outside the range both return 2.
    EXPECT_EQ(Lib().SetSlot(299, Mono(8, 8, 0), "again"), 2);
    EXPECT_EQ(Lib().SetSlot(300, Mono(8, 8, 0), "outside"), 2);

    // With every slot taken, AddBitmap returns -1 and tells the engineer in an information box.
    EXPECT_EQ(Lib().AddBitmap(Mono(9, 9, 0)), -1);
    ASSERT_EQ(answers.Heard().size(), 1u);
    EXPECT_EQ(answers.Heard()[0].text, "No room for new bitmap. Database already has 300 bitmaps.");
    EXPECT_EQ(answers.Heard()[0].caption, "Could Not Add Bitmap");
    EXPECT_EQ(answers.Heard()[0].icon, MB_ICONINFORMATION);

    // A style whose pictures have no place is refused the same way, rather
    // than handed a slot that shows some other bitmap.
    const TDib faces[4] = {Mono(20, 10, 1), Mono(20, 10, 2), Mono(20, 10, 3), Mono(20, 10, 4)};
    const int style = Lib().AddStyle(faces);
    ASSERT_EQ(style, 0);
    int slots[4];
    // Resolving fails with -1 in the first slot and the same message. Slot 299 keeps its own
    // picture rather than being overwritten.
    EXPECT_FALSE(Lib().ResolveStyleBitmaps(style, slots));
    EXPECT_EQ(slots[0], -1);
    ASSERT_EQ(answers.Heard().size(), 2u);
    EXPECT_EQ(answers.Heard()[1].text, "No room for new bitmap. Database already has 300 bitmaps.");
    EXPECT_EQ(Lib().GetDib(299)->SameImage(Mono(8, 8, 299)), true);
    EXPECT_TRUE(Keys(15).empty());
}

TEST_F(TQSBitmapsTest, LoadSkipsBadRecordsAndKeysNoSlotHas)
{
    // Records hold the key in two bytes, low byte first, then the picture's file bytes. Each
    // picture is drawn with its key as seed, so a slot's picture shows which record it came from.
    adatabase& db = CreateAndOpen("DAMAGED");
    auto put = [&](std::uint32_t key, const std::vector<std::uint8_t>& file) {
        std::vector<std::uint8_t> record = {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8)};
        record.insert(record.end(), file.begin(), file.end());
        ASSERT_EQ(db.PutBitmap(key, record.data(), static_cast<std::uint16_t>(record.size())), 0);
    };
    for (std::uint32_t key : {0u, 1u, 2u, 3u, 301u, 70000u})
        put(key, Mono(8, 4, static_cast<int>(key)).FileBytes());
    put(4, {'B', 'M', 1, 2, 3});  // not a picture

    // Record 2's data no longer matches its check.
    DamageRecord(ProjectPath("DAMAGED") + "/dtb-0F.db3", 2, 40);

    // Load puts key k into slot k - 1. Key 1 fills slot 0, key 3 fills slot 2, damaged key 2 and
    // unreadable key 4 leave their slots empty, and keys 301 and 70000 have no slot.
    Lib().Load();
    EXPECT_TRUE(Lib().GetDib(0)->SameImage(Mono(8, 4, 1)));
    EXPECT_FALSE(Lib().HasBitmap(1));
    EXPECT_TRUE(Lib().GetDib(2)->SameImage(Mono(8, 4, 3)));
    EXPECT_FALSE(Lib().HasBitmap(3));
    EXPECT_FALSE(Lib().HasBitmap(299));
    // No bitmap has the number 0: its record is gone.
    EXPECT_EQ(Keys(15), (std::vector<std::uint32_t>{1, 2, 3, 4, 301, 70000}));
}

TEST_F(TQSBitmapsTest, FailedRecordWriteLeavesTheSlotEmpty)
{
    CreateAndOpen("NOWRITE");
    const std::string file = WriteBmp("a.bmp", Mono(8, 8, 0));
    HeardAnswers answers;
    // Every write fails from the first, so the record for the import cannot be stored.
    FileFaults::FailAllWritesFrom(1);
    int slot = -1;
    EXPECT_FALSE(Lib().ImportFile(file, 0, slot, false));
    FileFaults::Reset();
    EXPECT_EQ(slot, -1);
    EXPECT_FALSE(Lib().HasBitmap(0));
    // The failed import leaves the slot's name at its numbered default as well as leaving the slot
    // empty.
    EXPECT_EQ(Lib().GetName(0), "Bitmap-1");
    ASSERT_EQ(answers.Heard().size(), 1u);
    EXPECT_EQ(answers.Heard()[0].caption, "Could not Save Record");
}

TEST_F(TQSBitmapsTest, DeleteBitmapEmptiesSlotAndRecord)
{
    CreateAndOpen("DELETE");
    int slot = -1;
    ASSERT_TRUE(Lib().ImportFile(WriteBmp("gone.bmp", Mono(8, 8, 0)), 9, slot, false));
    // DeleteBitmap removes the slot's picture, its name and its record, and returns 1 even for
    // slot 300, which is out of range.
    EXPECT_EQ(Lib().DeleteBitmap(9), 1);
    EXPECT_FALSE(Lib().HasBitmap(9));
    EXPECT_EQ(Lib().GetName(9), "Bitmap-10");
    EXPECT_TRUE(Keys(15).empty());
    EXPECT_EQ(Db().GetTableTotal(15), 0);
    EXPECT_EQ(Lib().DeleteBitmap(300), 1);
}

TEST_F(TQSBitmapsTest, StyleMatchingComparesEveryPixelRow)
{
    // 9 x 3 at one bit: rows of 4 bytes of which 2 carry pixels. The two
    // pictures differ only in their top row, beyond the first 9 x 3 / 8 bytes.
    TDib a = Mono(9, 3, 0);
    TDib b = a;
    // Flipping pixel (4, 0) changes only the top row, so a match that compared only the leading
    // bytes would miss it.
    b.SetPixelIndex(4, 0, 1 - a.PixelIndex(4, 0));
    const TDib faces[4] = {a, a, a, a};
    stylebase style(faces);
    EXPECT_TRUE(style.IsSameDib(0, a));
    EXPECT_FALSE(style.IsSameDib(0, b));
    // State 4 is outside the four faces, so it matches nothing.
    EXPECT_FALSE(style.IsSameDib(4, a));
    // Same pixels, other depth or other colours: not the same picture.
    EXPECT_FALSE(style.IsSameDib(0, a.ConvertTo(4)));
    TDib inverted = a;
    inverted.SetColor(0, {255, 255, 255});
    EXPECT_FALSE(style.IsSameDib(0, inverted));
}

TEST_F(TQSBitmapsTest, StylePointsAndSizes)
{
    const TDib faces[4] = {Mono(30, 12, 1), Mono(30, 12, 2), Mono(30, 12, 3), Mono(30, 12, 4)};
    const int style = Lib().AddStyle(faces);
    ASSERT_EQ(style, 0);
    // Points default to (50, 50), also for a state beyond the four.
    EXPECT_EQ(Lib().GetStylePoint(style, 0), (PanelPoint{50, 50}));
    EXPECT_EQ(Lib().GetStylePoint(style, 5), (PanelPoint{50, 50}));
    // SetStylePoints sets states 0 and 1 only; state 2 keeps the default.
    Lib().SetStylePoints(style, {10, 20}, {11, 21});
    EXPECT_EQ(Lib().GetStylePoint(style, 0), (PanelPoint{10, 20}));
    EXPECT_EQ(Lib().GetStylePoint(style, 1), (PanelPoint{11, 21}));
    EXPECT_EQ(Lib().GetStylePoint(style, 2), (PanelPoint{50, 50}));

    stylebase own(faces);
    // A point set for a state outside the four is ignored, and reading that state gives the
    // default.
    own.SetPoint(5, {1, 1});  // a state the style does not have
    EXPECT_EQ(own.GetPoint(5), (PanelPoint{50, 50}));
    EXPECT_EQ(own.StateCount(), 4);

    EXPECT_EQ(Lib().GetStyleSize(style), (TSize{30, 12}));
    // A style index that holds no style gives a 10 x 10 size.
    EXPECT_EQ(Lib().GetStyleSize(1), (TSize{10, 10}));
    EXPECT_TRUE(Lib().GetStyleStateDib(style, 3)->SameImage(faces[3]));
    EXPECT_EQ(Lib().GetStyleStateDib(style, 4), nullptr);

    // Styles 1 to kStyleCount - 1 all fit, and one more returns -2. The count of 20 shows that
    // kStyleCount is 20.
    for (int i = 1; i < TQSBitmaps::kStyleCount; ++i)
        ASSERT_EQ(Lib().AddStyle(faces), i);
    EXPECT_EQ(Lib().AddStyle(faces), -2);
    EXPECT_EQ(Lib().CountStyles(), 20);
    // ClearAll drops every style, so index 0 no longer holds one.
    Lib().ClearAll();
    EXPECT_EQ(Lib().CountStyles(), 0);
    EXPECT_FALSE(Lib().HasStyle(0));
}

TEST_F(TQSBitmapsTest, StylePicturesGoIntoTheHighestFreeSlotsOnce)
{
    CreateAndOpen("STYLES");
    const TDib faces[4] = {Mono(30, 12, 1), Mono(30, 12, 2), Mono(30, 12, 3), Mono(30, 12, 1)};
    ASSERT_EQ(Lib().AddStyle(faces), 0);
    int slots[4];
    ASSERT_TRUE(Lib().ResolveStyleBitmaps(0, slots));
    // The fourth face equals the first and shares its slot.
    EXPECT_EQ(std::vector<int>(slots, slots + 4), (std::vector<int>{299, 298, 297, 299}));
    EXPECT_EQ(Lib().GetName(299), "RESERVED");
    EXPECT_EQ(Keys(15), (std::vector<std::uint32_t>{298, 299, 300}));
    EXPECT_EQ(Lib().FindStyle(slots), 0);

    int again[4];
    // Resolving a style that already has slots gives the same slots back and writes no new
    // records.
    ASSERT_TRUE(Lib().ResolveStyleBitmaps(0, again));
    EXPECT_EQ(std::vector<int>(again, again + 4), std::vector<int>(slots, slots + 4));
    EXPECT_EQ(Keys(15).size(), 3u);

    const int swapped[4] = {298, 299, 297, 299};
    // FindStyle matches the slots in state order, so swapped slots, or a slot holding another
    // picture, find no style.
    EXPECT_EQ(Lib().FindStyle(swapped), -1);
    const int empty[4] = {0, 298, 297, 299};
    EXPECT_EQ(Lib().FindStyle(empty), -1);
}

TEST_F(TQSBitmapsTest, StyleFilesThatCannotBeReadAreReported)
{
    HeardAnswers answers;
    const std::string shipped = SourceDir() + "/data/styles/bw00_";
    const std::string good[4] = {shipped + "0.bmp", shipped + "1.bmp", shipped + "2.bmp", shipped + "3.bmp"};
    // The four shipped faces form style 0 at 64 x 32 without any message.
    EXPECT_EQ(Lib().AddStyleFromFiles(good), 0);
    EXPECT_EQ(Lib().GetStyleSize(0), (TSize{64, 32}));
    EXPECT_TRUE(answers.Heard().empty());

    const std::string bad[4] = {good[0], good[1], program_ + "/nothing.bmp", good[3]};
    // One unreadable face refuses the whole style with -2 and a warning, and the style count stays
    // at 1.
    EXPECT_EQ(Lib().AddStyleFromFiles(bad), -2);
    ASSERT_EQ(answers.Heard().size(), 1u);
    EXPECT_EQ(answers.Heard()[0].text,
              "Could not read bitmap files in the Style directory.\n"
              "You may not be able to use all system styles for buttons.");
    EXPECT_EQ(answers.Heard()[0].caption, "Error reading files");
    EXPECT_EQ(answers.Heard()[0].icon, MB_ICONWARNING);
    EXPECT_EQ(Lib().CountStyles(), 1);
}

TEST_F(TQSBitmapsTest, DefaultPanelOpensWithItsStylesOnAFreshMachine)
{
    // The program folder as installed: the style faces and "styles.cfg";
    // the settings folder is empty.
    ASSERT_TRUE(MakeDir(program_ + "/styles"));
    for (int i = 0; i < 4; ++i) {
        const std::string face = "/styles/bw00_" + std::to_string(i) + ".bmp";
        ASSERT_TRUE(FileCopy(SourceDir() + "/data" + face, program_ + face));
    }
    ASSERT_TRUE(FileCopy(SourceDir() + "/data/styles.cfg", program_ + "/styles.cfg"));
    HeardAnswers answers;
    CreateAndOpen("FRESH", 14);
    // Reloading the project data reads the styles from the program folder's configuration, giving
    // one style and no message.
    _QSglobals.ReloadProjectData();
    EXPECT_TRUE(answers.Heard().empty());
    EXPECT_EQ(Lib().CountStyles(), 1);
    EXPECT_EQ(Lib().GetStylePoint(0, 1), (PanelPoint{50, 50}));

    // A style set of the engineer's own, in the settings folder's copy.
    ASSERT_TRUE(MakeDir(program_ + "/profile"));
    // The engineer's own file adds a second style. Its faces are listed with spaces, tabs and
    // backslash paths, and its centres are read as one point per state pair: (40, 45), then (60,
    // 55).
    ASSERT_TRUE(WriteWholeFile(program_ + "/profile/styles.cfg",
                               "[BW_BUTTONS]\n"
                               "S2Bmps=styles\\bw00_1.bmp, styles\\bw00_0.bmp,\tstyles\\bw00_3.bmp,styles\\bw00_2.bmp\n"
                               "S2Centers=40,45,60,55\n"));
    _QSglobals.ReloadProjectData();
    EXPECT_TRUE(answers.Heard().empty());
    ASSERT_EQ(Lib().CountStyles(), 2);
    // The second style's first face is the file shipped as the first style's second face.
    EXPECT_TRUE(Lib().GetStyleStateDib(1, 0)->SameImage(*Lib().GetStyleStateDib(0, 1)));
    EXPECT_EQ(Lib().GetStylePoint(1, 0), (PanelPoint{40, 45}));
    EXPECT_EQ(Lib().GetStylePoint(1, 1), (PanelPoint{60, 55}));
}

TEST_F(TQSBitmapsTest, ProgramLibrarySavesNamesAtCloseAndReloadsAtOpen)
{
    // The hooks as the program starts: its own library.
    GetProjectHooks() = ProjectHooks{};
    // With fresh hooks, asking for the program's library installs it in the hooks, and the test
    // checks the two agree.
    TQSBitmaps& program = GetBitmapLibrary();
    ASSERT_EQ(GetProjectHooks().bitmapLibrary, &program);
    program.ClearAll();

    CreateAndOpen("WIRED", 9);
    int slot = -1;
    ASSERT_TRUE(program.ImportFile(WriteBmp("motor.bmp", Mono(12, 12, 3)), 0, slot, false));
    // Closing the project writes the name file. The imported file's name loses its extension, and
    // the other slots keep numbered names.
    _QSglobals.GetDatabase().Close();
    std::string names;
    ASSERT_TRUE(ReadWholeFile(ProjectPath("WIRED") + "/BITMAPS.NAM", names));
    EXPECT_EQ(names.substr(0, 15), "motor\nBitmap-2\n");

    program.ClearAll();
    ASSERT_EQ(_QSglobals.NewDatabase().OpenProject("WIRED"), 1);
    _QSglobals.ReloadProjectData();
    EXPECT_EQ(program.GetName(0), "motor");
    ASSERT_TRUE(program.HasBitmap(0));
    EXPECT_TRUE(program.GetDib(0)->SameImage(Mono(12, 12, 3)));
    // The total counts the record's 2 key bytes, 62 bytes ahead of the pixels, 12 rows of 4 bytes
    // for a 12 x 12 one-bit picture, and 12 more.
    EXPECT_EQ(Db().GetTableTotal(15), 2 + 62 + 12 * 4 + 12);
    _QSglobals.GetDatabase().Close();
    program.ClearAll();
}

TEST_F(TQSBitmapsTest, PasterKeepsCopiesOfLibraryBitmaps)
{
    ASSERT_EQ(Lib().SetSlot(4, Mono(8, 8, 1), "valve"), 1);
    BitmapPaster paster(&Lib());
    // AddNumber takes bitmap numbers, one more than the slot, so 5 is slot 4. The repeated 5, the
    // 0 and the empty slot behind 6 add nothing, leaving one entry.
    paster.AddNumber(5);
    paster.AddNumber(5);
    paster.AddNumber(0);
    paster.AddNumber(6);  // an empty slot
    ASSERT_EQ(paster.Entries().size(), 1u);
    const BitmapPaster::NamedDib* copy = paster.FindNumber(5);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "valve");
    // The paster's entry keeps its own copy of the picture, so clearing the slot afterwards does
    // not change it.
    Lib().ClearSlot(4);
    EXPECT_TRUE(copy->dib.SameImage(Mono(8, 8, 1)));
    EXPECT_EQ(paster.FindNumber(6), nullptr);
}

}  // namespace
