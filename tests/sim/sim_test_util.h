#pragma once
// Small helpers shared by the simulated-handset tests.

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/handset_model.h"

namespace kavo::sim::test {

inline std::string Concat(const std::vector<Emission>& emissions) {
  std::string out;
  for (const Emission& e : emissions) out += e.bytes;
  return out;
}

/// Output cut into lines at CR LF; a rest without line end comes last,
/// marked with a leading "<partial>".
inline std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  if (start < bytes.size()) lines.push_back("<partial>" + bytes.substr(start));
  return lines;
}

/// A model handset with the tool's wake-up already typed.
class WokenHandset {
 public:
  explicit WokenHandset(const HandsetProfile& profile) : model(profile) { Wake(); }
  WokenHandset(const HandsetProfile& profile, HandsetState state) : model(profile, std::move(state)) {
    Wake();
  }

  /// The wake-up typed one character at a time, as the programmer's ticks do.
  std::vector<std::string> Wake() {
    std::string out;
    for (const char* piece : {" ", " C", " ", "3", "\r", "\n"}) out += Concat(model.ReceiveBytes(piece));
    return Lines(out);
  }

  /// One command with CR LF; the answer lines.
  std::vector<std::string> Send(const std::string& command) {
    return Lines(Concat(model.ReceiveBytes(command + "\r\n")));
  }

  /// One command expected to give exactly one line.
  std::string One(const std::string& command) {
    const std::vector<std::string> lines = Send(command);
    EXPECT_EQ(lines.size(), 1u) << command;
    return lines.empty() ? std::string() : lines.front();
  }

  HandsetModel model;
};

/// A fresh private directory under the test temporary directory.
inline std::string MakeTempDir(const char* stem) {
  std::string pattern = ::testing::TempDir() + stem + "-XXXXXX";
  const char* dir = ::mkdtemp(pattern.data());
  EXPECT_NE(dir, nullptr) << pattern;
  return dir ? std::string(dir) : ::testing::TempDir();
}

inline const HandsetProfile& Profile(const char* name) {
  const HandsetProfile* p = FindProfile(name);
  if (p == nullptr) {
    ADD_FAILURE() << "no profile " << name;
    return DefaultProfile();
  }
  return *p;
}

/// Raw bytes from fd until `quiet` passes without any.
inline std::string ReadQuiet(int fd, std::chrono::milliseconds quiet) {
  std::string out;
  char buf[256];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return out;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return out;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace kavo::sim::test
