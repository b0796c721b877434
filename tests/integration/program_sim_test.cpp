// The program headless with the real engine and the simulated handset
// (kavo-handset-sim) on a pseudo-terminal, on the real clock: the cradle found by the
// timer-driven search, wake-up, identification, goodbye, reconnection after "r6",
// a handset that falls silent and comes back, and a port without permission.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/app_test_support.h"
#include "app/simulated_handset.h"
#include "real_time_ticks.h"
#include "serial/port_list.h"

namespace {

const std::string kSimulator = std::string(KAVO_BINARY_DIR) + "/src/sim/kavo-handset-sim";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ProgramWithSimulatedHandset : public ::testing::Test {
protected:
  void Build(const std::vector<std::string>& arguments) {
    TFormMain::TStartContext start;
    start.arguments = arguments;
    start.dialogs = &dialogs_;
    start.simulatorProgram = kSimulator;
    start.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
    form_ = std::make_unique<TFormMain>(nullptr, start);
  }
  void TearDown() override { form_.reset(); }

  /// Runs the 100 ms timer on the real clock (only while it is enabled, as the window
  /// does) until done() or the time is up; true when done.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return RunTicksUntil(*form_, done, limit);
  }
  bool Reaches(TLinkState state, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return RunUntil([&] { return form_->State().LinkState == state; }, limit);
  }
  /// Ready with the read-all run of the connection ended.
  bool ReadsAll(std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    return RunUntil(
        [&] {
          return form_->State().LinkState == TLinkState::Ready && form_->Run().ReadAllStep == 0;
        },
        limit);
  }
  std::string Trace() const { return form_->RichEditDebug->Text(); }

  apptest::TempWorkDir dir_;
  apptest::ScriptedDialogs dialogs_;
  std::unique_ptr<TFormMain> form_;
};

TEST_F(ProgramWithSimulatedHandset, ConnectsIdentifiesSaysGoodbyeAndReconnectsAfterR6) {
  Build({"SIMULATE=gap", "ADVANCED"});
  ASSERT_TRUE(form_->Simulator().Running()) << form_->Simulator().Error();
  form_->UserShow();
  EXPECT_EQ(form_->ComboBoxComPort->Text(), form_->Simulator().Port() + "(Silabser-sim)");
  ASSERT_TRUE(form_->SpeedButtonStart->Enabled());

  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  ASSERT_TRUE(RunUntil([&] { return form_->State().IdentifiedSerialNumber == 0x1E242; },
                       std::chrono::seconds(10)))
      << Trace();
  // The read-all run over the line ends well within the handset-lost time-out (46 ticks).
  int ticks = -1;
  ASSERT_TRUE(RunUntil(
      [&] {
        ++ticks;
        return form_->Run().ReadAllStep == 0 && form_->State().LinkState == TLinkState::Ready;
      },
      std::chrono::seconds(10)));
  EXPECT_LE(ticks, 35) << "ticks of the read-all run";
  RecordProperty("read_all_ticks", ticks);
  ASSERT_TRUE(ReadsAll()) << Trace();
  EXPECT_EQ(form_->EditFirmware->Text(), "G6 04.02 KAVELIN GAP");
  EXPECT_EQ(form_->ComboBoxFeaturePack->Text(), "GAP");
  EXPECT_FALSE(form_->EditBattery->Text().empty());
  EXPECT_TRUE(Has(form_->Caption(), "123458")) << form_->Caption();
  EXPECT_TRUE(Has(Trace(), "===== TIMEOUT_PRE!"));
  EXPECT_TRUE(Has(Trace(), ">: {'c 34'0dh 0ah}"));

  // The handset is taken out of the cradle: "r6", then the connection starts again.
  ASSERT_EQ(::kill(form_->Simulator().Pid(), SIGUSR1), 0);
  ASSERT_TRUE(RunUntil([&] { return Has(Trace(), "<(0x0a):r6\r\n"); }, std::chrono::seconds(5)));
  ASSERT_TRUE(ReadsAll()) << Trace();
  EXPECT_TRUE(form_->SpeedButtonStart->Down());

  // The technician releases the button: "c 4", and the port is closed on its answer.
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  ASSERT_TRUE(Reaches(TLinkState::Disconnected)) << Trace();
  EXPECT_FALSE(form_->Link().IsOpen());
  EXPECT_TRUE(Has(Trace(), ">: {'c 4'0dh 0ah}"));
  EXPECT_TRUE(Has(Trace(), "===== PORT closed!"));
}

