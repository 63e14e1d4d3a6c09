// The change of the channels' protocols over real projects on disk: what is
// listed and asked, what moves, what the channel records hold afterwards,
// and that a change given up leaves every table file as it was.

#include "plintvlr/comms/channel_change.h"

#include "channel_project.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/plc_address_tables.h"
#include "plintvlr/db/prot_lib.h"
#include "plintvlr/db/tag_reference.h"
#include "platform/base/files.h"
#include "plintvlr/db/tests/heard_answers.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "platform/base/prompt.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace channel_project;

// The windows' side, scripted: the answer to the dangling elements dialog,
// and a record of what the change asked and announced.
class FakeHost : public ChannelChangeHost {
public:
    bool AgreeToMove(const std::vector<std::string>& items, int channel) override
    {
        asked.push_back(items);
        askedChannel = channel;
        if (onAsk)
            onAsk();
        return changeAll;
    }
    void Working(bool on) override { working += on ? 1 : -1; }
    void TakePendingPortSettings(PortSettingsRecord& record) override
    {
        for (const auto& [group, codes] : pendingPorts)
            record.SetGroup(group, codes);
    }
    void ReloadPortPage(bool first) override { reloads.push_back(first); }
    void ChannelsChanged() override { ++notices; }

    bool changeAll = true;
    // Runs while the question is on the screen.
    std::function<void()> onAsk;
    std::vector<std::vector<std::string>> asked;
    int askedChannel = 0;
    int working = 0;
    std::vector<bool> reloads;
    int notices = 0;
    // The port pages' settings not stored yet: group (0 COM1), codes.
    std::vector<std::pair<int, SerialCodes>> pendingPorts;
};

class ChannelChangeTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        CopyProtocolFile(program_);
    }

    // A new project, with the program's block list loaded from it as the
    // opening of a project has it.
    adatabase& Open(const std::string& name, int panelType)
    {
        adatabase& db = CreateAndOpen(name, panelType);
        GetCbList().Load(db);
        return db;
    }

    // Type 14, channel A protocol 0 on COM1 and channel B protocol 9 on
    // COM2; an analog, a digital and a read-only analog tag, block 7 and the
    // write clock record on channel B; a tag named in the registry whose
    // record is missing.
    adatabase& TwoChannelProject(const std::string& name = "CHAN")
    {
        adatabase& db = Open(name, 14);
        SetProjectProtocol(db, 0);
        PutSystem(db, 122, TwoChannelTable());
        flow = AddAnalogTag(db, "FLOW", 2);
        pump = AddDigitalTag(db, "PUMP", 2);
        system = AddAnalogTag(db, "SYSTEM", 2, true);
        level = AddAnalogTag(db, "LEVEL", 1);
        db.GetAnalogRegistry()->Add("GHOST", ghost);
        AddBlock(db, 7, 0x61);
        PutClock(db, 105, 0x65);
        return db;
    }

    std::uint32_t flow = 0, pump = 0, system = 0, level = 0, ghost = 0;
    FakeHost host;
};

TEST_F(ChannelChangeTest, RemovingChannelBListsItsElementsAndChangeAllMovesThemToA)
{
    adatabase& db = TwoChannelProject();
    ScriptedPrompts prompts;

    EXPECT_TRUE(ChangeChannelProtocols(Choice(0, kPortCom1, kNoProtocol, kPortNone), host));

    // Protocols 9 and 0 read addresses differently, so the moved ones are
    // taken off: the question names them, the read-only tag's too, and
    // nothing is said after.
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], (std::vector<std::string>{
                                 "Analog Tag: FLOW (loses 01-01280)", "Analog Tag: SYSTEM (loses 01-01280)",
                                 "Digital Tag: PUMP (loses 01-01280)", "CommsBlk: 7 (loses 01-04096)",
                                 "ClockComms (loses 01-00000)"}));
    EXPECT_EQ(host.askedChannel, 2);
    for (std::uint32_t number : {flow, system, level}) {
        const atag tag = ReadTag<atag>(number);
        EXPECT_EQ(tag.GetAddressChannel(0), 1) << tag.GetName();
        EXPECT_EQ(tag.GetFlags() & kTagFlagChannels, 0) << tag.GetName();
    }
    EXPECT_TRUE(ReadTag<atag>(system).IsSystemTag());
    const dtag digital = ReadTag<dtag>(pump);
    EXPECT_EQ(digital.GetAddressChannel(0), 1);
    EXPECT_EQ(digital.GetFlags() & kTagFlagChannels, 0);
    EXPECT_EQ(Record(db, 1, ghost), Bytes{}) << "a missing tag record stays missing";
    EXPECT_EQ(Record(db, 3, 7)[8], 0x21);
    EXPECT_EQ(GetCbList().Find(7)->GetTypeByte(), 0x21);
    EXPECT_EQ(Record(db, 8, 105)[3], 0x25);
    EXPECT_EQ(Record(db, 8, 105).size(), 45u);
    EXPECT_EQ(Record(db, 8, 122), Bytes{});
    const Bytes info = Record(db, 8, 102);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[38])), "00: Simulation(default init)");
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 08 01 01 03 | 08 01 01 03 | 00 00"));
    // Channel A keeps its protocol, so no settings are offered.
    EXPECT_TRUE(prompts.Shown().empty());
    EXPECT_EQ(ReadTag<atag>(flow).Address(0).GetLength(), 0);
    EXPECT_EQ(Record(db, 3, 7).size(), 14u);
    EXPECT_EQ(host.notices, 1);
    EXPECT_EQ(host.working, 0) << "every wait cursor is taken down again";
}

