// Message table lines: a table is the block of its rows and is stored whole
// or not at all, its texts in the pool before it.

#include "plintvlr/tables/message_import.h"

#include "import_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

class MessageImportTest : public ImportFixture {
protected:
    // Loads a fresh registry on each call, so it sees the names that the preceding import stored.
    // It then reads the table under the number that the registry gives for the name. A failed read
    // marks the test failed with the name, and the table is returned as it was constructed.
    menv Table(const std::string& name, pile& pool)
    {
        Menv_registry registry;
        registry.Load();
        menv table(&pool, 0);
        EXPECT_TRUE(table.Read(static_cast<std::int32_t>(registry.Find(name)))) << name;
        return table;
    }
    // Resolves a row's stored text number through the pool. This is how the tests check that line
    // breaks and shared texts arrived as expected.
    static std::string Text(pile& pool, const menv& table, int row)
    {
        std::string text;
        pool.GetName(static_cast<std::uint32_t>(table.GetEntryTextNumber(row)), text);
        return text;
    }
};

// Decimals scale fixed values and cut off further digits, as the Fixed rows show. With 2 places,
// "-.05" gives -5, "1.5" gives 150 and "1.239" gives 123. A float keeps its value as given.
TEST_F(MessageImportTest, ValuesByTypeAndDecimals)
{
    MakeTarget("VALUES");
    const std::vector<std::string> lines = Import(
        "\\Message\r\n"
        "Fixed\t2\tSigned Word\t-.05\tLow\r\n"
        "FIXED\t2\tSigned Word\t1.5\tHigh<cr>alarm\r\n"  // the same table, letter case aside
        "Fixed\t2\tSigned Word\t1.239\tLow\r\n"
        "Float\t2\tFloating Point\t12.5\tHalf\r\n"
        "Float\t2\tFloating Point\t0.1234567\tOdd\r\n"
        "Bits\t0\tDigital\t03\tThree\r\n"
        "Texts\t0\tText\t255\tMax\r\n"
        "Empty\t0\tUnsigned Word\t\t\t0\t0\r\n");
    // Five, not six: the "FIXED" row joins Fixed, and Empty still counts as a table though it gets
    // no row.
    EXPECT_TRUE(HasLine(lines, "5 message tables imported.")) << Joined(lines);
    pile pool;
    pool.Load();
    const menv fixed = Table("Fixed", pool);
    ASSERT_EQ(fixed.GetEntryCount(), 3);
    EXPECT_EQ(fixed.GetEntryValue(0), -5);
    EXPECT_EQ(fixed.GetEntryValue(1), 150);
    EXPECT_EQ(fixed.GetEntryValue(2), 123) << "further digits dropped";
    // The "<cr>" in the report line becomes CR LF in the pooled text.
    EXPECT_EQ(Text(pool, fixed, 1), "High\r\nalarm");
    EXPECT_EQ(fixed.GetEntryTextNumber(0), fixed.GetEntryTextNumber(2)) << "one pool entry for a shared text";
    EXPECT_EQ(fixed.GetEntryFlag(0), 0);
    const menv floats = Table("Float", pool);
    EXPECT_EQ(floats.GetDataType(), kMsgTypeFloat);
    ASSERT_EQ(floats.GetEntryCount(), 2);
    EXPECT_EQ(static_cast<float>(floats.GetEntryValue(0)), 12.5f) << "a float takes no decimals";
    // The comparison is bitwise, so the float must be exactly the single-precision value of
    // 0.1234567 and not a nearby one.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(floats.GetEntryValue(1))),
              std::bit_cast<std::uint32_t>(0.1234567f));
    const menv bits = Table("Bits", pool);
    EXPECT_EQ(bits.GetDataType(), kMsgTypeDigital);
    EXPECT_EQ(bits.GetEntryValue(0), 3);
    EXPECT_EQ(Table("Texts", pool).GetDataType(), kMsgTypeDigital) << "Text is code 127";
    EXPECT_EQ(Table("Empty", pool).GetEntryCount(), 0) << "an empty Value adds no row";
}

