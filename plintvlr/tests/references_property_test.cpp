// Random projects in the started program: pages whose tag displays,
// message displays, bitmaps, touch regions, embedded comms blocks and
// template refer to tags, message tables, library bitmaps, other pages (a
// Goto, a template) and comms blocks, overview groups of tags, the status LED tags and the start-up page
// of the settings, and tags read through comms blocks. Things are deleted and new ones made in a
// random order, as the editors delete and make them (new comms blocks and
// pages take the number their editor offers), with the project opened again
// half way; at the end every tag, table, bitmap and block is deleted (the
// blocks by their editor, the last one closing it), and one new thing of
// each kind is made.
// Then every reference refers to what it referred to before or to nothing,
// and the project says it refers to nothing (no tag name, no table, no
// bitmap, no block, no page) instead of naming what came after.

#include "plintvlr/registrations.h"
#include "plintvlr/tests/page_session.h"

#include "plintvlr/comms/settings_records.h"
#include "plintvlr/comms/ui/comms_block_dlg.h"
#include "plintvlr/dataelements/key_operation.h"
#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/project_uses.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/dataelements/ecb_elem.h"
#include "plintvlr/dataelements/message_elem.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/elements/bitmap_elem.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/pageedit/page_record.h"
#include "plintvlr/pageedit/page_summary.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/tests/project_editors.h"
#include "platform/base/little_endian.h"

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Thing = std::pair<UseKind, std::uint32_t>;
// A reference: where it is and what it refers to.
using Reference = std::tuple<std::string, UseKind, std::uint32_t>;