// A panel without a second port can hold a channel B from before; taking
// it away lists its elements and moves them to channel A, as on a panel
// with two ports.
TEST_F(ChannelChangeTest, AChannelBOfAPanelWithoutASecondPortGoesWithItsElementsMovedToA)
{
    adatabase& db = Open("ONEPORT", 11);
    SetProjectProtocol(db, 0);
    PutSystem(db, 122, TwoChannelTable());
    const std::uint32_t tank = AddAnalogTag(db, "TANK", 2);
    ScriptedPrompts prompts;

    EXPECT_TRUE(ChangeChannelProtocols(Choice(0, kPortCom1, kNoProtocol, kPortNone), host));

    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], std::vector<std::string>{"Analog Tag: TANK (loses 01-01280)"});
    EXPECT_EQ(host.askedChannel, 2);
    const atag tag = ReadTag<atag>(tank);
    EXPECT_EQ(tag.GetAddressChannel(0), 1);
    EXPECT_EQ(tag.GetFlags() & kTagFlagChannels, 0);
    EXPECT_EQ(Record(db, 8, 122), Bytes{});
    int port = 0;
    EXPECT_EQ(db.GetPortProtocol(1, port), 0);
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(ChannelChangeTest, ChangesGivenUpLeaveEveryTableFileAsItWas)
{
    // Each case starts from a project of its own and gives up: Cancel in the
    // dangling elements dialog, an element on a channel that gets another
    // protocol, on a text panel whose page-change block is on channel A, and
    // two ports that cannot be told apart.
    struct Case {
        const char* what;
        int panelType;
        ChannelChoice choice;
        const char* caption;
        int asked;
    };
    const Case cases[] = {
        {"cancel", 14, Choice(0, kPortCom1, kNoProtocol, kPortNone), nullptr, 1},
        {"block on A, A replaced", 14, Choice(9, kPortCom1, 9, kPortCom2), "Operation Error", 0},
        {"text panel, A replaced", 16, Choice(9, kPortCom1, kNoProtocol, kPortNone), "Operation Error", 0},
        {"text panel, A removed", 16, Choice(kNoProtocol, kPortNone, kNoProtocol, kPortNone), "Operation Error", 0},
        {"same port", 14, Choice(0, kPortCom1, 9, kPortCom1), "Application Message", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        adatabase& db = Open("GIVE" + std::to_string(++n), c.panelType);
        SetProjectProtocol(db, 0);
        if (c.panelType == 14) {
            PutSystem(db, 122, TwoChannelTable());
            AddAnalogTag(db, "FLOW", 2);
            AddAnalogTag(db, "SYSTEM", 2, true);
            AddBlock(db, 3, 0x21);
            PutClock(db, 105, 0x65);
        } else {
            AddBlock(db, 1, 0x21);
        }
        const auto before = TableFiles(db.GetProjectFolder());
        FakeHost host;
        host.changeAll = false;
        ScriptedPrompts prompts;

        EXPECT_FALSE(ChangeChannelProtocols(c.choice, host));

        EXPECT_EQ(TableFiles(db.GetProjectFolder()), before);
        EXPECT_EQ(static_cast<int>(host.asked.size()), c.asked);
        EXPECT_EQ(host.notices, 0);
        ASSERT_EQ(prompts.Shown().size(), c.caption ? 1u : 0u);
        if (c.caption) {
            EXPECT_EQ(prompts.Shown()[0].caption, c.caption);
        }
        db.SetModified(false);
    }
}

TEST_F(ChannelChangeTest, GivingUpShowsWhy)
{
    adatabase& db = Open("WHY", 14);
    SetProjectProtocol(db, 0);
    PutSystem(db, 122, TwoChannelTable());
    AddBlock(db, 3, 0x21);
    ScriptedPrompts prompts;
    EXPECT_FALSE(ChangeChannelProtocols(Choice(9, kPortCom1, 9, kPortCom2), host));
    EXPECT_FALSE(ChangeChannelProtocols(Choice(0, kPortCom2, 9, kPortCom2), host));
    ASSERT_EQ(prompts.Shown().size(), 2u);
    EXPECT_EQ(prompts.Shown()[0].text,
              "There are configured elements that must be removed before this action can be completed.\n\n"
              "CommsBlk: 3");
    EXPECT_EQ(prompts.Shown()[0].Icon(), static_cast<UINT>(MB_ICONSTOP));
    EXPECT_EQ(prompts.Shown()[1].text, "Channel A and Channel B cannot use the same port.");
}

// The refusal names what must be removed, in the order the move to the other
// channel lists it; a list too long for the screen ends with how many more.
TEST_F(ChannelChangeTest, TheRefusalNamesTheElementsToRemove)
{
    const std::string refused =
        "There are configured elements that must be removed before this action can be completed.\n";
    struct Case {
        const char* what;
        int tags;
        std::string listed;
    };
    std::string twenty;
    for (int i = 1; i <= 20; ++i)
        twenty += "\nAnalog Tag: T" + std::to_string(100 + i);
    const Case cases[] = {
        {"tags, a block and the clock", 1, "\nAnalog Tag: T101\nDigital Tag: DOOR\nCommsBlk: 4\nClockComms"},
        {"more than a box can show", 30, twenty + "\n... and 13 more."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Channel A 68 changed to 3, channel B none: everything on A stays
        // without a protocol that reads its addresses.
        adatabase& db = Open("NAMED" + std::to_string(++n), 14);
        SetProjectProtocol(db, 68);
        for (int i = 1; i <= c.tags; ++i)
            AddAnalogTag(db, "T" + std::to_string(100 + i), 1);
        AddAnalogTag(db, "SYSTEM", 1, true);
        AddDigitalTag(db, "DOOR", 1);
        AddBlock(db, 4, 0x21);
        PutClock(db, 104, 0x21);
        const auto before = TableFiles(db.GetProjectFolder());
        ScriptedPrompts prompts;

        EXPECT_FALSE(ChangeChannelProtocols(Choice(3, kPortCom1, kNoProtocol, kPortNone), host));

        ASSERT_EQ(prompts.Shown().size(), 1u);
        EXPECT_EQ(prompts.Shown()[0].caption, "Operation Error");
        EXPECT_EQ(prompts.Shown()[0].text, refused + c.listed);
        EXPECT_EQ(TableFiles(db.GetProjectFolder()), before);
        db.SetModified(false);
    }
}

// Elements moved to a channel whose protocol reads addresses in another
// form lose those addresses, and the question names them with the addresses
// they have, before anything is written; where both protocols read addresses
// alike, the question says each keeps its address, and the bytes stay.
TEST_F(ChannelChangeTest, TheQuestionNamesWhatKeepsItsAddressAndWhatLosesItBeforeAnythingIsWritten)
{
    // Protocol 12 reads addresses as protocol 02 does.
    std::string file;
    ASSERT_TRUE(ReadWholeFile(program_ + "/QS_PLC.TEX", file));
    file += "PCL ->12: Morvik HexLink Plus<- [CASE]\nCOMM=19200,8,1,N\n[LABELS]Station,Word\n"
            "0x34, 0x42,0x01,':, 0x39, 0\n";
    ASSERT_TRUE(WriteWholeFile(program_ + "/QS_PLC.TEX", file));
    // The browsers read addresses through the start-up tables.
    ASSERT_EQ(LoadPlcAddressTables(program_ + "/QS_PLC.TEX"), kPlcTablesLoaded);
    const Bytes level = HexVector("01 B0 01");
    struct Case {
        int protocolA;
        bool kept;
    };
    for (const Case c : {Case{68, false}, Case{12, true}, Case{2, true}}) {
        SCOPED_TRACE(c.protocolA);
        adatabase& db = Open("FORM" + std::to_string(c.protocolA), 14);
        SetProjectProtocol(db, c.protocolA);
        char row[16];
        std::snprintf(row, sizeof row, "%02X 00 | 00", c.protocolA);
        PutSystem(db, 122, HexVector("7A 00 " + ChannelRowHex(row, "A") + ChannelRowHex("02 00 | 01", "B")));
        // LEVEL on B at station 1, word 1B0; DOOR with both inputs on B.
        atag analog;
        analog.SetName("LEVEL");
        analog.SetAddress(0, level.data(), level.size(), kAddressPlc);
        analog.SetAddressChannel(0, 2);
        analog.SetFlag(kTagFlagChannels);
        std::uint32_t levelId = 0;
        ASSERT_TRUE(db.GetAnalogRegistry()->Add("LEVEL", levelId));
        ASSERT_TRUE(analog.Write(levelId));
        const std::uint32_t flowId = AddAnalogTag(db, "FLOW", 1);
        const Bytes flow = Record(db, 1, flowId);
        cbClass block(6);
        block.SetProtocol(2);
        block.SetTypeByte(0x61);
        block.SetRemoteAddress(HexVector("02 10 00"));
        ASSERT_EQ(block.Write(db), 0);
        GetCbList().Load(db);
        Bytes clock(45, 0);
        clock[0] = 105;
        clock[2] = 2;
        clock[3] = 0x65;
        clock[9] = 0x03;
        clock[10] = 0x20;
        PutSystem(db, 105, clock);
        ScriptedPrompts prompts;
        const auto before = TableFiles(db.GetProjectFolder());
        FakeHost sheet;
        sheet.onAsk = [&] { EXPECT_EQ(TableFiles(db.GetProjectFolder()), before) << "nothing written before the answer"; };

        EXPECT_TRUE(ChangeChannelProtocols(Choice(c.protocolA, kPortCom1, kNoProtocol, kPortNone), sheet));

        ASSERT_EQ(sheet.asked.size(), 1u);
        EXPECT_EQ(sheet.asked[0], c.kept ? (std::vector<std::string>{"Analog Tag: LEVEL (keeps its address)",
                                                                    "CommsBlk: 6 (keeps its address)",
                                                                    "ClockComms (keeps its address)"})
                                        : (std::vector<std::string>{"Analog Tag: LEVEL (loses 01:01B0)",
                                                                    "CommsBlk: 6 (loses 02:0010)",
                                                                    "ClockComms (loses 03:0020)"}));
        EXPECT_TRUE(prompts.Shown().empty()) << "nothing said after the change";

        const atag moved = ReadTag<atag>(levelId);
        EXPECT_EQ(moved.GetAddressChannel(0), 1);
        EXPECT_EQ(moved.Address(0).GetKind(), kAddressPlc);
        const Bytes address(moved.Address(0).GetData(), moved.Address(0).GetData() + moved.Address(0).GetLength());
        EXPECT_EQ(address, c.kept ? level : Bytes{});
        EXPECT_EQ(FormatTagAddressFor(moved, 0, 'R', c.protocolA), c.kept ? "01:01B0" : "") << "shown as none";
        EXPECT_EQ(Record(db, 1, flowId), flow) << "a tag already on channel A is not touched";
        const Bytes stored = Record(db, 3, 6);
        ASSERT_GE(stored.size(), 14u);
        EXPECT_EQ(stored[2], c.protocolA);
        EXPECT_EQ(stored[8], 0x21);
        EXPECT_EQ(Bytes(stored.begin() + 14, stored.end()), c.kept ? HexVector("02 10 00") : Bytes{});
        EXPECT_EQ(GetCbList().Find(6)->GetAddressLength(), c.kept ? 3 : 0) << "the listed block follows its record";
        EXPECT_EQ(GetCbList().Find(6)->GetColumnText(1), c.kept ? "02:0010" : "");
        const Bytes clockNow = Record(db, 8, 105);
        EXPECT_EQ(clockNow[2], c.protocolA);
        EXPECT_EQ(clockNow[3], 0x25);
        EXPECT_EQ(clockNow[9], c.kept ? 0x03 : 0x00);
        EXPECT_EQ(clockNow[10], c.kept ? 0x20 : 0x00);
        db.SetModified(false);
    }
}

// A recipe tag: its input a protocol address without bytes, its output
// internal register 7.
template <class Tag>
std::uint32_t AddRecipeTag(tagregistry& registry, const std::string& name)
{
    std::uint32_t id = 0;
    EXPECT_TRUE(registry.Add(name, id));
    Tag tag;
    tag.SetName(name);
    tag.SetRecipeTag(true);
    tag.SetAddress(0, nullptr, 0, kAddressPlc);
    const std::uint8_t seven[] = {7, 0, 0, 0};
    tag.SetAddress(kOutputAddress, seven, sizeof seven, kAddressRegister);
    tag.SetFlag(kTagFlagOutput);
    EXPECT_TRUE(tag.Write(id));
    return id;
}

// An element reads from a channel only through address bytes. Recipe tags,
// blocks and clocks stored without an address, and the elements whose
// addresses an earlier change took off are on no channel: a change of that
// channel's protocol neither refuses them nor asks about them.
TEST_F(ChannelChangeTest, ElementsWithoutAddressBytesNeverBlockAChange)
{
    struct Case {
        const char* what;
        std::function<void(adatabase&)> add;
        int table;
        std::uint32_t key;
    };
    const Case cases[] = {
        {"analog recipe tag", [](adatabase& db) { AddRecipeTag<atag>(*db.GetAnalogRegistry(), "RONLY"); }, 1, 1},
        {"digital recipe tag", [](adatabase& db) { AddRecipeTag<dtag>(*db.GetDigitalRegistry(), "R_BIT"); }, 2, 1},
        {"block without address",
         [](adatabase& db) {
             cbClass block(5);
             block.SetProtocol(68);
             block.SetTypeByte(0x21);
             ASSERT_EQ(block.Write(db), 0);
             GetCbList().Load(db);
         },
         3, 5},
        {"clock without address",
         [](adatabase& db) {
             Bytes clock(45, 0);
             clock[0] = 104;
             clock[2] = 68;
             clock[3] = 0x21;
             clock[5] = 3;
             PutSystem(db, 104, clock);
         },
         8, 104},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One channel, protocol 68, as a new project has it; 68 becomes 02.
        adatabase& db = Open("BARE" + std::to_string(++n), 14);
        SetProjectProtocol(db, 68);
        c.add(db);
        const Bytes element = Record(db, c.table, c.key);
        ASSERT_FALSE(element.empty());
        FakeHost sheet;
        ScriptedPrompts prompts;

        EXPECT_TRUE(ChangeChannelProtocols(Choice(2, kPortCom1, kNoProtocol, kPortNone), sheet));

        EXPECT_TRUE(prompts.Shown().empty()) << (prompts.Shown().empty() ? "" : prompts.Shown()[0].text);
        EXPECT_TRUE(sheet.asked.empty());
        EXPECT_EQ(db.GetProtocol(), 2);
        EXPECT_EQ(Record(db, c.table, c.key), element);
        db.SetModified(false);
    }
}

// Channel B taken away with "Change All" leaves its elements on channel A
// without the addresses protocol 0 cannot read; changing channel A's
// protocol afterwards is neither refused nor asked about because of them.
TEST_F(ChannelChangeTest, AChangeAfterAChangeIsNotBlockedByTheAddressesItTookOff)
{
    adatabase& db = Open("TWICE", 14);
    SetProjectProtocol(db, 0);
    PutSystem(db, 122, TwoChannelTable());
    const std::uint32_t temp = AddAnalogTag(db, "TEMP_1", 2);
    const std::uint32_t stop = AddDigitalTag(db, "STOP", 2);
    const std::uint32_t recipe = AddRecipeTag<atag>(*db.GetAnalogRegistry(), "R_WORD");
    AddBlock(db, 2, 0x61);
    PutClock(db, 105, 0x65);
    ScriptedPrompts prompts;
    ASSERT_TRUE(ChangeChannelProtocols(Choice(0, kPortCom1, kNoProtocol, kPortNone), host));
    ASSERT_EQ(host.asked.size(), 1u);
    ASSERT_EQ(ReadTag<atag>(temp).Address(0).GetLength(), 0);
    const Bytes tempRecord = Record(db, 1, temp);
    const Bytes stopRecord = Record(db, 2, stop);
    const Bytes recipeRecord = Record(db, 1, recipe);
    const Bytes block = Record(db, 3, 2);
    const Bytes clock = Record(db, 8, 105);

    FakeHost second;
    EXPECT_TRUE(ChangeChannelProtocols(Choice(2, kPortCom1, kNoProtocol, kPortNone), second));

    EXPECT_TRUE(prompts.Shown().empty()) << (prompts.Shown().empty() ? "" : prompts.Shown()[0].text);
    EXPECT_TRUE(second.asked.empty());
    int port = 0;
    EXPECT_EQ(db.GetPortProtocol(1, port), 2);
    EXPECT_EQ(Record(db, 1, temp), tempRecord);
    EXPECT_EQ(Record(db, 2, stop), stopRecord);
    EXPECT_EQ(Record(db, 1, recipe), recipeRecord);
    EXPECT_EQ(Record(db, 3, 2), block);
    EXPECT_EQ(Record(db, 8, 105), clock);
}

TEST_F(ChannelChangeTest, ExchangeWithAnEmptyChannelMovesAToBAndKeepsAChannelPerAddress)
{
    adatabase& db = Open("SWAP", 14);
    SetProjectProtocol(db, 0);
    const std::uint32_t tank = AddAnalogTag(db, "TANK", 1);
    const std::uint32_t door = AddDigitalTag(db, "DOOR", 1);
    AddBlock(db, 4, 0x21);
    PutClock(db, 104, 'A');
    ScriptedPrompts prompts;
    prompts.Answer(IDNO);

    EXPECT_TRUE(ChangeChannelProtocols(Choice(kNoProtocol, kPortNone, 0, kPortNone), host));

    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], (std::vector<std::string>{"Analog Tag: TANK (keeps its address)",
                                                        "Digital Tag: DOOR (keeps its address)",
                                                        "CommsBlk: 4 (keeps its address)",
                                                        "ClockComms (keeps its address)"}));
    EXPECT_EQ(host.askedChannel, 1);
    const atag analog = ReadTag<atag>(tank);
    EXPECT_EQ(analog.GetAddressChannel(0), 2);
    EXPECT_EQ(analog.GetFlags() & kTagFlagChannels, kTagFlagChannels);
    const dtag digital = ReadTag<dtag>(door);
    EXPECT_EQ(digital.GetAddressChannel(0), 2);
    EXPECT_EQ(digital.GetFlags() & kTagFlagChannels, kTagFlagChannels);
    EXPECT_EQ(Record(db, 3, 4)[8], 0x61);
    EXPECT_EQ(Record(db, 8, 104)[3], 0x61);
    EXPECT_EQ(Record(db, 8, 122), HexVector("7A 00 " + ChannelRowHex("FF FF | FF", "None") +
                                            ChannelRowHex("00 00 | 00", "00: Simulation(default init)")));
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 08 01 01 03 | 08 01 01 03 | FF FF"));
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].caption, "Modify COM1 Settings");
    EXPECT_EQ(host.notices, 1);
}

