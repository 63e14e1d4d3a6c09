// Protocol file names derived from a database, and the command file codes.
#include "qstrans/panel_family.h"

#include <gtest/gtest.h>

namespace {

TEST(PanelFamilyTest, ProtocolFileNamesByPanelTypeAndVersion)
{
    struct Case {
        int comm;
        std::uint16_t protocol;
        int panelType;
        bool atLeast33;
        const char* name;
    };
    const Case cases[] = {
        {1, 7, 9, true, "07.p1e"},    {1, 7, 9, false, "07.pce"},   {2, 7, 9, false, "07.p2e"},
        {1, 7, 14, true, "07.p1e"},   {1, 7, 14, false, "07.pce"},  {2, 7, 14, true, "07.p2e"},
        {1, 7, 25, false, "07.p1e"},  {2, 7, 26, false, "07.p2e"},  {1, 3, 11, true, "03.pcd"},
        {2, 3, 11, true, "03.pcd"},   {1, 3, 15, true, "03.pcg"},   {2, 3, 18, true, "03.pcg"},
        {1, 3, 19, true, "03.pcr"},   {2, 3, 24, true, "03.pcr"},   {1, 3, 10, true, "03.???"},
        {1, 3, 12, true, "03.???"},   {1, 3, 13, true, "03.???"},   {1, 3, 8, true, "03.???"},
        {1, 3, 0, true, "03.???"},    {1, 3, -1, true, "03.???"},   {1, 3, 27, true, "03.???"},
        {1, 141, 9, true, "141.p1e"}, {1, 100, 9, true, "100.p1e"}, {1, 99, 9, true, "99.p1e"},
        {1, 0, 9, true, "00.p1e"},    {1, 255, 9, true, ""},        {2, 255, 9, true, ""},
        {1, 0xFFFF, 9, true, ""},
    };
    // The streamed comm, protocol and type name the failing row.
    for (const Case& c : cases) {
        EXPECT_EQ(ProtocolFileName(c.comm, c.protocol, c.panelType, c.atLeast33), c.name)
            << "comm " << c.comm << " protocol " << c.protocol << " type " << c.panelType;
    }
}

TEST(PanelFamilyTest, CommandFilePrefixes)
{
    // Types inside the range with no command file (0, 3, 6, 12) and types outside it (-1, 27,
    // 1000) all give an empty prefix.
    for (int type : {0, 3, 6, 12, -1, 27, 1000})
        EXPECT_EQ(CommandFilePrefix(type), "") << type;
    // Every known type has either no prefix or a prefix of exactly three characters.
    for (int type = 0; type < kPanelTypeCount; ++type) {
        const std::string prefix = CommandFilePrefix(type);
        EXPECT_TRUE(prefix.empty() || prefix.size() == 3) << type;
    }
    EXPECT_EQ(CommandFilePrefix(9), "QSE");
    EXPECT_EQ(CommandFilePrefix(14), "QSE");
    EXPECT_EQ(CommandFilePrefix(15), "QSG");
    EXPECT_EQ(CommandFilePrefix(19), "QSL");
    // Types 18 and 19 must not share a prefix, even though the exact text for 18 is not fixed
    // here.
    EXPECT_NE(CommandFilePrefix(18), CommandFilePrefix(19));
}

// The serial line's tables, written out from the panel models.
TEST(PanelFamilyTest, ModelsProtocolExtensionsAndLineDifferences)
{
    // Types outside the known range (-1, 27) give "Unknown" the same as type 0.
    const std::pair<int, const char*> models[] = {
        {0, "Unknown"}, {6, "Old F"}, {9, "QSRTB"}, {12, "Custom Keypad"}, {13, "QSUXYA Expanded"},
        {18, "QSKB"},   {24, "QSPB"}, {26, "QSSWAQRev2"}, {27, "Unknown"}, {-1, "Unknown"},
    };
    for (const auto& [type, name] : models)
        EXPECT_STREQ(PanelModelName(type), name) << type;

    struct Extensions {
        int type;
        const char* first;
        const char* second;
        const char* comm2;
    };
    // Each row gives the two channel 1 extensions and the channel 2 extension. An empty comm2
    // means the type has no channel 2 protocol file. Types 12 and 40 have no extensions at all.
    const Extensions extensions[] = {
        {0, "", "", ""},          {2, "PCK", "PCK", ""},    {10, "EXE", "EXE", "EXE"}, {7, "P1H", "PCH", "P2H"},
        {14, "P1E", "PCE", "P2E"}, {11, "PCD", "PCD", ""},  {16, "PCG", "PCG", ""},    {21, "PCR", "PCR", ""},
        {25, "P1E", "P1E", "P2E"}, {12, "", "", ""},        {40, "", "", ""},
    };
    for (const Extensions& e : extensions) {
        const CProtocolExtensions got = ProtocolExtensions(e.type);
        EXPECT_STREQ(got.comm1First, e.first) << e.type;
        EXPECT_STREQ(got.comm1Second, e.second) << e.type;
        EXPECT_STREQ(got.comm2, e.comm2) << e.type;
    }

    // One character per panel type, indexed by the type number. A '1' means the test expects the
    // flag to be true for that type. Each string must hold at least kPanelTypeCount characters, or
    // the indexing below reads past its end.
    const std::string large = "000001101010111111100000001";
    const std::string small = "000000000000000111100000000";
    const std::string answered = "000000000000000000011111100";
    for (int type = 0; type < kPanelTypeCount; ++type) {
        EXPECT_EQ(HasLargeUpload(type), large[static_cast<std::size_t>(type)] == '1') << type;
        EXPECT_EQ(HasSmallFrames(type), small[static_cast<std::size_t>(type)] == '1') << type;
        EXPECT_EQ(AnswersEndFrame(type), answered[static_cast<std::size_t>(type)] == '1') << type;
    }
    // Out-of-range types give false for all three line flags.
    for (int type : {-1, 27, 255})
        EXPECT_FALSE(HasLargeUpload(type) || HasSmallFrames(type) || AnswersEndFrame(type)) << type;
}

// Which file dialog filter shows a panel's protocol files, and which panels
// take which databases, written out from the panel models.
TEST(PanelFamilyTest, ProtocolFiltersAndTheDatabasesAPanelTakes)
{
    // As above, one character per type: in filters the digit itself is the expected filter index,
    // so '4' expects index 4, and in needsType a '1' expects the database to need the panel type.
    const std::string filters = "333333333132331333344444411";
    const std::string needsType = "000000000000000111111111111";
    for (int type = 0; type < kPanelTypeCount; ++type) {
        EXPECT_EQ(ProtocolFilterIndex(type), filters[static_cast<std::size_t>(type)] - '0') << type;
        EXPECT_EQ(DatabaseNeedsPanelType(type), needsType[static_cast<std::size_t>(type)] == '1') << type;
        // Every type takes its own databases except 6, which takes 8. Only 25 and 26 run another
        // type's databases (9 and 14); all others give 0.
        EXPECT_EQ(TypeTakenFor(type), type == 6 ? 8 : type) << type;
        EXPECT_EQ(RunsDatabasesOf(type), type == 25 ? 9 : type == 26 ? 14 : 0) << type;
    }
    // Out-of-range types fall back to filter 3 and take their own type, and no database needs
    // them.
    for (int type : {-1, 27, 255}) {
        EXPECT_EQ(ProtocolFilterIndex(type), 3) << type;
        EXPECT_FALSE(DatabaseNeedsPanelType(type)) << type;
        EXPECT_EQ(TypeTakenFor(type), type);
        EXPECT_EQ(RunsDatabasesOf(type), 0) << type;
    }
}

}  // namespace
