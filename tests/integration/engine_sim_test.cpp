// The real engine (termios port, worker thread, terminal loader, mailbox) talks to the
// simulated handset on a pseudo-terminal, the way the dialogue will: commands in
// brace notation are posted to the mailbox, received bytes are popped and cut into
// lines at CR LF.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "xml/xml_access.h"
#include "serial/dect_download.h"
#include "serial/my_api.h"
#include "serial/my_loader.h"
#include "sim/handset_model.h"
#include "sim/handset_profile.h"
#include "sim/handset_server.h"
#include "values/vartype.h"

namespace {

using namespace std::chrono_literals;
using kavo::sim::HandsetModel;
using kavo::sim::HandsetServer;

class EngineWithSimulatedHandset : public ::testing::Test {
protected:
  void SetUp() override { StartHandset("vyx"); }

  void TearDown() override {
    Disconnect();
    if (server) server->Stop();
  }

  void StartHandset(const std::string& profileName) {
    const kavo::sim::HandsetProfile* profile = kavo::sim::FindProfile(profileName);
    ASSERT_NE(profile, nullptr) << profileName;
    HandsetServer::Options options;
    options.byte_time = 20us;  // faster than 19200 baud: the test is about content
    server = std::make_unique<HandsetServer>(HandsetModel(*profile), options);
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
    Connect();
  }

  // The owner's order: interface, loader, Setup, engine, Start.
  void Connect() {
    api = std::make_unique<CMyApi>();
    loader = std::make_unique<CMyLoader>();
    ASSERT_EQ(loader->Setup(CXmlNode(), api.get()), 0);
    engine = std::make_unique<CDectDownload>();
    ASSERT_EQ(engine->Start(loader.get(), (server->PortPath() + "(Silabser-sim)").c_str()), 0);
    received.clear();
  }

  // The owner's order when closing: stop until ended, then engine, loader, interface.
  void Disconnect() {
    if (engine) {
      for (int attempt = 0; attempt < 10 && !engine->Stop(true); ++attempt) {
      }
    }
    engine.reset();
    loader.reset();
    api.reset();
  }

  // Posts a command, retrying while the single outgoing slot is still taken.
  void Post(const char* brace) {
    CVartype command;
    command.EnsureType(typeIdVector);
    ASSERT_GT(command.Value()->FromText(brace), 0) << brace;
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!api->PostCommand(command)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "mailbox never freed for " << brace;
      std::this_thread::sleep_for(1ms);
    }
  }

  // The next line the handset sent, without its CR LF; "" after a time-out (and the
  // test fails).
  std::string NextLine(std::chrono::milliseconds timeout = 5000ms) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      std::size_t end = received.find("\r\n");
      if (end != std::string::npos) {
        std::string line = received.substr(0, end);
        received.erase(0, end + 2);
        return line;
      }
      std::uint8_t byte;
      if (api->PopReceivedByte(byte)) {
        received.push_back(static_cast<char>(byte));
        continue;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "no answer line; received so far: \"" << received << "\"";
        return "";
      }
      std::this_thread::sleep_for(1ms);
    }
  }

  std::string Ask(const char* brace) {
    Post(brace);
    return NextLine();
  }

  // The wake-up as the dialogue types it: one character per tick.
  void Wake() {
    for (const char* piece : {"{20h}", "{' C'}", "{' '}", "{'3'}", "{0dh}", "{0ah}"}) Post(piece);
    EXPECT_EQ(NextLine().substr(0, 3), "r 0");
  }

  std::unique_ptr<HandsetServer> server;
  std::unique_ptr<CMyApi> api;
  std::unique_ptr<CMyLoader> loader;
  std::unique_ptr<CDectDownload> engine;
  std::string received;
};

TEST_F(EngineWithSimulatedHandset, WakesAndIdentifiesTheHandset) {
  Wake();
  std::string identity = Ask("{'c 34'0dh 0ah}");
  ASSERT_GE(identity.size(), 10u) << identity;
  EXPECT_EQ(identity.substr(0, 4), "r 0 ");
  // Manufacturer code: five hex characters from position 4; the serial number from 9.
  for (char c : identity.substr(4)) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << identity;

  std::string firmware = Ask("{'c 1b'0dh 0ah}");
  EXPECT_EQ(firmware.substr(0, 4), "r 0 ");
  EXPECT_GT(firmware.size(), 4u);

  // Battery: millivolts as four decimal digits at positions 25 to 28.
  std::string battery = Ask("{'c 123 1'0dh 0ah}");
  ASSERT_GE(battery.size(), 29u) << battery;
  int millivolts = std::stoi(battery.substr(25, 4));
  EXPECT_GT(millivolts, 2000) << battery;
  EXPECT_LT(millivolts, 5000) << battery;

  std::string pack = Ask("{'c 254'0dh 0ah}");
  ASSERT_GE(pack.size(), 8u) << pack;
  EXPECT_EQ(pack.substr(0, 4), "r 0 ");
  EXPECT_NE(std::stoul(pack.substr(4, 4), nullptr, 16), 0u) << pack;
}

// Every register of the command set reads back as "r 0" and two words of four hex
// digits, or "r 1" where the handset does not support it.
TEST_F(EngineWithSimulatedHandset, ReadsEveryRegister) {
  Wake();
  const char* registers[] = {"0", "27", "28", "29", "2a", "2b", "2c", "33", "34", "35", "38", "39", "3a", "43"};
  for (const char* reg : registers) {
    std::string command = std::string("{'c 67 ") + reg + "'0dh 0ah}";
    std::string answer = Ask(command.c_str());
    SCOPED_TRACE(command + " -> " + answer);
    if (answer.rfind("r 1", 0) == 0) continue;
    ASSERT_EQ(answer.substr(0, 4), "r 0 ");
    if (std::string(reg) == "34") continue;  // the access code is a digit string
    ASSERT_GE(answer.size(), 13u);
    EXPECT_EQ(answer[8], ' ');
    for (int i : {4, 5, 6, 7, 9, 10, 11, 12}) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(answer[i])));
  }
}

// A write is answered with the register's new content, which survives a new
// connection: the handset keeps it, not the engine.
TEST_F(EngineWithSimulatedHandset, WrittenRegisterSurvivesAReconnect) {
  Wake();
  std::string written = Ask("{'c 66 39 0001 0002'0dh 0ah}");
  EXPECT_EQ(written, "r 0 0001 0002");
  EXPECT_EQ(Ask("{'c 4'0dh 0ah}").substr(0, 3), "r 0");

  Disconnect();
  Connect();
  Wake();
  EXPECT_EQ(Ask("{'c 67 39'0dh 0ah}"), "r 0 0001 0002");
}

TEST_F(EngineWithSimulatedHandset, UnknownCommandIsNotUnderstood) {
  Wake();
  EXPECT_EQ(Ask("{'c 77 1'0dh 0ah}"), "= ?");
  // The handset is still there afterwards.
  EXPECT_EQ(Ask("{'c 67 33'0dh 0ah}").substr(0, 4), "r 0 ");
}

// The handset taken out of the cradle says "r6"; the engine keeps serving the port
// until its owner stops it, and stopping still works.
TEST_F(EngineWithSimulatedHandset, HandsetLeavingTheCradleIsReportedAndStopWorks) {
  Wake();
  server->TakeOutOfCradle();
  EXPECT_EQ(NextLine(), "r6");
  EXPECT_EQ(engine->Status(), 1);
  EXPECT_TRUE(engine->Stop(true));
  EXPECT_EQ(engine->Status(), 13);
}

}  // namespace