TEST_F(ChannelChangeTest, AReadOnlyTagNeverBlocksAndKeepsItsChannelFlagWhileBothChannelsRun)
{
    adatabase& db = Open("KEEP", 14);
    SetProjectProtocol(db, 0);
    PutSystem(db, 122, TwoChannelTable());
    const std::uint32_t system = AddAnalogTag(db, "SYSTEM", 1, true);
    const std::uint32_t other = AddAnalogTag(db, "OTHER", 2);
    {
        atag tag = ReadTag<atag>(system);
        tag.SetFlag(kTagFlagChannels);
        ASSERT_TRUE(tag.Write(system));
    }
    ScriptedPrompts prompts;
    prompts.Answer(IDNO).Answer(IDNO);

    EXPECT_TRUE(ChangeChannelProtocols(Choice(1, kPortCom1, 9, kPortCom2), host));

    EXPECT_TRUE(host.asked.empty());
    const atag tag = ReadTag<atag>(system);
    EXPECT_EQ(tag.GetFlags() & kTagFlagChannels, kTagFlagChannels);
    EXPECT_EQ(tag.GetAddressChannel(0), 1);
    EXPECT_EQ(ReadTag<atag>(other).GetAddressChannel(0), 2);
    int port = 0;
    EXPECT_EQ(db.GetPortProtocol(1, port), 1);
}

