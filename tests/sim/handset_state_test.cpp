// The state file: text form, strict reading, atomic saving.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "sim/handset_state.h"
#include "sim_test_util.h"

namespace kavo::sim::test {
namespace {

// Checks the text form of a handset state in both directions, the strictness of the parser and the
// saving through a temporary file. Every parse starts from a state that DefaultState has filled,
// because the text need not name each key, and whole states are then compared with ==.
// WokenHandset ties the text to the model: a state is changed by commands and written out, or read
// in and then queried by commands.
std::string TempDir() {
  return MakeTempDir("kavo-sim-state");
}

TEST(HandsetStateFile, RoundTripsEveryProfileAndAChangedState) {
  for (const HandsetProfile& p : Profiles()) {
    SCOPED_TRACE(p.name);
    const HandsetState defaults = DefaultState(p);
    HandsetState read = DefaultState(p);
    std::string error;
    ASSERT_TRUE(ParseStateFile(FormatStateFile(defaults), p, read, error)) << error;
    EXPECT_EQ(read, defaults);

    // The state has to leave the defaults before the second round trip. `again` starts from those
    // same defaults, so a changed key that the formatter left out would otherwise go unnoticed.
    WokenHandset h(p);
    for (const char* cmd : {"c 66 34 1234 5678", "c 69 c0c1 2dff ffff ffff ffff ffff ffff ffff",
                            "c 127 0 0abc 0def", "c 253 7F7F", "c 101 34 ffff 4711"}) {
      h.Send(cmd);
    }
    h.model.SetBatteryMillivolts(2555);
    // A negative value, so the sign has to survive the text form as well.
    h.model.SetTemperature(-7);
    HandsetState again = DefaultState(p);
    ASSERT_TRUE(ParseStateFile(FormatStateFile(h.model.State()), p, again, error)) << error;
    EXPECT_EQ(again, h.model.State());
  }
}

TEST(HandsetStateFile, MissingKeysKeepTheDefaults) {
  const HandsetProfile& p = DefaultProfile();
  HandsetState s = DefaultState(p);
  std::string error;
  ASSERT_TRUE(ParseStateFile("# only two keys\n\nbattery_mv = 3000\nregister_33 = 1A07 0231\n", p, s, error))
      << error;
  HandsetState expected = DefaultState(p);
  expected.battery_mv = 3000;
  // Both the register number in the key and the two groups are hexadecimal, and the groups keep
  // their order: "1A07 0231" is stored as {0x1A07, 0x0231} under 0x33.
  expected.registers[0x33] = {0x1A07, 0x0231};
  EXPECT_EQ(s, expected);
  // Blanks around key and value are dropped, and an unrelated key ahead of the profile line does
  // not stop the search.
  EXPECT_EQ(ProfileOfStateFile("x = 1\n profile = gap \n"), "gap");
  EXPECT_EQ(ProfileOfStateFile("battery_mv = 1\n"), "");
}

TEST(HandsetStateFile, RejectsMalformedLinesNamingTheLine) {
  struct Case {
    const char* text;
    const char* error_part;
  } cases[] = {
      {"battery_mv 3000\n", "line 1: no \"=\""},
      {"# c\nbattery_mv = 30000\n", "line 2: bad value for \"battery_mv\""},
      {"battery_mv = -5\n", "bad value"},
      {"battery_mv = 3x\n", "bad value"},
      {"temperature_c = 90\n", "bad value"},
      {"feature_pack = 12345\n", "bad value"},
      {"park = 12G4\n", "bad value"},
      {"sari = 80000000\n", "bad value"},
      {"alarm_number = C471 1FFF\n", "bad value"},
      {"pc_number = 0301 FFFF FFFF FFFF FFFF FFFF FFFF FFFG\n", "bad value"},
      {"busy_number_4 = 0200 FFFF FFFF FFFF FFFF FFFF FFFF FFFF\n", "unknown key"},
      {"register_33 = 1A07\n", "bad value"},
      {"register_33 = 1A07 10000\n", "bad value"},
      {"register_99 = 0000 0000\n", "no register 99"},
      {"register_zz = 0000 0000\n", "unknown key"},
      {"colour = red\n", "unknown key \"colour\""},
      {"profile = gap\n", "belongs to profile \"gap\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HandsetState s = DefaultState(DefaultProfile());
    std::string error;
    EXPECT_FALSE(ParseStateFile(c.text, DefaultProfile(), s, error));
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
  }
  // A register the profile lacks is refused too.
  HandsetState s = DefaultState(Profile("limited"));
  std::string error;
  // The profile line matches here, so the register line alone must cause the refusal.
  EXPECT_FALSE(ParseStateFile("profile = limited\nregister_27 = 0000 003C\n", Profile("limited"), s, error));
}

TEST(HandsetStateFile, SavesAtomicallyAndKeepsTheOldFileOnFailure) {
  const std::string dir = TempDir();
  const std::string path = dir + "/state.txt";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "first\n", error)) << error;
  ASSERT_TRUE(WriteFileAtomically(path, "second\n", error)) << error;
  std::string text;
  ASSERT_TRUE(ReadTextFile(path, text));
  EXPECT_EQ(text, "second\n");
  EXPECT_NE(::access((path + ".tmp").c_str(), F_OK), 0) << "no temporary file left";

  // The temporary file cannot be made: the save fails and the file stays.
  ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0700), 0);
  // A directory now holds the temporary name. Opening it for writing fails even for root, whom
  // file permissions would not stop.
  EXPECT_FALSE(WriteFileAtomically(path, "third\n", error));
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(ReadTextFile(path, text));
  EXPECT_EQ(text, "second\n");
  ::rmdir((path + ".tmp").c_str());

  // A missing directory fails cleanly.
  EXPECT_FALSE(WriteFileAtomically(dir + "/no/such/dir/state.txt", "x", error));
  std::remove(path.c_str());
  ::rmdir(dir.c_str());
}

TEST(HandsetStateFile, ModelAnswersFromALoadedState) {
  const HandsetProfile& p = DefaultProfile();
  HandsetState s = DefaultState(p);
  std::string error;
  ASSERT_TRUE(ParseStateFile("register_00 = 4711 FFFF\npark = none\nsari = none\nbattery_mv = 3601\n", p, s,
                             error))
      << error;
  WokenHandset h(p, s);
  EXPECT_EQ(h.One("c 67 0"), "r 0 4711 FFFF");
  EXPECT_EQ(h.One("c 32"), "r 0 NONE");
  EXPECT_EQ(h.One("c 128"), "r 0 ;");
  // The reading sits in fixed columns: 25 characters are skipped and the next four are the
  // millivolts in decimal.
  EXPECT_EQ(h.One("c 123 1").substr(25, 4), "3601");
}

}  // namespace
}  // namespace kavo::sim::test
