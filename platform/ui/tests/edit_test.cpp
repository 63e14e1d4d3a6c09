// Edits at the message level: a derived edit filters and corrects what is
// typed in its WM_CHAR handler, as the numeric fields of the programs do,
// and sees the text change at once when it passes a character on.

#include "platform/ui/controls/edit.h"
#include "platform/ui/styles.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/validators.h"
#include "platform/ui/window_api.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// Digits only; a value above the maximum is replaced by it at once.
class TClampEdit : public TEdit {
public:
    TClampEdit(TWindow* parent, int id) : TEdit(parent, id, "", 10, 10, 80, 22, 12) {}
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }
    int maximum = 70;
    std::vector<std::string> seenAfterDefault;

private:
    void EvChar(UINT key, UINT, UINT)
    {
        if (!std::isdigit(static_cast<int>(key)) && key != VK_BACK)
            return;  // dropped
        DefaultProcessing();
        seenAfterDefault.push_back(GetText());
        if (std::atoi(GetText().c_str()) > maximum)
            SetText(std::to_string(maximum).c_str());
    }
};

const TResponseTable TClampEdit::Responses{&TEdit::Responses, {
    OnMessage<&TClampEdit::EvChar>(WM_CHAR),
}};

// Upper case by handing a changed character to the default processing.
class TUpperEdit : public TEdit {
public:
    TUpperEdit(TWindow* parent, int id) : TEdit(parent, id, "", 10, 40, 80, 22) {}
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

private:
    void EvChar(UINT key, UINT repeat, UINT flags)
    {
        DefWindowProc(WM_CHAR, static_cast<WPARAM>(std::toupper(static_cast<int>(key))), MAKELPARAM(repeat, flags));
    }
};

const TResponseTable TUpperEdit::Responses{&TEdit::Responses, {
    OnMessage<&TUpperEdit::EvChar>(WM_CHAR),
}};

class TEditHost : public TWindow {
public:
    TEditHost() : TWindow(nullptr, "edits")
    {
        Attr.W = 200;
        Attr.H = 100;
        clamp = new TClampEdit(this, 1);
        upper = new TUpperEdit(this, 2);
    }
    TClampEdit* clamp;
    TUpperEdit* upper;
};

TEST(EditMessagesTest, DefaultProcessingInsertsTheCharacterAtOnce)
{
    TTestDriver driver;
    TEditHost host;
    driver.Show(host);
    driver.Type(host, 1, "1x9");
    EXPECT_EQ(host.clamp->GetText(), "19");
    EXPECT_EQ(host.clamp->seenAfterDefault, (std::vector<std::string>{"1", "19"}));
    driver.TypeKeys("5");  // 195 is above 70
    EXPECT_EQ(host.clamp->GetText(), "70");
    driver.PressKey(VK_BACK);
    EXPECT_EQ(host.clamp->GetText(), "7");
}

TEST(EditMessagesTest, AHandlerMayPassOnAnotherCharacter)
{
    TTestDriver driver;
    TEditHost host;
    driver.Show(host);
    driver.Type(host, 2, "ab1");
    EXPECT_EQ(host.upper->GetText(), "AB1");
}

TEST(EditMessagesTest, CharactersSentByTheProgramAreTypedToo)
{
    TTestDriver driver;
    TEditHost host;
    driver.Show(host);
    host.upper->SetFocus();
    driver.ProcessEvents();
    host.SendDlgItemMessage(2, WM_CHAR, 'q');
    host.SendDlgItemMessage(2, WM_CHAR, 'r');
    host.SendDlgItemMessage(2, WM_CHAR, VK_BACK);
    EXPECT_EQ(host.upper->GetText(), "Q");
    EXPECT_TRUE(host.upper->IsModified());
    host.upper->ClearModify();
    EXPECT_EQ(host.upper->SendMessage(EM_GETMODIFY), 0);
}

TEST(EditMessagesTest, MultiLineTextsCountLineBreaksAsTwoCharacters)
{
    TTestDriver driver;
    TEditHost host;
    auto* notes = new TEdit(&host, 3, "", 100, 10, 90, 60, 0, true);
    driver.Show(host);
    notes->SetText("ab\r\ncd");
    EXPECT_EQ(notes->GetText(), "ab\r\ncd");
    EXPECT_EQ(notes->GetWindowTextLength(), 6);
    EXPECT_EQ(notes->GetNumLines(), 2);
    notes->SetSelection(4, 6);
    int start = 0;
    int end = 0;
    notes->GetSelection(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 6);
    notes->Insert("X");
    EXPECT_EQ(notes->GetText(), "ab\r\nX");
    // A limit binds the typing, never the program's own text.
    notes->LimitText(5);
    notes->SetFocus();
    driver.ProcessEvents();
    driver.TypeKeys("YZ");
    EXPECT_EQ(notes->GetText(), "ab\r\nX");
}