// A read-only tag of a removed channel moves without a question while it
// keeps its address; one that would lose it is named, as any element is.
TEST_F(ChannelChangeTest, ReadOnlyTagsOfARemovedChannelAreAskedAboutOnlyWhenTheyLoseTheirAddress)
{
    struct Case {
        int protocolB;
        std::vector<std::vector<std::string>> asked;
        std::uint8_t addressLength;
    };
    const Case cases[] = {
        {0, {}, 3},
        {9, {{"Analog Tag: SYSTEM (loses 01-01280)"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocolB);
        adatabase& db = Open("LONE" + std::to_string(c.protocolB), 14);
        SetProjectProtocol(db, 0);
        char row[16];
        std::snprintf(row, sizeof row, "%02X 00 | 01", c.protocolB);
        PutSystem(db, 122, HexVector("7A 00 " + ChannelRowHex("00 00 | 00", "A") + ChannelRowHex(row, "B")));
        const std::uint32_t system = AddAnalogTag(db, "SYSTEM", 2, true);
        ScriptedPrompts prompts;
        FakeHost sheet;
        EXPECT_TRUE(ChangeChannelProtocols(Choice(0, kPortCom1, kNoProtocol, kPortNone), sheet));
        EXPECT_EQ(sheet.asked, c.asked);
        const atag tag = ReadTag<atag>(system);
        EXPECT_EQ(tag.GetAddressChannel(0), 1);
        EXPECT_EQ(tag.Address(0).GetLength(), c.addressLength);
        EXPECT_EQ(sheet.notices, 1);
        db.SetModified(false);
    }
}

TEST_F(ChannelChangeTest, NamesAreTakenByTheProtocolNumberNotTheListPosition)
{
    // Panel type 11 leaves protocol 91 out of its lists; 141 comes after it.
    adatabase& db = Open("NAME", 11);
    ScriptedPrompts prompts;
    prompts.Answer(IDNO);
    EXPECT_TRUE(ChangeChannelProtocols(Choice(141, kPortCom1, kNoProtocol, kPortNone), host));
    const Bytes info = Record(db, 8, 102);
    ASSERT_EQ(info.size(), 71u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[38])), "141: Ostmark LinearLink Plus");
    EXPECT_EQ(info[70], 11);
    EXPECT_EQ(db.GetProtocol(), 141);
}

