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

// A port the user may not open: DL_COM_OPEN_ERROR, the reason, and advice that can be
// followed. Run as root (as in CI), root would open anything, so each case takes the
// effective user id of "nobody" for the length of the open. The advice names a group
// to join only where that group may read and write the port and is not root's.
struct PermissionCase {
  const char* title;
  gid_t group;
  mode_t mode;
  TPortProblem problem;
  const char* modeText;
  const char* advice;
  const char* notAdvice;
};

class NoPermission : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(NoPermission, IsComOpenErrorWithAdviceThatCanBeFollowed) {
  const PermissionCase& c = GetParam();
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  if (const std::string why = TryPortAsNobody(pty, c.group, c.mode); !why.empty()) {
    GTEST_SKIP() << why;
  }
  CDectDownload engine;
  CScriptLoader loader;
  const TDownloadStatus started = engine.Start(&loader, pty.SlavePath().c_str());
  const bool ended = WaitFor([&] { return engine.HasEnded(); });
  const std::string advice = engine.LastOsErrorAdvice();
  const TPortOpenFailure failure = engine.LastOsFailure();
  ASSERT_EQ(seteuid(0), 0);
  ASSERT_EQ(started, DL_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(engine.Status(), DL_COM_OPEN_ERROR);
  EXPECT_EQ(engine.LastOsError(), EACCES);
  EXPECT_EQ(engine.LastOsErrorText(), "Permission denied");
  EXPECT_EQ(failure.problem, c.problem);
  EXPECT_NE(advice.find("Permission denied"), std::string::npos) << advice;
  EXPECT_NE(advice.find(c.modeText), std::string::npos) << advice;
  EXPECT_NE(advice.find(c.advice), std::string::npos) << advice;
  EXPECT_EQ(advice.find(c.notAdvice), std::string::npos) << advice;
  EXPECT_FALSE(loader.initDone.load());
}

// Group 5 is tty on Debian, not among nobody's groups.
const PermissionCase kPermissionCases[] = {
    {"GroupMayUseIt", 5, 0660, TPortProblem::JoinGroup, "crw-rw----", "usermod -aG tty nobody",
     "60-kavo-cradle.rules"},
    {"OnlyTheOwner", 5, 0600, TPortProblem::InstallRule, "crw-------", "60-kavo-cradle.rules",
     "usermod"},
    {"GroupMayOnlyRead", 5, 0640, TPortProblem::InstallRule, "crw-r-----", "60-kavo-cradle.rules",
     "usermod"},
};
INSTANTIATE_TEST_SUITE_P(Modes, NoPermission, ::testing::ValuesIn(kPermissionCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(PortAccess, PermissionCureByOwnerGroupAndMode) {
  const struct {
    const char* group;
    const char* mode;
    bool userInGroup;
    TPortProblem cure;
  } cases[] = {
      {"dialout", "crw-rw----", false, TPortProblem::JoinGroup},
      {"dialout", "crw-rw----", true, TPortProblem::InstallRule},  // in it, still refused
      {"dialout", "crw-------", false, TPortProblem::InstallRule},
      {"dialout", "crw-r-----", false, TPortProblem::InstallRule},
      {"dialout", "crw--w----", false, TPortProblem::InstallRule},
      {"root", "crw-rw----", false, TPortProblem::InstallRule},  // never join root's group
      {"0", "crw-rw----", false, TPortProblem::InstallRule},
      {"dialout", "crw", false, TPortProblem::InstallRule},  // a short mode text is no group right
  };
  for (const auto& c : cases) {
    TPortAccess access;
    access.exists = true;
    access.owner = "root";
    access.group = c.group;
    access.mode = c.mode;
    access.user = "tech";
    access.userInGroup = c.userInGroup;
    EXPECT_EQ(PermissionProblem(access), c.cure) << c.group << " " << c.mode << " " << c.userInGroup;
  }
  TPortAccess gone;
  EXPECT_EQ(PermissionProblem(gone), TPortProblem::InstallRule);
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
    TPortProblem problem;
  } cases[] = {
      {EBUSY, "Another program", TPortProblem::Busy},
      {ENOENT, "not plugged in", TPortProblem::Missing},
      {ENODEV, "unplugged", TPortProblem::Missing},
      {ENOTTY, "not a serial port", TPortProblem::NotAPort},
      {EINVAL, "line settings", TPortProblem::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string advice = PortOpenAdvice("/dev/ttyUSB0", c.error);
    EXPECT_EQ(ClassifyPortOpenFailure("/dev/ttyUSB0", c.error).problem, c.problem);
    EXPECT_EQ(advice.rfind("/dev/ttyUSB0: ", 0), 0u) << advice;
    EXPECT_NE(advice.find(c.words), std::string::npos) << advice;
  }
}

}  // namespace