TEST_F(ProgramWithSimulatedHandset, TheTimerFindsACradlePluggedInLater) {
  Build({"ADVANCED"});
  std::vector<std::string> cradles;
  for (const std::string& port : EnumerateSerialPorts()) {
    if (Has(port, "Silabser")) cradles.push_back(port);
  }
  if (!cradles.empty()) GTEST_SKIP() << "a cradle is attached to this machine";
  form_->UserShow();
  EXPECT_FALSE(form_->Run().PortChosen);
  EXPECT_TRUE(form_->TimerTick->Enabled());
  EXPECT_FALSE(form_->SpeedButtonStart->Enabled());
  ASSERT_FALSE(RunUntil([&] { return form_->Run().PortChosen; }, std::chrono::milliseconds(300)));

  // The cradle (here the simulated handset) appears: the next tick selects it.
  TSimulatedHandset cradle;
  ASSERT_TRUE(cradle.Start(kSimulator, {}, "Silabser-sim")) << cradle.Error();
  ASSERT_TRUE(RunUntil([&] { return form_->Run().PortChosen; }, std::chrono::seconds(2)));
  EXPECT_EQ(form_->ComboBoxComPort->Text(), cradle.Port() + "(Silabser-sim)");
  EXPECT_FALSE(form_->TimerTick->Enabled());
  EXPECT_TRUE(form_->SpeedButtonStart->Enabled());
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  EXPECT_TRUE(ReadsAll()) << Trace();
  form_.reset();  // the connection ends before the handset goes
}

// Whether a user who owns none of the path may run the program at path.
bool OthersCanRun(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !(info.st_mode & S_IXOTH)) return false;
  for (std::filesystem::path folder = path.parent_path(); !folder.empty();
       folder = folder.parent_path()) {
    if (::stat(folder.c_str(), &info) != 0 || !(info.st_mode & S_IXOTH)) return false;
    if (folder == folder.root_path()) break;
  }
  return true;
}

// The ordinary user's session of the test below; its exit code says how far it got.
int RunAsOrdinaryUser(const std::string& folder, const std::string& simulator) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::chdir(folder.c_str()) != 0) {
          return 2;
        }
        if (::access(simulator.c_str(), X_OK) != 0) {
          std::fprintf(stderr, "the user cannot run %s\n", simulator.c_str());
          return 6;
        }
        TFormMain::TStartContext start;
        start.arguments = {"SIMULATE", "ADVANCED"};
        start.simulatorProgram = simulator;
        TFormMain form(nullptr, start);
        if (!form.Simulator().Running()) return 3;
        form.UserShow();
        form.SpeedButtonStart->UserClick();
        const auto runUntilReady = [&form] {
          for (int i = 0; i < 150 && form.State().LinkState != TLinkState::Ready; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (form.TimerTick->Enabled()) form.TimerTick->OnTimer(form.TimerTick);
          }
          return form.State().LinkState == TLinkState::Ready;
        };
        if (!runUntilReady()) return 4;
        ::kill(form.Simulator().Pid(), SIGUSR1);
        for (int i = 0; i < 50 && form.State().LinkState == TLinkState::Ready; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          form.TimerTick->OnTimer(form.TimerTick);
        }
        if (!runUntilReady()) return 5;
        return 0;
      }

