// The serial setting codes of record 100: recommended settings turned into
// codes, and the text the offer shows.

#include "plintvlr/comms/serial_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialCodesTest, SettingsBecomeCodesOnlyInsideTheTables)
{
    struct Case {
        long baud;
        int data;
        int stop;
        char parity;
        std::optional<SerialCodes> codes;  // {baud, parity, stop, data}
    };
    const Case cases[] = {
        {110, 7, 1, 'N', SerialCodes{0, 1, 1, 2}},
        {9600, 8, 1, 'N', SerialCodes{7, 1, 1, 3}},
        {9600, 8, 2, 'N', SerialCodes{7, 1, 3, 3}},
        {4800, 7, 2, 'O', SerialCodes{6, 2, 3, 2}},
        {19200, 8, 1, 'E', SerialCodes{8, 3, 1, 3}},
        {57600, 8, 1, 'N', std::nullopt},
        {9600, 6, 1, 'N', std::nullopt},
        {9600, 8, 3, 'N', std::nullopt},
        {9600, 8, 1, 'M', std::nullopt},
        {9600, 8, 1, 'n', std::nullopt},
        {0, 8, 1, 'N', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.baud << "," << c.data << "," << c.stop << "," << c.parity);
        EXPECT_EQ(SerialCodesFor(c.baud, c.data, c.stop, c.parity), c.codes);
    }
}

TEST(SerialCodesTest, SettingsText)
{
    struct Case {
        SerialCodes codes;
        const char* text;
    };
    const Case cases[] = {
        {SerialCodes{7, 3, 1, 3}, " 9600,8,1,Even"},
        {SerialCodes{8, 1, 1, 3}, " 19200,8,1,None"},
        {SerialCodes{0, 2, 3, 2}, " 110,7,2,Odd"},
        // A code outside its table leaves its part empty.
        {SerialCodes{9, 0, 2, 4}, " ,,,"},
        {SerialCodes{255, 4, 0, 1}, " ,,,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialSettingsText(c.codes), c.text);
}

}  // namespace