TDib Mono(int seed)
{
    TDib dib(16, 16, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            dib.SetPixelIndex(x, y, ((x * 7 + y * 3 + seed) % 5) < 2 ? 1 : 0);
    return dib;
}

class ReferencesProperty : public PageSession {
protected:
    adatabase& Db() { return _QSglobals.GetDatabase(); }
    std::uint32_t Pick(const std::set<std::uint32_t>& numbers)
    {
        auto it = numbers.begin();
        std::advance(it, std::uniform_int_distribution<std::size_t>(0, numbers.size() - 1)(random_));
        return *it;
    }
    std::set<std::uint32_t> Numbers(UseKind kind) const
    {
        std::set<std::uint32_t> numbers;
        for (const auto& [thing, name] : alive_)
            if (thing.first == kind)
                numbers.insert(thing.second);
        return numbers;
    }

    // --- Made and deleted as the editors make and delete them ------------
    void NewTag(bool digital)
    {
        const std::string name = (digital ? "D" : "A") + std::to_string(++made_);
        std::uint32_t id = 0;
        const std::uint8_t register12[] = {0x0C, 0, 0, 0};
        if (digital) {
            ASSERT_TRUE(Db().GetDigitalRegistry()->Add(name, id));
            dtag tag;
            tag.SetName(name);
            tag.SetAddress(0, register12, 4, kAddressRegister);
            ASSERT_TRUE(tag.Write(id));
        } else {
            ASSERT_TRUE(Db().GetAnalogRegistry()->Add(name, id));
            atag tag;
            tag.SetName(name);
            // Some tags are read through a comms block ("CBLOCK0005").
            const std::set<std::uint32_t> blocks = Numbers(UseKind::CommsBlock);
            if (!blocks.empty() && random_() % 2 == 0) {
                const std::uint32_t block = Pick(blocks);
                const std::uint8_t address[] = {static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(block >> 8),
                                                0, 0};
                tag.SetAddress(0, address, 4, kAddressCommsBlock);
            } else {
                tag.SetAddress(0, register12, 4, kAddressRegister);
            }
            ASSERT_TRUE(tag.Write(id));
        }
        alive_[{digital ? UseKind::DigitalTag : UseKind::AnalogTag, id}] = name;
    }
    void DeleteTag(bool digital)
    {
        const UseKind kind = digital ? UseKind::DigitalTag : UseKind::AnalogTag;
        if (Numbers(kind).empty())
            return;
        const std::uint32_t number = Pick(Numbers(kind));
        tagregistry& registry = digital ? static_cast<tagregistry&>(*Db().GetDigitalRegistry())
                                        : static_cast<tagregistry&>(*Db().GetAnalogRegistry());
        ASSERT_EQ(digital ? Db().DeleteDigitalTag(number) : Db().DeleteAnalogTag(number), 0);
        registry.Remove(alive_[{kind, number}], 0);
        alive_.erase({kind, number});
    }
    void NewTable()
    {
        Menv_registry registry;
        registry.Load();
        const std::int32_t number = registry.FirstFreeId();
        ASSERT_GT(number, 0);
        pile pool;
        pool.Load();
        menv table(&pool, number);
        const std::string name = "Table" + std::to_string(++made_);
        table.SetName(name);
        table.SetDataType(kMsgTypeUnsignedWord);
        ASSERT_TRUE(table.Save());
        alive_[{UseKind::MessageTable, static_cast<std::uint32_t>(number)}] = name;
    }
    void DeleteTable()
    {
        if (Numbers(UseKind::MessageTable).empty())
            return;
        const std::uint32_t number = Pick(Numbers(UseKind::MessageTable));
        pile pool;
        pool.Load();
        menv table(&pool, static_cast<std::int32_t>(number));
        ASSERT_TRUE(table.Read(static_cast<std::int32_t>(number)));
        ASSERT_TRUE(table.Delete());
        alive_.erase({UseKind::MessageTable, number});
    }
    void NewBitmap()
    {
        const int seed = ++made_;
        const int number = GetBitmapLibrary().AddBitmap(Mono(seed));
        ASSERT_GT(number, 0);
        alive_[{UseKind::Bitmap, static_cast<std::uint32_t>(number)}] = "picture " + std::to_string(seed);
        pictures_[static_cast<std::uint32_t>(number)] = seed;
    }
    void DeleteBitmap()
    {
        if (Numbers(UseKind::Bitmap).empty())
            return;
        const std::uint32_t number = Pick(Numbers(UseKind::Bitmap));
        ASSERT_EQ(GetBitmapLibrary().DeleteBitmap(static_cast<int>(number) - 1), 1);
        alive_.erase({UseKind::Bitmap, number});
    }
    TCommsBlockDlg* BlockEditor()
    {
        return dynamic_cast<TCommsBlockDlg*>(Client().GetEditor(TEditorKind::CommsBlocks));
    }
    // The number the comms block editor offers a new block: the one it
    // opens on when there is no block, else New Record's.
    int OfferedBlockNumber()
    {
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_COMMSBLOCKS));
        driver.ProcessEvents();
        TCommsBlockDlg* editor = BlockEditor();
        if (!editor)
            return 0;
        if (!GetCbList().IsEmpty()) {
            EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
            driver.ProcessEvents();
        }
        const int number = editor->GetShownNumber();
        if (GetCbList().IsEmpty())
            Screenshot(*editor->GetHost(), "comms_block_editor_after_the_last_block");
        CloseEditor(driver, Client(), kProjectEditors[2]);  // the comms block editor
        return number;
    }
    void NewBlock()
    {
        const int number = OfferedBlockNumber();
        ASSERT_GT(number, 0);
        cbClass block(static_cast<std::uint16_t>(number));
        block.SetTypeByte(0x21);
        block.SetFrequency(1);
        // The point count tells the blocks apart.
        block.SetPointCount(static_cast<std::uint16_t>(++made_));
        block.SetPanelAddressWord(5);
        block.SetProtocol(3);
        const std::uint8_t address[] = {0x01, 0x64, 0x00};
        block.SetRemoteAddress(address);
        ASSERT_EQ(GetCbList().Update(Db(), block), 0);
        alive_[{UseKind::CommsBlock, static_cast<std::uint32_t>(number)}] = "block " + std::to_string(made_);
    }
    void DeleteBlock()
    {
        if (Numbers(UseKind::CommsBlock).empty())
            return;
        const std::uint32_t number = Pick(Numbers(UseKind::CommsBlock));
        ASSERT_EQ(Db().DeleteCommsBlock(number), 0);
        GetCbList().Detach(static_cast<std::uint16_t>(number));
        alive_.erase({UseKind::CommsBlock, number});
    }
    // Every block, by the editor's Delete Record, until the last one closes it.
    void DeleteEveryBlockInTheEditor()
    {
        if (GetCbList().IsEmpty())
            return;
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_COMMSBLOCKS));
        driver.ProcessEvents();
        while (TCommsBlockDlg* editor = BlockEditor()) {
            const auto shown = static_cast<std::uint32_t>(editor->GetShownNumber());
            ASSERT_TRUE(alive_.contains({UseKind::CommsBlock, shown}));
            const bool last = GetCbList().Count() == 1;
            driver.AnswerMessageBox(IDYES);
            if (last)
                driver.AnswerMessageBox(IDOK);  // "Last communications block deleted"
            ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
            driver.ProcessEvents();
            ASSERT_EQ(driver.PendingAnswers(), 0);
            alive_.erase({UseKind::CommsBlock, shown});
        }
        ASSERT_TRUE(GetCbList().IsEmpty());
    }

    // --- Pages, as the page editor makes and deletes them -----------------
    // The page the editor shows gets random elements and is saved.
    void SaveShownPage()
    {
        const auto number = static_cast<std::uint32_t>(Editor().GetCurrentPage());
        ASSERT_FALSE(alive_.contains({UseKind::Page, number}));
        SizeRectArray elements;
        ECBElem blocks;
        ASSERT_NO_FATAL_FAILURE(RandomElements(elements, blocks));
        while (elements.Count() > 0)
            ASSERT_TRUE(Model().AddElement(elements.Detach(0)));
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVERECORD));
        driver.ProcessEvents();
        ASSERT_NE(Stored(number), "(none)");
        alive_[{UseKind::Page, number}] = "page " + std::to_string(++made_);
    }
    void NewPage()
    {
        // The page editor is brought forward, as its menu command does.
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_GRAPHICPAGES));
        driver.ProcessEvents();
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        driver.ProcessEvents();
        ASSERT_NO_FATAL_FAILURE(SaveShownPage());
    }
    // A page the editor does not show, as the page browser's Cut deletes it.
    void DeletePage()
    {
        std::set<std::uint32_t> pages = Numbers(UseKind::Page);
        pages.erase(static_cast<std::uint32_t>(Editor().GetCurrentPage()));
        if (pages.empty())
            return;
        ASSERT_NO_FATAL_FAILURE(DeletePage(Pick(pages)));
    }
    void DeletePage(std::uint32_t number)
    {
        ASSERT_EQ(SizeRectManager::DeletePage(number), 0);
        alive_.erase({UseKind::Page, number});
        deletedPages_.insert(number);
    }
    // The steady LED shows user status by a random tag.
    void SetLedTag()
    {
        SettingsRecord settings = ReadSettingsRecord(Db());
        settings[kSettingsLedMode] = kLedUserStatus;
        const std::set<std::uint32_t> tags = Numbers(UseKind::DigitalTag);
        ledTag_ = tags.empty() ? 0 : Pick(tags);
        PutLe16(&settings[kSettingsSteadyTag], static_cast<std::uint16_t>(ledTag_ ? ledTag_ | 0x8000 : 0));
        ASSERT_EQ(Db().PutSystemRecord(101, settings.data(), kSettingsRecordLength), 0);
    }
    // The panel starts on a random page.
    void SetStartupPage()
    {
        SettingsRecord settings = ReadSettingsRecord(Db());
        startupPage_ = Pick(Numbers(UseKind::Page));
        PutLe16(&settings[kSettingsStartupPage], static_cast<std::uint16_t>(startupPage_));
        ASSERT_EQ(Db().PutSystemRecord(101, settings.data(), kSettingsRecordLength), 0);
    }
    void NewGroup()
    {
        const int number = GetOvList().NextFreeNumber(Db());
        if (number == 0)
            return;
        ovClass group(static_cast<std::uint16_t>(number));
        group.SetName("Group" + std::to_string(++made_));
        int slot = 0;
        for (const UseKind kind : {UseKind::AnalogTag, UseKind::DigitalTag}) {
            if (!Numbers(kind).empty())
                group.SetMember(slot++, static_cast<std::uint16_t>(Pick(Numbers(kind)) |
                                                                   (kind == UseKind::DigitalTag ? 0x8000 : 0)));
        }
        if (slot > 0) {
            ASSERT_EQ(GetOvList().Update(Db(), group), 0);
        }
    }
    void DeleteGroup()
    {
        if (GetOvList().IsEmpty())
            return;
        std::set<std::uint32_t> numbers;
        for (const ovClass& group : GetOvList())
            numbers.insert(group.GetNumber());
        ASSERT_TRUE(GetOvList().Remove(Db(), static_cast<std::uint16_t>(Pick(numbers))));
    }

    // Random elements referring to what the project holds, and embedded
    // blocks.
    void RandomElements(SizeRectArray& elements, ECBElem& blocks)
    {
        auto any = [&](UseKind kind) { return Numbers(kind).empty() ? 0u : Pick(Numbers(kind)); };
        for (int i = 0; i < 4; ++i) {
            const int top = 400 + i * 800;
            const bool digital = random_() % 2 == 1;
            auto display = NewPointElem({400, top}, {2000, top + 400}, digital);
            display->SetTag(static_cast<std::uint16_t>(any(digital ? UseKind::DigitalTag : UseKind::AnalogTag) |
                                                       (digital ? 0x8000 : 0)));
            elements.Add(std::move(display));
            auto message = std::make_unique<MessageElem>(TPoint{2400, top}, TPoint{4000, top + 400});
            message->LoadTable(static_cast<std::int32_t>(any(UseKind::MessageTable)));
            message->SetTagId(static_cast<std::uint16_t>(any(UseKind::AnalogTag)));
            elements.Add(std::move(message));
            auto picture = std::make_unique<BitmapElem>(TPoint{4400, top}, TPoint{4800, top + 320});
            picture->SetInitialBitmap(static_cast<std::uint16_t>(any(UseKind::Bitmap)));
            elements.Add(std::move(picture));
            if (const std::uint32_t page = any(UseKind::Page)) {
                auto touch = std::make_unique<TouchElem>(TRect(5200, top, 6000, top + 400));
                TFkey key;
                ASSERT_TRUE(key.SetGotoPage(static_cast<int>(page)));
                touch->SetFunctionString(key.FunctionBytes());
                elements.Add(std::move(touch));
            }
            blocks.SetBlock(i, static_cast<std::uint16_t>(any(UseKind::CommsBlock)));
        }
    }

    // A page of random elements, stored as the page editor stores one.
    void StorePage(std::uint32_t key)
    {
        SizeRectArray elements;
        ECBElem blocks;
        ASSERT_NO_FATAL_FAILURE(RandomElements(elements, blocks));
        PageRecord::Contents contents;
        contents.elements = &elements;
        contents.blocks = &blocks;
        contents.templatePage = static_cast<int>(Pick(Numbers(UseKind::Page)));
        std::vector<std::uint8_t> record;
        TIdCounter usage;
        ASSERT_TRUE(PageRecord::Build(key, contents, record, usage));
        ASSERT_EQ(Db().PutPage(key, record.data(), static_cast<std::uint16_t>(record.size())), 0);
        // The page editor's list of pages learns of it, as of a page it saves.
        Db().GetPageSummary()->SetSize(static_cast<int>(key), static_cast<std::uint16_t>(record.size()));
        alive_[{UseKind::Page, key}] = "page " + std::to_string(++made_);
    }

    std::map<Reference, std::string> References()
    {
        std::map<Reference, std::string> references;
        CollectUses([&](UseKind kind, std::uint32_t number, const std::string& where) {
            const auto it = alive_.find({kind, number});
            references[{where, kind, number}] = it == alive_.end() ? "" : it->second;
        });
        return references;
    }

    // What the program says a number holds, as the page report and the
    // editors show it: empty when it holds nothing.
    std::string Shown(UseKind kind, std::uint32_t number)
    {
        switch (kind) {
        case UseKind::AnalogTag:
        case UseKind::DigitalTag: {
            std::string name;
            const auto reference = static_cast<std::uint16_t>(number | (kind == UseKind::DigitalTag ? 0x8000 : 0));
            return GetTagName(reference, name) ? name : "";
        }
        case UseKind::MessageTable: {
            Menv_registry registry;
            registry.Load();
            std::string name;
            return registry.GetName(number, name) ? name : "";
        }
        case UseKind::Bitmap: {
            const TDib* dib = GetBitmapLibrary().GetDib(static_cast<int>(number) - 1);
            return dib && dib->SameImage(Mono(pictures_[number])) ? "picture " + std::to_string(pictures_[number])
                                                                   : dib ? "another picture" : "";
        }
        case UseKind::CommsBlock: {
            const cbClass* block = GetCbList().Find(static_cast<std::uint16_t>(number));
            return block ? "block " + std::to_string(block->GetPointCount()) : "";
        }
        case UseKind::Page: {
            // The test names the pages it stores.
            const auto it = alive_.find({kind, number});
            return Stored(number) == "(none)" ? "" : it == alive_.end() ? "a page the test did not make" : it->second;
        }
        case UseKind::OverviewGroup:
        case UseKind::RecipeGroup:
            break;
        }
        return "";
    }

    std::mt19937 random_;
    std::map<Thing, std::string> alive_;
    std::map<std::uint32_t, int> pictures_;
    // Pages deleted: their references went with them, and a new page made
    // under the number refers to what it was made with.
    std::set<std::uint32_t> deletedPages_;
    std::uint32_t ledTag_ = 0;
    std::uint32_t startupPage_ = 0;
    int made_ = 0;
};

}  // namespace

