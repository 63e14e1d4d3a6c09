// The settings dialog's work on the system variables, without its window:
// the copy it shows, and what OK does with the user's changes.

#include "varnht32/src/comm_info_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "varnht32/include/varnht32.h"
#include "varnht32/src/library_frame.h"
#include "varnht32/src/link_settings.h"
#include "varnht32/src/system_variables.h"
#include "varnht32/tests/test_support.h"

namespace {

using vnh::Setting;

std::string FileText(const std::string& path) {
  std::string text;
  return ReadWholeFile(path, text) ? text : "<no file>";
}

// Zeroes the whole field, then copies at most N - 1 characters, so the last byte always stays 0
// and a text longer than the field is cut short. With N = 8, "123456789" becomes "1234567".
template <std::size_t N>
void Put(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::strncpy(field, text, N - 1);
}

// The length is measured after Put, so it always agrees with what the field holds, even when Put
// has cut the text short.
void PutNetwork(VNHCommInfoForm& form, const char* text) {
  Put(form.network, text);
  form.network_length = static_cast<std::uint32_t>(std::strlen(form.network));
}

class CommInfoSettingsTest : public vnh_test::SegmentTest {
 protected:
  // Each helper holds the library mutex only for its one call. The test body itself never holds it
  // between calls.
  VNHCommInfoForm Fill(std::uint32_t own_address = 0xC0A80721) {  // 192.168.7.33
    VNHCommInfoForm form;
    vnh::MutexLock lock;
    vnh::FillCommInfoForm(form, own_address);
    return form;
  }
  vnh::CommInfoOutcome Apply(const VNHCommInfoForm& before, const VNHCommInfoForm& after) {
    vnh::MutexLock lock;
    return vnh::ApplyCommInfoForm(before, after);
  }
  std::int32_t Integer(Setting s) {
    vnh::MutexLock lock;
    return vnh::SettingInteger(s);
  }
};

// No own network is written here, and the other settings are left at their defaults, such as
// channel 1's node address "2".
TEST_F(CommInfoSettingsTest, TheCopyShowsTheVariables) {
  ASSERT_TRUE(WriteWholeFile(settings_file(),
                             "EnableKelmnet2\nB true\nKelmnet3NodeAddress\nI 7\n"
                             "KelmnetTCPIPChannel\nI 9\nKelmnetTransTimeOut\nI 20000\n"
                             "EnableKelmnetTCPIP\nB true\n"));
  ASSERT_EQ(InitVarnholtnet(), 1);
  VNHCommInfoForm form = Fill();
  // EnableKelmnet2 lands at index 1 and EnableKelmnetTCPIP at index 4. Every channel not named in
  // the file stays 0.
  EXPECT_EQ(std::vector<int>(form.enable, form.enable + 5), (std::vector<int>{0, 1, 0, 0, 1}));
  EXPECT_STREQ(form.node_address[0], "2");
  EXPECT_STREQ(form.node_address[2], "7");
  EXPECT_STREQ(form.own_address, "192.168.7.33");
  EXPECT_STREQ(form.tcpip_caption, "Channel 9");
  EXPECT_STREQ(form.timeout, "20000");
  // Without a network of its own, the own address's network is shown.
  EXPECT_STREQ(form.network, "192.168.7.0");
  EXPECT_EQ(form.network_length, 11u);
}

// A network set in the file wins over the one derived from the own address. It is still shown when
// there is no own address at all.
TEST_F(CommInfoSettingsTest, ASetNetworkIsShownAndNoAddressShowsNone) {
  ASSERT_TRUE(WriteWholeFile(settings_file(), "KelmnetTCPIPNetwork\nS 10.1.0.0\n"));
  ASSERT_EQ(InitVarnholtnet(), 1);
  EXPECT_STREQ(Fill().network, "10.1.0.0");
  VNHCommInfoForm form = Fill(0);
  EXPECT_STREQ(form.own_address, "<none>");
  EXPECT_STREQ(form.network, "10.1.0.0");
}

TEST_F(CommInfoSettingsTest, WithoutAnAddressOrANetworkTheNetworkIsEmpty) {
  ASSERT_EQ(InitVarnholtnet(), 1);
  VNHCommInfoForm form = Fill(0);
  EXPECT_STREQ(form.own_address, "<none>");
  EXPECT_STREQ(form.network, "");
  EXPECT_EQ(form.network_length, 0u);
}

TEST_F(CommInfoSettingsTest, OkWithoutChangesWritesNothing) {
  ASSERT_EQ(InitVarnholtnet(), 1);
  VNHCommInfoForm before = Fill();
  vnh::CommInfoOutcome outcome = Apply(before, before);
  EXPECT_FALSE(outcome.changed);
  EXPECT_FALSE(outcome.refused);
  EXPECT_TRUE(outcome.messages.empty());
  // Because the settings file does not exist before the call, its absence here shows that nothing
  // was written.
  EXPECT_FALSE(FileExists(settings_file()));
}

// An OK with a refused value takes nothing: the other changes neither hold
// nor reach the file, so the engineer never runs on half of what was typed.
TEST_F(CommInfoSettingsTest, ARefusedValueKeepsEverySettingAsItWas) {
  ASSERT_EQ(InitVarnholtnet(), 1);
  VNHCommInfoForm before = Fill();
  // Each case edits its own copy of the form. It names the field CheckCommInfoForm must point at
  // and the one message Apply must give.
  const struct {
    const char* what;
    void (*edit)(VNHCommInfoForm&);
    std::int32_t field;
    const char* message;
  } cases[] = {
      {"a node address of 1 with another channel switched on",
       [](VNHCommInfoForm& f) {
         f.enable[1] = 1;
         Put(f.node_address[0], "1");
         Put(f.timeout, "30000");
       },
       kCommInfoNode1, "Node address of Channel 1: value out of range"},
      {"a network of three numbers with the TCP/IP channel switched on",
       [](VNHCommInfoForm& f) {
         f.enable[4] = 1;
         PutNetwork(f, "10.0.0");
       },
       kCommInfoNetwork, "Default TCP/IP Network: invalid value"},
  };
  for (const auto& c : cases) {
    // A fresh copy each round keeps one case's edits out of the next.
    VNHCommInfoForm after = before;
    c.edit(after);
    vnh::CommInfoRefusal refusal = vnh::CheckCommInfoForm(before, after);
    EXPECT_EQ(refusal.field, c.field) << c.what;
    EXPECT_EQ(refusal.message, c.message) << c.what;
    vnh::CommInfoOutcome outcome = Apply(before, after);
    EXPECT_TRUE(outcome.refused) << c.what;
    EXPECT_EQ(outcome.messages, (std::vector<std::string>{c.message})) << c.what;
    // 15000 is the time-out in force before the OK, not the 30000 the first case typed alongside
    // its refused node address.
    EXPECT_EQ(Integer(Setting::kTransTimeOut), 15000) << c.what;
    EXPECT_EQ(Fill().enable[1], 0) << c.what;
    EXPECT_EQ(Fill().enable[4], 0) << c.what;
    EXPECT_FALSE(FileExists(settings_file())) << c.what;
  }
}

TEST_F(CommInfoSettingsTest, EachRefusalNamesItsFieldByItsLabelInTheOrderOfAssignment) {
  // Each case sets channel 4's node address, the time-out and the network together. The listed
  // messages must come in exactly that order.
  struct Case {
    const char* node4;
    const char* timeout;
    const char* network;
    std::vector<std::string> messages;
  } cases[] = {
      {" 12 ", "3000", "192.168.7.0", {}},
      {"128", "3600001", "192.168.7",
       {"Node address of Channel 4: value out of range", "Transmission Timeout (ms): value out of range (3000 to 3600000)",
        "Default TCP/IP Network: invalid value"}},
      {"x", "15000 ms", "1.2.3.256",
       {"Node address of Channel 4: invalid value", "Transmission Timeout (ms): invalid value (3000 to 3600000)",
        "Default TCP/IP Network: invalid value"}},
      {"2", "", "10.0.0.0.1",
       {"Transmission Timeout (ms): invalid value (3000 to 3600000)", "Default TCP/IP Network: invalid value"}},
      {"", "15000", "",
       {"Node address of Channel 4: invalid value", "Default TCP/IP Network: invalid value"}},
  };
  ASSERT_EQ(InitVarnholtnet(), 1);
  for (const Case& c : cases) {
    // Refilled each round, so `before` holds whatever the last accepted OK stored.
    VNHCommInfoForm before = Fill();
    VNHCommInfoForm after = before;
    Put(after.node_address[3], c.node4);
    Put(after.timeout, c.timeout);
    PutNetwork(after, c.network);
    vnh::CommInfoOutcome outcome = Apply(before, after);
    EXPECT_EQ(outcome.messages, c.messages) << c.node4 << " / " << c.timeout << " / " << c.network;
    EXPECT_EQ(outcome.refused, !c.messages.empty()) << c.node4;
  }
  // Only the first OK, which was refused nothing, was taken.
  EXPECT_EQ(Integer(Setting::kKelmnet4NodeAddress), 12);
  EXPECT_EQ(Integer(Setting::kTransTimeOut), 3000);
  // The file holds only the two values that changed, and the network is absent because it was
  // never a change.
  EXPECT_EQ(FileText(settings_file()),
            "KelmnetTransTimeOut\nI 3000\nKelmnet4NodeAddress\nI 12\n");
}

TEST_F(CommInfoSettingsTest, AFileThatCannotBeWrittenIsReportedAndNotTakenForSuccess) {
  ASSERT_EQ(InitVarnholtnet(), 1);
  VNHCommInfoForm before = Fill();
  VNHCommInfoForm after = before;
  after.enable[4] = 1;
  // Writes fail only during this one Apply. Resetting straight after keeps the file check below
  // unaffected.
  FileFaults::FailAllWritesFrom(1);
  vnh::CommInfoOutcome outcome = Apply(before, after);
  FileFaults::Reset();
  EXPECT_TRUE(outcome.refused);
  EXPECT_EQ(outcome.messages,
            (std::vector<std::string>{"Unable to write configuration file 'openfb.inf' !"}));
  EXPECT_FALSE(FileExists(settings_file()));
  // SettingOn is read under the library mutex, like every other setting in these tests.
  vnh::MutexLock lock;
  EXPECT_TRUE(vnh::SettingOn(Setting::kEnableTcpIp)) << "the value holds for this run";
}

// The network text the dialog accepts.
TEST(DottedAddressTest, FourDecimalNumbersUpTo255) {
  struct Case {
    const char* text;
    bool legal;
    std::uint32_t address;
  } cases[] = {
      {"192.168.7.0", true, 0xC0A80700},  {"0.0.0.0", true, 0},
      {"255.255.255.255", true, 0xFFFFFFFF}, {"010.1.2.3", true, 0x0A010203},
      {"192.168.7", false, 0},            {"1.2.3.4.5", false, 0},
      {"1.2.3.256", false, 0},            {"1..2.3", false, 0},
      {"1.2.3.", false, 0},               {" 1.2.3.4", false, 0},
      {"1.2.3.4 ", false, 0},             {"1.2.-3.4", false, 0},
      {"1000.2.3.4", false, 0},           {"", false, 0},
  };
  for (const Case& c : cases) {
    // The address is only compared for texts that are taken. For refused texts, what the parser
    // leaves in it is not checked.
    std::uint32_t address = 0;
    EXPECT_EQ(vnh::ParseDottedAddress(c.text, &address), c.legal) << '"' << c.text << '"';
    if (c.legal) {
      EXPECT_EQ(address, c.address) << c.text;
    }
  }
  // The reverse direction turns the packed word back into the same four decimal numbers.
  EXPECT_EQ(vnh::DottedAddress(0xC0A80700), "192.168.7.0");
}

}  // namespace