// A table that fails anywhere is skipped whole: no registry name, no text.
TEST_F(MessageImportTest, RefusedTablesLeaveNoTrace)
{
    struct Case {
        std::string rows;
        std::string expected;
    };
    const Case cases[] = {
        {"T\t2000000000\tUnsigned Word\t1\tnew text\r\n",
         "Line 2: Message table T skipped: Decimal Places \"2000000000\" is not 0 to 5."},
        {"T\t0\tUnsigned Word\t1\tnew text\r\nT\t0\tUnsigned Word\t65536\tother\r\n",
         "Line 3: Message table T skipped: Value \"65536\" is not 0 to 65535."},
        {"T\t1\tSigned Word\t1\tnew text\r\nt\r\n", "Line 3: Message table T skipped: too few fields."},
        {"T\t0\tFloating Point\tnan\tnew text\r\n", "Line 2: Message table T skipped: Value \"nan\" is no number."},
        {"T\t0\tUnsigned Word\t1\tnew text\r\nT\t" + std::string(5000, '0') + "\r\n",
         "Line 3: Message table T skipped: the line is longer than 4096 bytes."},
        {std::string(33, 'L') + "\t0\tUnsigned Word\t1\tnew text\r\n",
         "Line 2: Message table LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL skipped: the name is longer than 32 characters."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A fresh target per case keeps one case's stored state out of the next.
        MakeTarget("M" + std::to_string(++n));
        Menv_registry registry;
        registry.Load();
        const std::vector<std::string> lines = Import("\\Message\r\n" + c.rows, kImportAll, {}, &registry);
        EXPECT_TRUE(HasLine(lines, c.expected)) << Joined(lines);
        EXPECT_TRUE(HasLine(lines, "1 message table skipped.")) << Joined(lines);
        // The registry passed to the import is the one checked, so a refused table must not have
        // added its name to it.
        EXPECT_EQ(registry.Count(), 0u);
        EXPECT_TRUE(Records(kTableMessages).empty());
        pile pool;
        pool.Load();
        EXPECT_EQ(pool.Find("new text"), 0u);
    }
}

// The pool holds 2000 texts at most and record 118 65535 bytes: a table
// whose texts do not fit is skipped whole, and no table names a text the
// stored pool lacks.
TEST_F(MessageImportTest, TextsThatDoNotFitThePool)
{
    MakeTarget("POOL");
    {
        // Adds texts 1 to 1997 and stores them before the import runs.
        pile pool;
        for (int i = 1; i < 1998; ++i) {
            std::uint32_t id = 0;
            pool.Add("text " + std::to_string(i), id);
        }
        ASSERT_EQ(pool.Store(), 0);
    }
    const std::vector<std::string> lines = Import("\\Message\r\n"
                                                  "Fits\t0\tUnsigned Word\t1\tnew 1\r\n"
                                                  "Fits\t0\tUnsigned Word\t2\ttext 5\r\n"
                                                  "Full\t0\tUnsigned Word\t1\tnew 2\r\n"
                                                  "Full\t0\tUnsigned Word\t2\tnew 3\r\n");
    EXPECT_TRUE(HasLine(lines, "Line 4: Message table Full skipped: Number of message strings exceeded Quellstor "
                               "capacity.")) << Joined(lines);
    pile pool;
    pool.Load();
    EXPECT_EQ(pool.Count(), 1998u);
    EXPECT_NE(pool.Find("new 1"), 0u);
    EXPECT_EQ(pool.Find("new 2"), 0u);
    EXPECT_EQ(Records(kTableMessages).size(), 1u);

    // Each of the 400 Long rows carries a text of more than 200 bytes, which together exceed the
    // 65535-byte record. Long is therefore refused whole while Short, read first, is kept.
    MakeTarget("BYTES");
    const std::string longText(200, 'x');
    std::string rows;
    for (int i = 0; i < 400; ++i)
        rows += "Long\t0\tUnsigned Word\t" + std::to_string(i) + "\t" + longText + std::to_string(i) + "\r\n";
    const std::vector<std::string> big = Import("\\Message\r\nShort\t0\tUnsigned Word\t1\tkept\r\n" + rows);
    EXPECT_TRUE(HasLine(big, "Line 3: Message table Long skipped: Number of message strings exceeded Quellstor "
                             "capacity.")) << Joined(big);
    // The stored text pool record holds only what Short added, with nothing of Long's texts.
    EXPECT_EQ(TextPool().size(), 2u + 5u);
}

// No to an existing table skips all its rows and leaves it as it was; the
// registry given is updated in place.
TEST_F(MessageImportTest, AnswersForAnExistingTable)
{
    MakeTarget("EXISTING");
    Menv_registry registry;
    registry.Load();
    // The first import registers T with number 1 in the passed registry, because that registry is
    // updated in place.
    Import("\\Message\r\nT\t0\tUnsigned Word\t1\tone\r\nT\t0\tUnsigned Word\t2\ttwo\r\n", kImportAll, {}, &registry);
    EXPECT_EQ(registry.Find("T"), 1u) << "the registry given learns the name";
    const TableRecords before = Records(kTableMessages);
    const std::string changed = "\\Message\r\nT\t0\tUnsigned Word\t5\tfive\r\nT\t0\tUnsigned Word\t6\tsix\r\n"
                                "U\t0\tUnsigned Word\t7\tseven\r\n";
    // One answer is enough here, because only T exists yet. Its No skips both T rows, while U,
    // which is new, is still imported.
    const std::vector<std::string> no = Import(changed, kImportAll, {kAnswerNo}, &registry);
    const std::vector<std::string> expected = {"Importing message tables ...",
                                               "Message table T exists. Do you want to overwrite it?",
                                               "Message table T skipped.", "1 message table skipped.",
                                               "1 message table imported."};
    EXPECT_EQ(no, expected);
    EXPECT_EQ(Records(kTableMessages).at(1), before.at(1));
    pile pool;
    pool.Load();
    EXPECT_EQ(pool.Find("five"), 0u);

    // Two Yes answers are needed, because U now exists as well after the previous import. The
    // registry ends with exactly T and U.
    Import(changed, kImportAll, {kAnswerYes, kAnswerYes}, &registry);
    pile after;
    after.Load();
    const menv table = Table("T", after);
    ASSERT_EQ(table.GetEntryCount(), 2);
    EXPECT_EQ(table.GetEntryValue(0), 5);
    EXPECT_EQ(registry.Count(), 2u);
}

}  // namespace