TEST_F(ReferencesProperty, AReferenceKeepsItsThingOrNoneThroughDeletesAndNewThings)
{
    RegisterProgram();
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        random_.seed(seed);
        alive_.clear();
        pictures_.clear();
        deletedPages_.clear();
        made_ = 0;
        End();
        MakeProject("RANDOM" + std::to_string(seed), [] {});
        Start();
        // The two empty pages the project was made with.
        alive_[{UseKind::Page, 1}] = "page 1 as made";
        alive_[{UseKind::Page, 2}] = "page 2 as made";

        for (int i = 0; i < 5; ++i) {
            ASSERT_NO_FATAL_FAILURE(NewBlock());
            ASSERT_NO_FATAL_FAILURE(NewTag(false));
            ASSERT_NO_FATAL_FAILURE(NewTag(true));
            ASSERT_NO_FATAL_FAILURE(NewTable());
            ASSERT_NO_FATAL_FAILURE(NewBitmap());
        }
        for (int i = 0; i < 3; ++i)
            ASSERT_NO_FATAL_FAILURE(NewGroup());
        for (std::uint32_t page = 3; page <= 5; ++page)
            ASSERT_NO_FATAL_FAILURE(StorePage(page));
        ASSERT_NO_FATAL_FAILURE(SetLedTag());
        ASSERT_NO_FATAL_FAILURE(SetStartupPage());
        const std::map<Reference, std::string> before = References();
        ASSERT_FALSE(before.empty());
        EXPECT_TRUE(before.contains({"System settings: Steady LED tag", UseKind::DigitalTag, ledTag_}));
        EXPECT_TRUE(before.contains({"System settings: Start-up Page", UseKind::Page, startupPage_}));

        for (int step = 0; step < 40; ++step) {
            if (step == 20) {
                // Opened again: the numbers still referred to are found anew.
                End();
                Start();
            }
            switch (random_() % 14) {
            case 0: ASSERT_NO_FATAL_FAILURE(DeleteTag(false)); break;
            case 1: ASSERT_NO_FATAL_FAILURE(DeleteTag(true)); break;
            case 2: ASSERT_NO_FATAL_FAILURE(DeleteTable()); break;
            case 3: ASSERT_NO_FATAL_FAILURE(DeleteBitmap()); break;
            case 4: ASSERT_NO_FATAL_FAILURE(DeleteBlock()); break;
            case 5: ASSERT_NO_FATAL_FAILURE(DeleteGroup()); break;
            case 6: ASSERT_NO_FATAL_FAILURE(DeletePage()); break;
            case 7: ASSERT_NO_FATAL_FAILURE(NewTag(false)); break;
            case 8: ASSERT_NO_FATAL_FAILURE(NewTag(true)); break;
            case 9: ASSERT_NO_FATAL_FAILURE(NewTable()); break;
            case 10: ASSERT_NO_FATAL_FAILURE(NewBitmap()); break;
            case 11: ASSERT_NO_FATAL_FAILURE(NewBlock()); break;
            case 12: ASSERT_NO_FATAL_FAILURE(NewPage()); break;
            default: ASSERT_NO_FATAL_FAILURE(NewGroup()); break;
            }
        }

        // Whichever thing of a kind goes last, its number stays out of the
        // next new thing of the kind while something refers to it.
        while (!Numbers(UseKind::AnalogTag).empty())
            ASSERT_NO_FATAL_FAILURE(DeleteTag(false));
        while (!Numbers(UseKind::DigitalTag).empty())
            ASSERT_NO_FATAL_FAILURE(DeleteTag(true));
        while (!Numbers(UseKind::MessageTable).empty())
            ASSERT_NO_FATAL_FAILURE(DeleteTable());
        while (!Numbers(UseKind::Bitmap).empty())
            ASSERT_NO_FATAL_FAILURE(DeleteBitmap());
        ASSERT_NO_FATAL_FAILURE(DeleteEveryBlockInTheEditor());
        // The start-up page goes too, unless the editor shows it.
        if (alive_.contains({UseKind::Page, startupPage_}) &&
            static_cast<std::uint32_t>(Editor().GetCurrentPage()) != startupPage_) {
            ASSERT_NO_FATAL_FAILURE(DeletePage(startupPage_));
        }
        ASSERT_NO_FATAL_FAILURE(NewTag(false));
        ASSERT_NO_FATAL_FAILURE(NewTag(true));
        ASSERT_NO_FATAL_FAILURE(NewTable());
        ASSERT_NO_FATAL_FAILURE(NewBitmap());
        ASSERT_NO_FATAL_FAILURE(NewBlock());
        ASSERT_NO_FATAL_FAILURE(NewPage());

        const std::map<Reference, std::string> after = References();
        for (const auto& [reference, was] : before) {
            const auto& [where, kind, number] = reference;
            const auto now = after.find(reference);
            if (where.rfind("Page ", 0) == 0 &&
                deletedPages_.contains(static_cast<std::uint32_t>(std::atoi(where.c_str() + 5))))
                continue;
            // A deleted group or tag takes its references with it.
            if (now == after.end()) {
                EXPECT_TRUE(where.rfind("Overview group", 0) == 0 || where.rfind("Tag ", 0) == 0)
                    << where << " lost a reference to " << number;
                continue;
            }
            EXPECT_TRUE(now->second.empty() || now->second == was)
                << where << " referred to " << number << " \"" << was << "\", now \"" << now->second << "\"";
            EXPECT_EQ(Shown(kind, number), now->second) << where << " refers to " << number;
        }
        for (auto& element : alive_)
            EXPECT_EQ(Shown(element.first.first, element.first.second), element.second);
    }
}