// A paste that does not fit is refused whole, and said.
TEST(EditMessagesTest, APasteThatDoesNotFitTheLimitIsRefused)
{
    struct Case {
        bool multiline;
        const char* clipboard;
        const char* expected;
        const char* said;
    };
    const Case cases[] = {
        {false, "cdefgh", "ab", "Left out \"cdefgh\" (6 characters): the field holds at most 5"},
        {false, "cd", "abcd", ""},
        {true, "cdefgh", "ab", "Left out \"cdefgh\" (6 characters): the field holds at most 5"},
        // The line break counts as two characters to the limit, one to the engineer.
        {true, "c\nd", "ab", "Left out \"c\xb6" "d\" (3 characters): the field holds at most 5"},
        {true, "cd", "abcd", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.multiline ? "multi-line " : "single-line ") + c.clipboard);
        TTestDriver driver;
        TTestStatusLine status;
        TEditHost host;
        auto* edit = new TEdit(&host, 3, "", 100, 10, 90, 60, 0, c.multiline);
        driver.Show(host);
        edit->SetText("ab");
        edit->LimitText(5);
        edit->SetFocus();
        edit->SetSelection(2, 2);
        QApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        edit->SendMessage(WM_PASTE);
        driver.ProcessEvents();
        EXPECT_EQ(edit->GetText(), c.expected);
        EXPECT_EQ(status.Text(), c.said);
    }
}

// A character the stored texts cannot hold ("€") is refused where it comes
// in, pasted or typed, rather than stored as '?'; the rest of the text stays,
// and what was left out is said.
TEST(EditMessagesTest, ACharacterBeyondTheStoredOnesIsRefused)
{
    for (bool multiline : {false, true}) {
        SCOPED_TRACE(multiline ? "multi-line" : "single-line");
        TTestDriver driver;
        TTestStatusLine status;
        TEditHost host;
        auto* edit = new TEdit(&host, 3, "", 100, 10, 90, 60, 0, multiline);
        driver.Show(host);
        edit->SetText("ab");
        edit->SetFocus();
        edit->SetSelection(2, 2);
        QApplication::clipboard()->setText(QString::fromUtf8("5 \u20ac"));
        edit->SendMessage(WM_PASTE);
        driver.ProcessEvents();
        EXPECT_EQ(edit->GetText(), "ab");
        EXPECT_EQ(status.WideText(), u"Left out \"5 \u20ac\": \u20ac cannot be stored");
        QKeyEvent euro(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x20AC)));
        QApplication::sendEvent(QApplication::focusWidget(), &euro);
        driver.ProcessEvents();
        EXPECT_EQ(edit->GetText(), "ab");
        EXPECT_EQ(status.WideText(), u"Left out \u20ac: a character that cannot be stored");
        // Latin-1 letters pass as ever.
        QApplication::clipboard()->setText(QString::fromUtf8("\u00f6"));
        edit->SendMessage(WM_PASTE);
        EXPECT_EQ(edit->GetText(), "ab\xf6");
    }
}