TEST_F(ChannelChangeTest, AMissingPortRecordIsMadeWithChannelAsProtocol)
{
    adatabase& db = Open("NOPORTS", 14);
    ASSERT_EQ(db.DeleteSystemRecord(100), 0);
    ScriptedPrompts prompts;
    prompts.Answer(IDNO);
    EXPECT_TRUE(ChangeChannelProtocols(Choice(0, kPortCom1, kNoProtocol, kPortNone), host));
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 08 01 01 03 | 08 01 01 03 | 00 00"));
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].caption, "Modify COM1 Settings");
}

TEST_F(ChannelChangeTest, RecommendedSettingsAreOfferedPerPortAndTheirPageReloads)
{
    adatabase& db = Open("OFFER", 14);
    ScriptedPrompts prompts;
    prompts.Answer(IDNO).Answer(IDYES);

    EXPECT_TRUE(ChangeChannelProtocols(Choice(0, kPortCom1, 9, kPortCom2), host));

    ASSERT_EQ(prompts.Shown().size(), 2u);
    EXPECT_EQ(prompts.Shown()[0].caption, "Modify COM1 Settings");
    EXPECT_EQ(prompts.Shown()[0].text,
              "This protocol has recommended communications port\nsettings. Would you like them to be set now?\n\n"
              "Recommended: 9600,8,1,None\n\nYour current settings are: 19200,8,1,None");
    EXPECT_EQ(prompts.Shown()[0].Buttons(), static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(prompts.Shown()[1].caption, "Modify COM2 Settings");
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 08 01 01 03 | 07 01 03 03 | 00 00"));
    EXPECT_EQ(host.reloads, std::vector<bool>{false});

    // Protocols kept are offered nothing, whatever their ports hold.
    ScriptedPrompts again;
    FakeHost quiet;
    EXPECT_TRUE(ChangeChannelProtocols(Choice(0, kPortCom1, 9, kPortCom2), quiet));
    EXPECT_TRUE(quiet.reloads.empty());
    EXPECT_TRUE(again.Shown().empty());

    // Settings equal to the recommended ones ask nothing.
    adatabase& same = Open("SAME", 14);
    PutSystem(same, 100, HexVector("64 00 | 07 01 01 03 | 07 01 03 03 | FF FF"));
    FakeHost equal;
    EXPECT_TRUE(ChangeChannelProtocols(Choice(0, kPortCom1, 9, kPortCom2), equal));
    EXPECT_TRUE(equal.reloads.empty());
    EXPECT_TRUE(again.Shown().empty());
}

// The port settings chosen on the sheet and not stored yet are what the
// offer compares with and quotes, and what record 100 gets unless the
// recommended ones are taken.
TEST_F(ChannelChangeTest, TheOfferQuotesAndKeepsThePortSettingsChosenOnTheSheet)
{
    const SerialCodes chosen{6, 1, 1, 3};  // 4800,8,1,None
    struct Case {
        const char* what;
        int storedProtocol;
        int answer;  // 0: nothing asked
        const char* ports;
        std::vector<bool> reloads;
    };
    const Case cases[] = {
        {"protocol kept", 0, 0, "64 00 | 06 01 01 03 | 08 01 01 03 | 00 00", {}},
        {"new protocol, No", kNoProtocol, IDNO, "64 00 | 06 01 01 03 | 08 01 01 03 | 00 00", {}},
        {"new protocol, Yes", kNoProtocol, IDYES, "64 00 | 07 01 01 03 | 08 01 01 03 | 00 00", {true}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        adatabase& db = Open("CHOSEN" + std::to_string(++n), 14);
        SetProjectProtocol(db, c.storedProtocol);
        FakeHost sheet;
        sheet.pendingPorts = {{0, chosen}};
        ScriptedPrompts prompts;
        if (c.answer)
            prompts.Answer(c.answer);

        EXPECT_TRUE(ChangeChannelProtocols(Choice(0, kPortCom1, kNoProtocol, kPortNone), sheet));

        ASSERT_EQ(prompts.Shown().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(prompts.Shown()[0].text,
                      "This protocol has recommended communications port\nsettings. Would you like them to be set "
                      "now?\n\nRecommended: 9600,8,1,None\n\nYour current settings are: 4800,8,1,None");
        }
        EXPECT_EQ(Record(db, 8, 100), HexVector(c.ports));
        EXPECT_EQ(sheet.reloads, c.reloads);
        db.SetModified(false);
    }
}

TEST_F(ChannelChangeTest, OfferTable)
{
    ProtLib library;
    library.ReadText("PCL ->00: Simulation(default init)<-\nCOMM=9600,8,1,N\n0\n"
                     "PCL ->07: Fast Link<-\nCOMM=57600,8,1,N\n0\n"
                     "PCL ->08: Odd Link<-\nCOMM=4800,7,2,O\n0\n"
                     "PCL ->10: No Settings<-\n0\n");
    struct Case {
        int protocol;
        int port;
        const char* caption;  // null: nothing asked
        const char* com1;     // the groups after a "Yes"
        const char* com2;
    };
    const Case cases[] = {
        {0, kPortCom1, "Modify COM1 Settings", "07 01 01 03", "08 01 01 03"},
        {8, kPortCom2, "Modify COM2 Settings", "08 01 01 03", "06 02 03 02"},
        {7, kPortCom1, nullptr, "08 01 01 03", "08 01 01 03"},
        {10, kPortCom1, nullptr, "08 01 01 03", "08 01 01 03"},
        {0, kPortPc104, nullptr, "08 01 01 03", "08 01 01 03"},
        {0, kPortNone, nullptr, "08 01 01 03", "08 01 01 03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.protocol << " on " << c.port);
        ScriptedPrompts prompts;
        prompts.Answer(IDYES);
        PortSettingsRecord record;
        EXPECT_EQ(OfferRecommendedSettings(&library, c.protocol, c.port, record, nullptr), c.caption != nullptr);
        ASSERT_EQ(prompts.Shown().size(), c.caption ? 1u : 0u);
        if (c.caption) {
            EXPECT_EQ(prompts.Shown()[0].caption, c.caption);
        }
        EXPECT_EQ(Bytes(record.Bytes().begin(), record.Bytes().end()),
                  HexVector(std::string("64 00 ") + c.com1 + c.com2 + "FF FF"));
    }
}

// Every record a move can touch, and the program's copies of them.
struct ProjectState {
    std::map<std::pair<int, std::uint32_t>, Bytes> records;
    std::uint8_t listedBlockType = 0;
    int protocol = 0;

    friend bool operator==(const ProjectState&, const ProjectState&) = default;
};

ProjectState StateOf(adatabase& db, const std::vector<std::uint32_t>& analog, const std::vector<std::uint32_t>& digital)
{
    ProjectState state;
    for (std::uint32_t key : analog)
        state.records[{1, key}] = Record(db, 1, key);
    for (std::uint32_t key : digital)
        state.records[{2, key}] = Record(db, 2, key);
    state.records[{3, 7}] = Record(db, 3, 7);
    for (std::uint32_t key : {100, 102, 105, 122, 123, 124, 126})
        state.records[{8, key}] = Record(db, 8, key);
    state.listedBlockType = GetCbList().Find(7)->GetTypeByte();
    state.protocol = db.GetProtocol();
    return state;
}

// A write that fails anywhere in the commit (the tags, the block, the
// clock, the channel records, the advanced records after them) takes back
// what was written before it: every record, the listed block and the
// project protocol are as they were, and the engineer is told. A full disk
// takes nothing more, the putting back neither: the engineer is told that,
// and the list still follows its table.
TEST_F(ChannelChangeTest, AFailedWriteAnywhereInTheCommitLeavesEveryRecordAndTheBlockListAsTheyWere)
{
    const char* const asItWas = "The protocol settings could not be stored.\nThe project was left as it was.";
    int project = 0;
    for (const bool fullDisk : {false, true}) {
        int partly = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << (fullDisk ? "full disk from write " : "failed write ") << n);
            ASSERT_LT(n, 80);
            adatabase& db = TwoChannelProject("FAIL" + std::to_string(++project));
            PutSystem(db, 124, HexVector("7C 00 50 00 05"));
            db.SetModified(false);
            PendingAdvancedRecord a(123);
            PendingAdvancedRecord b(124);
            a.Load(db);
            b.Load(db);
            a.Replace(HexVector("7B 00 50 00 11"));
            b.MarkForDeletion();
            ChannelChoice choice = Choice(0, kPortCom1, kNoProtocol, kPortNone);
            choice.advanced = {&a, &b};
            const ProjectState before = StateOf(db, {flow, system, level}, {pump});
            FakeHost sheet;
            ScriptedPrompts prompts;

            if (fullDisk)
                FileFaults::FailAllWritesFrom(n);
            else
                FileFaults::FailWrite(n);
            const bool stored = ChangeChannelProtocols(choice, sheet);
            FileFaults::Reset();

            if (stored) {
                EXPECT_GT(n, 8) << "the commit writes the tags, block, clock and its records";
                EXPECT_EQ(GetCbList().Find(7)->GetTypeByte(), 0x21);
                EXPECT_EQ(Record(db, 3, 7)[8], 0x21);
                EXPECT_EQ(Record(db, 8, 122), Bytes{});
                EXPECT_EQ(Record(db, 8, 123), HexVector("7B 00 50 00 11"));
                EXPECT_EQ(Record(db, 8, 124), Bytes{});
                EXPECT_TRUE(prompts.Shown().empty()) << "a whole change says nothing more";
                db.SetModified(false);
                break;
            }
            // One box says the refusal, in the change's words with the write's.
            ASSERT_EQ(prompts.Shown().size(), 1u);
            const std::string& told = prompts.Shown().back().text;
            // The listed block follows its table also when not all was put back.
            EXPECT_EQ(GetCbList().Find(7)->GetTypeByte(), Record(db, 3, 7)[8]);
            if (told.starts_with(asItWas)) {
                EXPECT_EQ(StateOf(db, {flow, system, level}, {pump}), before);
                EXPECT_FALSE(db.IsModified());
                EXPECT_EQ(sheet.notices, 0);
            } else {
                EXPECT_TRUE(fullDisk);
                EXPECT_EQ(told.substr(0, told.find('\n')),
                          "The protocol settings could not be stored, and what was already written could not all "
                          "be put back.");
                EXPECT_EQ(sheet.notices, 1) << "editors take afresh what may have changed";
                ++partly;
            }
            EXPECT_TRUE(sheet.reloads.empty());
            db.SetModified(false);
        }
        EXPECT_EQ(partly > 0, fullDisk);
    }
}

// A change the project refuses (here a folder where the project's mark
// belongs, which the journal cannot name the project without) is said
// once, naming the file that refused it.
TEST_F(ChannelChangeTest, ARefusedChangeIsSaidOnceNamingTheFileThatRefusedIt)
{
    adatabase& db = TwoChannelProject("MARKDIR");
    const Bytes table = Record(db, 8, 122);
    const std::string mark = db.GetProjectFolder() + "/dtb-project.id";
    FileDelete(mark);
    ASSERT_TRUE(MakeDir(mark));
    HeardAnswers heard;
    ScriptedPrompts prompts;
    EXPECT_FALSE(ChangeChannelProtocols(Choice(0, kPortCom1, kNoProtocol, kPortNone), host));
    EXPECT_TRUE(heard.Heard().empty()) << heard.Heard()[0].text;
    ASSERT_EQ(prompts.Shown().size(), 1u);
    const std::string& told = prompts.Shown()[0].text;
    EXPECT_TRUE(told.starts_with("The protocol settings could not be stored.")) << told;
    EXPECT_NE(told.find("dtb-project.id: Is a directory"), std::string::npos) << told;
    EXPECT_EQ(told.find("dtb-undo.jnl"), std::string::npos) << told;
    EXPECT_EQ(Record(db, 8, 122), table);
    db.SetModified(false);
}

TEST_F(ChannelChangeTest, AFailedWriteStopsBeforeTheChannelRecords)
{
    adatabase& db = TwoChannelProject();
    const Bytes table = Record(db, 8, 122);
    const Bytes ports = Record(db, 8, 100);
    ScriptedPrompts prompts;
    FileFaults::FailAllWritesFrom(1);
    EXPECT_FALSE(ChangeChannelProtocols(Choice(0, kPortCom1, kNoProtocol, kPortNone), host));
    FileFaults::Reset();
    EXPECT_EQ(Record(db, 8, 122), table);
    EXPECT_EQ(Record(db, 8, 100), ports);
    EXPECT_EQ(db.GetProtocol(), 0);
    db.SetModified(false);
}

}  // namespace