// As a technician who is not root: the simulator's port is theirs, and a
// reconnection after "r6" opens it again (the exclusive open of the first
// connection must not lock them out). Runs in a child process that has become
// "nobody" for good. The build folder may be closed to other users (a checkout under
// a private home), so the user runs a copy of the simulator from a folder of its own.
TEST(ProgramAsAnOrdinaryUser, ConnectsAndReconnectsToTheSimulatedHandset) {
  if (::geteuid() != 0) {
    // Continuous integration runs as root: there the test must run, never skip.
    ASSERT_EQ(std::getenv("CI"), nullptr) << "needs root to become another user";
    GTEST_SKIP() << "runs as the user it is: covered by the other tests";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string home = (std::filesystem::temp_directory_path() / "kavo-user-XXXXXX").string();
  std::string folder = home;
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  struct Removed {
    std::string path;
    ~Removed() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removed{folder};
  const std::string simulator = folder + "/kavo-handset-sim";
  std::error_code error;
  std::filesystem::copy_file(kSimulator, simulator, error);
  ASSERT_FALSE(error) << "copying " << kSimulator << ": " << error.message();
  ASSERT_EQ(::chmod(simulator.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(OthersCanRun(simulator))
      << folder << " is closed to other users: set TMPDIR to a folder that they may enter";
  EXPECT_EXIT(std::_Exit(RunAsOrdinaryUser(folder, simulator)), ::testing::ExitedWithCode(0), "");
}

TEST_F(ProgramWithSimulatedHandset, AHandsetThatFallsSilentIsDroppedAndFoundAgain) {
  Build({"SIMULATE", "ADVANCED"});
  ASSERT_TRUE(form_->Simulator().Running()) << form_->Simulator().Error();
  form_->UserShow();
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  ASSERT_TRUE(ReadsAll()) << Trace();

  // The handset stops answering (its process is stopped; what the tool sends waits
  // in the line).
  ASSERT_EQ(::kill(form_->Simulator().Pid(), SIGSTOP), 0);
  form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
  ASSERT_TRUE(RunUntil([&] { return Has(Trace(), ": state=4 ===== TIMEOUT!"); },
                       std::chrono::seconds(8)))
      << Trace();
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  ASSERT_TRUE(RunUntil([&] { return Has(Trace(), "===== TIMEOUT_RETRY!"); },
                       std::chrono::seconds(5)));

  // It answers again: the tool finds it by itself while the button is down.
  ASSERT_EQ(::kill(form_->Simulator().Pid(), SIGCONT), 0);
  ASSERT_TRUE(Reaches(TLinkState::Ready, std::chrono::seconds(20))) << Trace();
  EXPECT_EQ(form_->State().IdentifiedSerialNumber, 0x1E240);
}

// The cradle is unplugged while the handset lies idle in it: the engine sees its port
// go at once, and within a second the window says so instead of "Handset ready".
TEST_F(ProgramWithSimulatedHandset, ACradleUnpluggedWhileIdleIsReportedWithinASecond) {
  Build({"SIMULATE", "ADVANCED"});
  ASSERT_TRUE(form_->Simulator().Running()) << form_->Simulator().Error();
  form_->UserShow();
  const std::string port = form_->Simulator().Port();
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  ASSERT_TRUE(ReadsAll()) << Trace();
  const std::string ready = form_->Language().Text("labelStatus14");
  ASSERT_EQ(form_->EditStatusBar->Text(), ready);

  // Its far side goes away with the process: the pseudo-terminal hangs up.
  ASSERT_EQ(::kill(form_->Simulator().Pid(), SIGKILL), 0);
  std::string expected = form_->Language().Text("labelPortMissing");
  ASSERT_NE(expected.find("%1"), std::string::npos);
  expected.replace(expected.find("%1"), 2, port);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunUntil([&] { return form_->EditStatusBar->Text() == expected; },
                       std::chrono::milliseconds(1000)))
      << form_->EditStatusBar->Text() << "\n" << Trace();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1100));
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  EXPECT_EQ(form_->State().LinkState, TLinkState::Disconnected);
  EXPECT_FALSE(form_->SpeedButtonStart->Down()) << "ready to connect once it is back";
  EXPECT_FALSE(form_->Link().IsOpen());
}

TEST_F(ProgramWithSimulatedHandset, APortWithoutPermissionIsReportedWithTheCure) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the port away and take a user's id";
  Build({"SIMULATE", "ADVANCED", "EN"});
  ASSERT_TRUE(form_->Simulator().Running()) << form_->Simulator().Error();
  const std::string port = form_->Simulator().Port();
  form_->UserShow();
  // The port belongs to root alone: no group may be joined for it.
  ASSERT_EQ(::chown(port.c_str(), 0, 5), 0);
  ASSERT_EQ(::chmod(port.c_str(), 0600), 0);
  if (::seteuid(65534) != 0) GTEST_SKIP() << "running as root without the right to change user";
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  const bool reported = Reaches(TLinkState::Disconnected, std::chrono::seconds(5));
  ASSERT_EQ(::seteuid(0), 0);
  ASSERT_TRUE(reported) << Trace();
  EXPECT_FALSE(form_->SpeedButtonStart->Down());
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  const std::string status = form_->EditStatusBar->Text();
  EXPECT_TRUE(Has(status, "No permission for " + port)) << status;
  EXPECT_TRUE(Has(status, "60-kavo-cradle.rules")) << status;
  EXPECT_FALSE(Has(status, "usermod")) << status;

  // Given to a group the technician may join, the advice names that group.
  ASSERT_EQ(::chmod(port.c_str(), 0660), 0);
  if (::seteuid(65534) != 0) GTEST_SKIP();
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  const bool again = RunUntil([&] { return !form_->SpeedButtonStart->Down(); },
                              std::chrono::seconds(5));
  ASSERT_EQ(::seteuid(0), 0);
  ASSERT_TRUE(again);
  EXPECT_TRUE(Has(form_->EditStatusBar->Text(), "sudo usermod -aG tty nobody"))
      << form_->EditStatusBar->Text();
}

TEST_F(ProgramWithSimulatedHandset, SimulateStartsAndEndsTheSimulatorWithTheWindow) {
  Build({"simulate=basic"});
  ASSERT_TRUE(form_->Simulator().Running()) << form_->Simulator().Error();
  const std::string port = form_->Simulator().Port();
  const pid_t pid = form_->Simulator().Pid();
  bool listed = false;
  for (const std::string& entry : EnumerateSerialPorts()) listed |= entry == port + "(Silabser-sim)";
  EXPECT_TRUE(listed);
  form_.reset();
  for (const std::string& entry : EnumerateSerialPorts()) EXPECT_FALSE(Has(entry, port));
  EXPECT_NE(::kill(pid, 0), 0) << "the simulator ends with the window";

  // An unknown profile: the simulator refuses it, the window says so and runs on.
  Build({"SIMULATE=no-such-handset"});
  EXPECT_FALSE(form_->Simulator().Running());
  EXPECT_TRUE(Has(Trace(), "The simulated handset could not be started"));
  // Without the word nothing simulated appears.
  Build({});
  EXPECT_FALSE(form_->Simulator().Running());
}

}  // namespace
