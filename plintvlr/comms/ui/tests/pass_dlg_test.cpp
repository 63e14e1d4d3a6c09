// The Passwords page as an engineer uses it: typed into, applied with OK,
// record 103 checked byte for byte.

#include "sys_data_sheet_fixture.h"

#include <gtest/gtest.h>

namespace {

// Each slot is ten bytes: six characters padded with spaces, then four zero bytes. This is how the
// page writes an empty password.
const std::string kEmptySlot = "20 20 20 20 20 20 00 00 00 00 ";
const std::string kBlankSlot = "20 20 20 20 20 20 20 20 20 00 ";  // as a new project has them

// Record 103 begins 67 00, the little-endian word 0x67 = 103, followed by four ten-byte slots.
// Slots 1, 2 and 4 have edits, and slot 3 has none.
class PasswordsTest : public SysDataSheetTest {
protected:
    // CM_PASSWORDS opens the sheet straight onto the Passwords page, so no page needs to be
    // selected.
    passDlg& OpenPasswords(TSysDataSheet*& sheet)
    {
        sheet = &OpenSheet(CM_PASSWORDS);
        EXPECT_EQ(sheet->GetCurrentIndex(), kPasswordsPageIndex);
        return *sheet->GetPasswordsPage();
    }
};

TEST_F(PasswordsTest, DigitsAreTypedPaddedAndStoredAndSlotThreeKeepsWhatItHeld)
{
    Open(14, [&](adatabase&) {
        // Before OK the slots hold blanks, then "1 2" padded, then six sevens, then blanks.
        PutSystem(kRecPasswords, HexVector("67 00 " + kBlankSlot + "31 20 32 20 20 20 00 00 00 00 "
                                           "37 37 37 37 37 37 00 00 00 00 " + kBlankSlot));
    });
    TSysDataSheet* sheet = nullptr;
    passDlg& page = OpenPasswords(sheet);
    EXPECT_EQ(Text(page, IDC_PASSWORD_OFFLINE), "") << "a new project's blanks read empty";
    // A slot reads up to its first space, so 31 20 32 shows as 1.
    EXPECT_EQ(Text(page, IDC_PASSWORD_PAGE_DRIVE), "1") << "up to the first space";
    EXPECT_EQ(Text(page, IDC_PASSWORD_OVERVIEW_DRIVE), "");
    // Apply stays disabled until an edit changes.
    EXPECT_FALSE(Enabled(*sheet, IDC_PROPSHEET_APPLYNOW));

    driver.Type(page, IDC_PASSWORD_OFFLINE, "12");
    EXPECT_TRUE(Enabled(*sheet, IDC_PROPSHEET_APPLYNOW)) << "an edit tells the sheet";
    // Letters and a seventh digit cannot be typed.
    Retype(page, IDC_PASSWORD_OVERVIEW_DRIVE, "9a8B76543");
    // Letters are dropped and the digits stop at six, so 9a8B76543 keeps 987654.
    EXPECT_EQ(Text(page, IDC_PASSWORD_OVERVIEW_DRIVE), "987654");
    // Nor pasted.
    Retype(page, IDC_PASSWORD_PAGE_DRIVE, "55");
    // Ctrl+A and Ctrl+C copy 55 from the page-drive edit. The paste into the overview edit then
    // replaces all of its text.
    driver.PressKey('A', MK_CONTROL);
    driver.PressKey('C', MK_CONTROL);
    driver.Focus(page, IDC_PASSWORD_OVERVIEW_DRIVE);
    driver.PressKey('A', MK_CONTROL);
    driver.PressKey('V', MK_CONTROL);
    EXPECT_EQ(Text(page, IDC_PASSWORD_OVERVIEW_DRIVE), "55");
    Ok(*sheet);
    EXPECT_EQ(Sheet(), nullptr);
    // Slots 1, 2 and 4 come from the three edits, padded to six with 20 and ended with four zeros.
    // Slot 3 keeps its six sevens.
    EXPECT_EQ(System(kRecPasswords), HexVector("67 00 31 32 20 20 20 20 00 00 00 00 35 35 20 20 20 20 00 00 00 00 "
                                               "37 37 37 37 37 37 00 00 00 00 "
                                               "35 35 20 20 20 20 00 00 00 00"));
}

TEST_F(PasswordsTest, WithoutARecordTheEditsAreEmptyAndApplyWritesFourEmptySlots)
{
    // With record 103 deleted, OK makes it anew with four empty slots.
    Open(14, [](adatabase& db) { ASSERT_EQ(db.DeleteSystemRecord(kRecPasswords), 0); });
    TSysDataSheet* sheet = nullptr;
    passDlg& page = OpenPasswords(sheet);
    for (int id : {IDC_PASSWORD_OFFLINE, IDC_PASSWORD_PAGE_DRIVE, IDC_PASSWORD_OVERVIEW_DRIVE})
        EXPECT_EQ(Text(page, id), "") << id;
    Screenshot(*sheet, "system_settings_passwords");
    Ok(*sheet);
    EXPECT_EQ(System(kRecPasswords), HexVector("67 00 " + kEmptySlot + kEmptySlot + kEmptySlot + kEmptySlot));

    // The three fields in Tab order, the last one's Enter the sheet's OK.
    passDlg& again = OpenPasswords(sheet);
    // Tab moves from offline to page drive to overview drive, and Enter in the last edit closes
    // the sheet as OK does. The overview digits land in slot 4 while slot 3 stays empty.
    driver.Focus(again, IDC_PASSWORD_OFFLINE);
    driver.TypeKeys("1");
    driver.PressKey(VK_TAB);
    driver.TypeKeys("22");
    driver.PressKey(VK_TAB);
    driver.TypeKeys("333");
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    EXPECT_EQ(Sheet(), nullptr);
    EXPECT_EQ(System(kRecPasswords), HexVector("67 00 31 20 20 20 20 20 00 00 00 00 32 32 20 20 20 20 00 00 00 00 " +
                                               kEmptySlot + "33 33 33 20 20 20 00 00 00 00"));
}

TEST_F(PasswordsTest, ANewProjectsBlankSlotsAreAllWrittenInTheFormOfAnEmptyPassword)
{
    // As a new project has the record: nine blanks and a zero byte per slot.
    Open(14, [&](adatabase&) {
        // Each blank slot, nine spaces and a zero, is rewritten as six spaces and four zeros, even
        // though no edit was touched.
        PutSystem(kRecPasswords, HexVector("67 00 " + kBlankSlot + kBlankSlot + kBlankSlot + kBlankSlot));
    });
    TSysDataSheet* sheet = nullptr;
    OpenPasswords(sheet);
    Ok(*sheet);
    EXPECT_EQ(System(kRecPasswords), HexVector("67 00 " + kEmptySlot + kEmptySlot + kEmptySlot + kEmptySlot))
        << "the slot no edit shows as well";
}

TEST_F(PasswordsTest, AShortRecordReadsWhatItHoldsAndKeepsItsMissingSlotsEmpty)
{
    // After its number, the record holds only three characters of slot one. Panel type 9 shows the
    // same page.
    Open(9, [&](adatabase&) { PutSystem(kRecPasswords, HexVector("67 00 34 34 34")); });
    TSysDataSheet* sheet = nullptr;
    passDlg& page = OpenPasswords(sheet);
    EXPECT_EQ(Text(page, IDC_PASSWORD_OFFLINE), "444");
    Ok(*sheet);
    // The short slot is padded to ten bytes, and the three missing slots are written empty.
    EXPECT_EQ(System(kRecPasswords),
              HexVector("67 00 34 34 34 20 20 20 00 00 00 00 " + kEmptySlot + kEmptySlot + kEmptySlot));
}

}  // namespace
