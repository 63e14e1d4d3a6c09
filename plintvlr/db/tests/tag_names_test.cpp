// Tag names from the open project's registries, "no tag" for the rest.

#include "plintvlr/db/tag_names.h"

#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/tests/project_fixture.h"

namespace {

// Opens a project and registers PUMP as an analog name and VALVE as a digital one, keeping the
// 16-bit references that GetTagName takes.
class TagNames : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        adatabase& db = CreateAndOpen("TAGNAMES");
        std::uint32_t id = 0;
        ASSERT_TRUE(db.GetAnalogRegistry()->Add("PUMP", id));
        pump_ = static_cast<std::uint16_t>(id);
        ASSERT_TRUE(db.GetDigitalRegistry()->Add("VALVE", id));
        // A digital reference is the registry id with bit 15 set; for example, digital id 7
        // becomes 0x8000 | 7 = 0x8007.
        valve_ = static_cast<std::uint16_t>(0x8000 | id);
    }

    std::uint16_t pump_ = 0;
    std::uint16_t valve_ = 0;
    static constexpr std::uint16_t kDeletedTag = 77;
};

class TagNamesWithoutProject : public ProjectFixture {};

}  // namespace

TEST_F(TagNames, FromTheRegistriesAndNoTagForTheRest)
{
    const struct {
        std::uint16_t tag;
        bool found;
        const char* name;
    } cases[] = {
        {pump_, true, "PUMP"},          {valve_, true, "VALVE"},        {kDeletedTag, false, "no tag"},
        {0, false, "no tag"},           {0x4001, false, "no tag"},      {0xC001, false, "no tag"},
        {0x8000 | kDeletedTag, false, "no tag"},
    };
    // Each case goes through both overloads. The one with an out parameter reports whether a name
    // was found and writes "no tag" when none was. The returning one must give the same text.
    for (const auto& c : cases) {
        std::string name;
        EXPECT_EQ(GetTagName(c.tag, name), c.found) << c.tag;
        EXPECT_EQ(name, c.name) << c.tag;
        EXPECT_EQ(GetTagName(c.tag), c.name) << c.tag;
    }
}

TEST_F(TagNamesWithoutProject, AreNoTag)
{
    // The preset text shows that a failed lookup overwrites the out parameter rather than leaving
    // it alone.
    std::string name = "stale";
    EXPECT_FALSE(GetTagName(1, name));
    EXPECT_EQ(name, "no tag");
    EXPECT_EQ(GetTagName(0x8001), "no tag");
}
