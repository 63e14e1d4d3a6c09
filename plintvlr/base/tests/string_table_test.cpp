/*
 * Checks that the assembled table is in id order, gives each id one text and keeps every text
 * within Str's limit. It also checks that TestStringTable overlays stack up and unwind with their
 * scopes.
 */
#include "plintvlr/base/string_table.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every subsystem adds its own entries; these checks catch two of them taking
// one id for different texts, and a text that Str would cut.
TEST(StringTableTest, IdsAreUniqueAndTextsFitTheStrBuffers)
{
    std::span<const StringEntry> entries = StringTableEntries();
    ASSERT_FALSE(entries.empty());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const StringEntry& e = entries[i];
        ASSERT_NE(e.text, nullptr) << e.id;
        // 254 is the most a Str buffer keeps beside its nul; a longer text would come back cut.
        EXPECT_LE(std::strlen(e.text), 254u) << "string " << e.id << " is too long for Str";
        if (i > 0) {
            EXPECT_LE(entries[i - 1].id, e.id) << "table not in id order";
            // Equal neighbours are the same id taken by two files, which is allowed only when the
            // texts match.
            if (entries[i - 1].id == e.id) {
                EXPECT_STREQ(entries[i - 1].text, e.text) << "string " << e.id << " has two texts";
            }
        }
        EXPECT_STREQ(FindStringText(e.id), e.text);
    }
    EXPECT_EQ(FindStringText(-1), nullptr);
}

TEST(StringTableTest, TestEntriesLieOverTheTableForTheirLifetime)
{
    {
        TestStringTable outer({{443, "Replaced"}, {65000, "New"}});
        {
            // The inner overlay hides the outer one's 65000, while 443 still comes through from
            // the outer overlay.
            TestStringTable inner({{65000, "Newer"}});
            EXPECT_STREQ(FindStringText(65000), "Newer");
            EXPECT_STREQ(FindStringText(443), "Replaced");
        }
        EXPECT_STREQ(FindStringText(65000), "New");
    }
    // With both overlays gone, 443 reads the table's own text again, and 65000, which only the
    // overlays had, is missing.
    EXPECT_STREQ(FindStringText(443), "Application Message");
    EXPECT_EQ(FindStringText(65000), nullptr);
}

}  // namespace