// Whatever a field leaves out of what is typed (a character the texts cannot
// hold, what does not fit, what the field does not take) is said in the
// status line in the same words, the characters left out one after another
// together; the words go with the field when it is left.
TEST(EditMessagesTest, WhatAFieldLeavesOutOfTheTypingIsSaid)
{
    struct Case {
        const char* name;
        bool multiline;
        UINT limit;
        DWORD style;
        const char* validChars;  // a filter validator's; null: none
        std::u16string typed;
        const char* kept;
        std::u16string said;
    };
    const Case cases[] = {
        {"beyond Latin-1", false, 0, 0, nullptr, u"Ma\u00df5\u20ac\u03a9", "Ma\xdf" "5",
         u"Left out \u20ac, \u03a9: characters that cannot be stored"},
        {"beyond Latin-1, multi-line", true, 0, 0, nullptr, u"Ma\u00df5\u20ac\u03a9", "Ma\xdf" "5",
         u"Left out \u20ac, \u03a9: characters that cannot be stored"},
        {"past the limit", false, 20, 0, nullptr, u"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST",
         u"Left out \"UVWXY\" (5 characters): the field holds at most 20"},
        {"past the limit, multi-line", true, 20, 0, nullptr, u"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRST",
         u"Left out \"U\" (1 character): the field holds at most 20"},
        {"a line break past the limit", true, 4, 0, nullptr, u"abc\r", "abc",
         u"Left out \"\u00b6\" (1 character): the field holds at most 4"},
        {"numbers only", false, 0, ES_NUMBER, nullptr, u"1a2", "12", u"Left out \"a\": not taken by this field"},
        {"a filter", false, 0, 0, "0-9", u"1ab2", "12", u"Left out \"ab\": not taken by this field"},
        {"nothing left out", false, 5, 0, nullptr, u"abc", "abc", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestDriver driver;
        TTestStatusLine status;
        TEditHost host;
        auto* edit = new TEdit(&host, 3, "", 100, 10, 90, 60, 0, c.multiline);
        edit->Attr.Style |= c.style;
        if (c.validChars)
            edit->SetValidator(new TFilterValidator(c.validChars));
        driver.Show(host);
        if (c.limit)
            edit->LimitText(c.limit);
        driver.Focus(host, 3);
        driver.TypeKeys(c.typed);
        EXPECT_EQ(edit->GetText(), c.kept);
        EXPECT_EQ(status.WideText(), c.said);
        driver.Focus(host, 2);
        EXPECT_EQ(status.Text(), "") << "the words go with the field";
    }
}

// What a field said goes with it also when its window goes while it has
// the focus (its editor closed as another project opens): no word stays in
// the status line under the next project.
TEST(EditMessagesTest, TheWordsGoWithTheFieldsWindow)
{
    TTestDriver driver;
    TTestStatusLine status;
    TEditHost host;
    new TEdit(&host, 3, "", 100, 10, 90, 20);
    driver.Show(host);
    driver.Focus(host, 3);
    driver.TypeKeys(u"\u20ac\u03a9");
    ASSERT_EQ(status.WideText(), u"Left out \u20ac, \u03a9: characters that cannot be stored");
    host.Destroy();
    driver.ProcessEvents();
    EXPECT_EQ(status.WideText(), u"");
}

// The words of one run of typing add up; a character that is typed starts
// the next run afresh, and so does the field's focus coming back.
TEST(EditMessagesTest, CharactersLeftOutOneAfterAnotherAreSaidTogether)
{
    TTestDriver driver;
    TTestStatusLine status;
    TEditHost host;
    auto* edit = new TEdit(&host, 3, "", 100, 10, 90, 60);
    driver.Show(host);
    edit->LimitText(3);
    driver.Focus(host, 3);
    driver.TypeKeys(u"ab\u20ac\u20acc\u03a9");
    EXPECT_EQ(edit->GetText(), "abc");
    EXPECT_EQ(status.WideText(), u"Left out \u03a9: a character that cannot be stored");
    driver.TypeKeys("de");
    EXPECT_EQ(status.Text(), "Left out \"de\" (2 characters): the field holds at most 3");
    driver.TypeKeys(u"\u03a9f");
    EXPECT_EQ(status.Text(), "Left out \"f\" (1 character): the field holds at most 3")
        << "another reason between starts afresh";
    driver.PressKey(VK_BACK);
    driver.TypeKeys("gh");
    EXPECT_EQ(status.Text(), "Left out \"h\" (1 character): the field holds at most 3");
    // The program's own texts are never said, whatever their length.
    edit->SetText("a text longer than the limit");
    EXPECT_EQ(edit->GetText(), "a text longer than the limit");
    driver.ProcessEvents();
    EXPECT_EQ(status.Text(), "Left out \"h\" (1 character): the field holds at most 3");
}

TEST(EditMessagesTest, EnterThatDoesNotFitTheLimitIsRefused)
{
    // Enter puts a line break, two characters, where the selection was.
    struct Case {
        const char* text;
        int selStart;
        int selEnd;
        const char* expected;
    };
    const Case cases[] = {
        {"abc", 3, 3, "abc\r\n"},
        {"abcd", 4, 4, "abcd"},
        {"abcd", 3, 4, "abc\r\n"},
        {"ab\r\n", 4, 4, "ab\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.selStart) + "-" + std::to_string(c.selEnd));
        TTestDriver driver;
        TEditHost host;
        auto* notes = new TEdit(&host, 3, "", 100, 10, 90, 60, 0, true);
        driver.Show(host);
        notes->SetText(c.text);
        notes->LimitText(5);
        notes->SetFocus();
        driver.ProcessEvents();
        notes->SetSelection(c.selStart, c.selEnd);
        driver.PressKey(VK_RETURN);
        EXPECT_EQ(notes->GetText(), c.expected);
    }
}

}  // namespace
