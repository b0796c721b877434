// A port the user may not open: status 8, and the reason and the advice the window
// shows the technician.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pty_pair.h"
#include "script_loader.h"
#include "serial/dect_download.h"
#include "serial/platform/port_access.h"

namespace {

// Runs as an ordinary user: a tty of ours with mode 0 is closed to us. Run as root
// (as in CI), root would open anything, so the test takes the effective user id of
// "nobody" for the length of the open and returns to root afterwards.
TEST(PortAccess, NoPermissionIsComOpenErrorWithTheReason) {
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const bool root = geteuid() == 0;
  if (root) {
    // Group 5 (tty on Debian) is not among root's groups, so the advice must
    // name it as the group to join.
    ASSERT_EQ(chown(pty.SlavePath().c_str(), 0, 5), 0);
    ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0600), 0);
    if (seteuid(65534) != 0) {
      GTEST_SKIP() << "running as root without the right to change the effective user";
    }
  } else {
    ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0), 0);
  }
  CDectDownload engine;
  CScriptLoader loader;
  const std::int32_t started = engine.Start(&loader, pty.SlavePath().c_str());
  const bool ended = WaitFor([&] { return engine.HasEnded(); });
  const std::string advice = engine.LastOsErrorAdvice();
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
  ASSERT_EQ(started, 0);
  ASSERT_TRUE(ended);
  EXPECT_EQ(engine.Status(), DL_COM_OPEN_ERROR);
  EXPECT_EQ(engine.LastOsError(), EACCES);
  EXPECT_EQ(engine.LastOsErrorText(), "Permission denied");
  // Owner, group and mode of the node, and what to do about it.
  EXPECT_NE(advice.find("Permission denied"), std::string::npos) << advice;
  EXPECT_NE(advice.find(root ? "crw-------" : "c---------"), std::string::npos) << advice;
  EXPECT_NE(advice.find("usermod -aG"), std::string::npos) << advice;
  EXPECT_FALSE(loader.initDone.load());
}

TEST(PortAccess, DescribesTheNode) {
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0620), 0);
  const TPortAccess a = DescribePortAccess(pty.SlavePath());
  EXPECT_TRUE(a.exists);
  EXPECT_EQ(a.mode, "crw--w----");
  EXPECT_FALSE(a.owner.empty());
  EXPECT_FALSE(a.group.empty());
  EXPECT_FALSE(a.user.empty());
  EXPECT_FALSE(DescribePortAccess("/dev/kavo-no-such-port").exists);
}

TEST(PortAccess, AdviceByReason) {
  const struct {
    int error;
    const char* words;
  } cases[] = {
      {EBUSY, "Another program"},
      {ENOENT, "not plugged in"},
      {ENODEV, "unplugged"},
      {ENOTTY, "not a serial port"},
      {EINVAL, "line settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string advice = PortOpenAdvice("/dev/ttyUSB0", c.error);
    EXPECT_EQ(advice.rfind("/dev/ttyUSB0: ", 0), 0u) << advice;
    EXPECT_NE(advice.find(c.words), std::string::npos) << advice;
  }
}

}  // namespace
