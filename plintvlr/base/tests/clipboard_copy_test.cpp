/*
 * Tests CopyToClipboard against the platform clipboard, and TApp::MessageBox against the scripted
 * prompt service. Each clipboard test starts with the clipboard holding only format 1 with "old",
 * so a test can tell whether the copy emptied it. ScriptedPrompts records every box shown, and an
 * empty record shows that nothing was reported.
 */
#include "plintvlr/base/clipboard_copy.h"

#include "platform/base/clipboard.h"
#include "platform/base/prompt.h"
#include "plintvlr/base/app.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class CopyToClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
        // Format 1 holds the marker the tests look for to tell an emptied clipboard from a kept
        // one.
        ASSERT_TRUE(SetClipboardData(1, {'o', 'l', 'd', 0}));
        ASSERT_TRUE(CloseClipboard());
    }
    // Opens, reads and closes the clipboard, so it is free again for the next copy; a clipboard
    // that cannot be opened reads as nothing.
    static std::optional<ClipboardData> Read(UINT format)
    {
        if (!OpenClipboard(nullptr))
            return std::nullopt;
        std::optional<ClipboardData> data = GetClipboardData(format);
        CloseClipboard();
        return data;
    }
    ScriptedPrompts prompts_;
};

TEST_F(CopyToClipboardTest, TheBlockGoesOnWithTwoZeroBytesAfterIt)
{
    const std::uint8_t record[] = {0x0A, 0x00, 0xFF, 0x41};
    CopyToClipboard(record, sizeof record, 520, true);
    // The four record bytes come back unchanged, including the zero in the middle, followed by the
    // two zero end bytes.
    EXPECT_EQ(Read(520), (ClipboardData{0x0A, 0x00, 0xFF, 0x41, 0x00, 0x00}));
    EXPECT_FALSE(IsClipboardFormatAvailable(1)) << "emptied first";

    // A null source with a zero count still puts a block that holds only the two end bytes.
    CopyToClipboard(nullptr, 0, 521, true);
    EXPECT_EQ(Read(521), (ClipboardData{0, 0}));
    EXPECT_TRUE(prompts_.Shown().empty());
}

TEST_F(CopyToClipboardTest, WithoutEmptyingFirstASecondFormatIsAdded)
{
    const char text[] = "pump";
    CopyToClipboard(text, 4, 520, false);
    EXPECT_EQ(Read(1), (ClipboardData{'o', 'l', 'd', 0}));
    EXPECT_EQ(Read(520), (ClipboardData{'p', 'u', 'm', 'p', 0, 0}));
}

TEST_F(CopyToClipboardTest, ABusyClipboardDropsTheCopySilently)
{
    // The clipboard is held open while the copy runs, so the copy finds it busy.
    ASSERT_TRUE(OpenClipboard(nullptr));
    const char text[] = "x";
    CopyToClipboard(text, 1, 520, true);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(520));
    EXPECT_TRUE(IsClipboardFormatAvailable(1));
    EXPECT_TRUE(prompts_.Shown().empty());
}

TEST_F(CopyToClipboardTest, MemoryThatCannotBeHadIsReportedAndNothingChanges)
{
    // The count plus the two end bytes would wrap around to a tiny block.
    const char text[] = "x";
    // SIZE_MAX fails the size check before any allocation, so the box appears with no owner and
    // the clipboard is never opened.
    CopyToClipboard(text, SIZE_MAX, 520, true);
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    const PromptRequest& box = prompts_.Shown()[0];
    EXPECT_EQ(box.text, "Memory allocation problem");
    EXPECT_EQ(box.caption, "Memory Err");
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.flags, MB_OK);
    EXPECT_TRUE(IsClipboardFormatAvailable(1));
    EXPECT_FALSE(IsClipboardFormatAvailable(520));
}

TEST(AppTest, MessageBoxShowsThroughThePromptService)
{
    ScriptedPrompts prompts;
    // The scripted answer is what MessageBox must return.
    prompts.Answer(IDNO);
    // Any non-null value will do as owner; the test only checks that it reaches the prompt
    // unchanged.
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{42});
    EXPECT_EQ(TApp::MessageBox(nullptr, owner, "Remove current key?", "Application Message",
                               MB_YESNO | MB_ICONQUESTION),
              IDNO);
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].owner, owner);
    EXPECT_EQ(prompts.Shown()[0].text, "Remove current key?");
    EXPECT_EQ(prompts.Shown()[0].flags, MB_YESNO | MB_ICONQUESTION);
}

}  // namespace