namespace {

// A program killed at any change to a file while the protocol change is
// stored leaves a project whose next opening puts every table back as it
// was before the change, and says so once; killed as it removes the
// journal it has already marked done, the change is stored.
TEST_F(ChannelChangeTest, AChangeKilledAtAnyWriteIsTakenBackWholeWhenTheProjectIsOpened)
{
    adatabase& db = TwoChannelProject("KILLED");
    PutSystem(db, 124, HexVector("7C 00 50 00 05"));
    db.SetModified(false);
    const auto before = AllRecords(db);
    const std::string folder = db.GetProjectFolder();
    const auto files = TableFiles(folder);
    _QSglobals.NewDatabase();
    const auto open = [] {
        adatabase& opened = _QSglobals.NewDatabase();
        EXPECT_EQ(opened.OpenProject("KILLED"), 1);
        GetCbList().Load(opened);
        return &opened;
    };
    // What an opening says of the change, and what it asks of a journal
    // kept aside (each opening asks until the engineer answers).
    const auto heard = [](const HeardAnswers& answers, bool question) {
        int told = 0;
        for (const HeardAnswer& said : answers.Heard())
            told += said.caption == "Change left half done" && said.question == question ? 1 : 0;
        return told;
    };
    const auto toldTakenBack = [&](const HeardAnswers& answers) { return heard(answers, false); };
    int killed = 0;
    int storedSince = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "killed at change " << n);
        ASSERT_LT(n, 400);
        for (const auto& [name, bytes] : files)
            ASSERT_TRUE(WriteWholeFile(folder + "/" + name, std::string(bytes.begin(), bytes.end())));
        ScriptedPrompts prompts;
        HeardAnswers answers;
        adatabase* running = open();
        PendingAdvancedRecord a(123);
        PendingAdvancedRecord b(124);
        a.Load(*running);
        b.Load(*running);
        a.Replace(HexVector("7B 00 50 00 11"));
        b.MarkForDeletion();
        ChannelChoice choice = Choice(0, kPortCom1, kNoProtocol, kPortNone);
        choice.advanced = {&a, &b};
        FakeHost sheet;

