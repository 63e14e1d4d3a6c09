// The register of element kinds: lookups by code (bit 6 ignored), field-record
// type and class, the kinds that read what no other kind names, refusals, and
// tools seen by a listener whether they were registered before or after it,
// and the panels each tool is offered on.

#include "plintvlr/elements/element_kind.h"

#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/size_rect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <int N>
struct Kind : SizeRect {};

template <int N>
ElementKind Describe(std::vector<std::uint8_t> codes, std::vector<std::uint16_t> types = {},
                     std::vector<UINT> tools = {})
{
    ElementKind kind;
    kind.name = "kind " + std::to_string(N);
    kind.type = typeid(Kind<N>);
    kind.codes = std::move(codes);
    kind.recordTypes = std::move(types);
    kind.read = [](const ElementReadContext&) { return std::make_unique<Kind<N>>(); };
    for (UINT id : tools)
        kind.tools.push_back({id, "cursor", ToolPanels::All, nullptr});
    return kind;
}

TEST(ElementKindRegister, LooksUpRefusesAndTellsToolsWhateverTheOrder)
{
    std::vector<UINT> heard;
    ASSERT_TRUE(RegisterElementKind(Describe<1>({0x05, 0x06}, {}, {900})));
    ForEachElementTool([&](const ElementKind&, const ElementTool& tool) { heard.push_back(tool.id); });
    EXPECT_EQ(heard, (std::vector<UINT>{900}));
    ASSERT_TRUE(RegisterElementKind(Describe<2>({}, {30}, {901, 902})));
    EXPECT_EQ(heard, (std::vector<UINT>{900, 901, 902}));

    EXPECT_EQ(FindKindByCode(0x06)->name, "kind 1");
    EXPECT_EQ(FindKindByCode(0x46)->name, "kind 1") << "bit 6 is the record's own flag";
    EXPECT_EQ(FindKindByCode(0x07), nullptr);
    EXPECT_EQ(FindKindByRecordType(30)->name, "kind 2");
    EXPECT_EQ(FindKindByRecordType(31), nullptr);
    EXPECT_EQ(FindKindOf(Kind<2>())->name, "kind 2");
    EXPECT_EQ(FindKindOf(SizeRect()), nullptr);
    const ElementTool* tool = nullptr;
    EXPECT_EQ(FindKindByTool(902, &tool)->name, "kind 2");
    EXPECT_EQ(tool->id, 902u);

    // What no kind names goes to the one kind that reads the others.
    ElementKind others = Describe<3>({});
    others.readsOtherCodes = true;
    others.readsOtherRecordTypes = true;
    ASSERT_TRUE(RegisterElementKind(others));
    EXPECT_EQ(FindKindByCode(0x07)->name, "kind 3");
    EXPECT_EQ(FindKindByCode(0x05)->name, "kind 1");
    EXPECT_EQ(FindKindByRecordType(31)->name, "kind 3");

    const struct {
        const char* why;
        ElementKind kind;
    } refused[] = {
        {"a taken code", Describe<4>({0x05})},
        {"a taken record type", Describe<4>({}, {30})},
        {"a taken tool", Describe<4>({0x09}, {}, {901})},
        {"a taken class", Describe<1>({0x0A})},
        {"bit 6 in a code", Describe<4>({0x4B})},
        {"the template reference", Describe<4>({}, {kTemplateRecordType})},
        {"a second reader of other codes", others},
    };
    for (const auto& c : refused) {
        ElementKind kind = c.kind;
        if (c.kind.readsOtherCodes)
            kind.type = typeid(Kind<5>);
        EXPECT_FALSE(RegisterElementKind(kind)) << c.why;
    }
    ElementKind noMaker = Describe<6>({0x0B});
    noMaker.read = nullptr;
    EXPECT_FALSE(RegisterElementKind(noMaker));
    EXPECT_EQ(ElementKinds().size(), 3u);
    EXPECT_EQ(RefusedElementKinds().size(), std::size(refused) + 1);
    EXPECT_EQ(heard.size(), 3u) << "a refused kind's tools are not told";
}

TEST(ToolPanels, EveryPanelTypeOffersItsTools)
{
    // The page tools where the panel type table offers them (its own test
    // holds which types those are); of them the bitmap tools on 9 and 14,
    // the touch tools on 14; no more on any other number.
    for (int type = -1; type <= 32; ++type) {
        SCOPED_TRACE("panel type " + std::to_string(type));
        const Quellstor panel(type);
        EXPECT_TRUE(ToolPanelsAllow(ToolPanels::All, panel));
        EXPECT_EQ(ToolPanelsAllow(ToolPanels::Graphic, panel), panel.HasPageTools());
        EXPECT_EQ(ToolPanelsAllow(ToolPanels::Bitmap, panel), type == 9 || type == 14);
        EXPECT_EQ(ToolPanelsAllow(ToolPanels::Touch, panel), type == 14);
    }
}

}  // namespace
