// The name-order entry of a protocol, from names as the protocol
// information file gives them.

#include "plintvlr/comms/ui/channel_chooser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ChannelChooserTest, NameOrderTextsLoseTheLeadingNumber)
{
    struct Case {
        const char* name;
        int protocol;
        const char* text;
    };
    const Case cases[] = {
        {"00: Simulation(default init)", 0, "Simulation(default init) [0]"},
        {"141: Ostmark LinearLink Plus", 141, "Ostmark LinearLink Plus [141]"},
        // The first ":" beyond the first five characters is part of the name.
        {"Host Link: serial", 12, "Host Link: serial [12]"},
        {"Plain", 7, "Plain [7]"},
        {"12345: X", 8, "12345: X [8]"},
        {"07:", 7, " [7]"},
        {"", 3, " [3]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameOrderText(c.name, c.protocol), c.text) << c.name;
    // Names of any length are kept whole.
    EXPECT_EQ(NameOrderText(std::string(300, 'L'), 9), std::string(300, 'L') + " [9]");
}

}  // namespace
