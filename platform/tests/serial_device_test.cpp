// The serial line on a pseudo-terminal: opened exclusively, and left as it
// was found when it closes, so the next program can open it.

#include "platform/base/serial_device.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class SerialDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        device_ = ::ptsname(master_);
        // The other side keeps the terminal (and its modes) alive between opens.
        watcher_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(watcher_, 0);
    }
    void TearDown() override
    {
        if (watcher_ >= 0)
            ::close(watcher_);
        if (master_ >= 0)
            ::close(master_);
    }

    // The terminal's exclusive mode, which refuses every open but root's.
    bool Exclusive() const
    {
        int on = 0;
        EXPECT_EQ(::ioctl(watcher_, TIOCGEXCL, &on), 0);
        return on != 0;
    }

    int master_ = -1;
    int watcher_ = -1;
    std::string device_;
};

}  // namespace

TEST_F(SerialDeviceTest, TheExclusiveHoldEndsWithTheClose)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TSerialDevice port;
        std::string error;
        ASSERT_TRUE(port.Open(device_, 19200, &error)) << error;
        EXPECT_TRUE(Exclusive());
        port.Close();
        EXPECT_FALSE(Exclusive()) << "the next program would find the port busy";
    }
    {
        TSerialDevice port;
        ASSERT_TRUE(port.Open(device_, 19200));
    }  // closed by its destructor
    EXPECT_FALSE(Exclusive());
}

TEST_F(SerialDeviceTest, ARefusedOpenLeavesTheHolderExclusive)
{
    TSerialDevice holder;
    ASSERT_TRUE(holder.Open(device_, 19200));
    TSerialDevice second;
    std::string error;
    EXPECT_FALSE(second.Open(device_, 19200, &error));
    EXPECT_NE(error.find("busy"), std::string::npos) << error;
    EXPECT_TRUE(Exclusive()) << "the refused open took the holder's hold away";
}