        FileFaults::KillAt(n);
        ChangeChannelProtocols(choice, sheet);
        const bool wasKilled = FileFaults::Killed();
        FileFaults::Reset();
        running->SetModified(false);

        adatabase* started = open();
        if (!wasKilled) {
            EXPECT_EQ(toldTakenBack(answers), 0);
            EXPECT_EQ(Record(*started, 8, 123), HexVector("7B 00 50 00 11"));
            EXPECT_EQ(Record(*started, 3, 7)[8], 0x21);
            started->SetModified(false);
            break;
        }
        ++killed;
        if (Record(*started, 8, 123) == HexVector("7B 00 50 00 11")) {
            // Killed as it removed its journal, which it had marked done:
            // the change is stored whole, and nothing is said.
            EXPECT_EQ(toldTakenBack(answers), 0);
            EXPECT_EQ(Record(*started, 3, 7)[8], 0x21);
            EXPECT_FALSE(FileExists(folder + "/dtb-undo.jnl"));
            storedSince = storedSince ? storedSince : n;
            started->SetModified(false);
            continue;
        }
        EXPECT_EQ(storedSince, 0) << "a kill after one that left the change stored took it back";
        EXPECT_EQ(AllRecords(*started), before);
        EXPECT_EQ(GetCbList().Find(7)->GetTypeByte(), 0x61);
        EXPECT_LE(toldTakenBack(answers), 1);
        const int told = toldTakenBack(answers);
        EXPECT_EQ(heard(answers, true), 0);
        // A journal whose head the kill cut short is kept aside: the
        // project stays read-only, and the next opening asks whether to
        // keep the tables as they are instead of saying it again.
        const bool keptAside = started->IsReadOnly();
        started->SetModified(false);
        open()->SetModified(false);
        EXPECT_EQ(toldTakenBack(answers), told) << "said once";
        EXPECT_EQ(heard(answers, true), keptAside ? 1 : 0);
        // Only a kill before the journal was made leaves nothing to say.
        EXPECT_EQ(told, n == 1 ? 0 : 1);
    }
    EXPECT_GT(killed, 30);
}

}  // namespace
