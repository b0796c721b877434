/*
 * Builds a changeable handset state from a profile, resets it by scope, and moves it to and from
 * text and disk. A load starts from DefaultState; ParseStateFile then lays the file's lines over
 * it, so keys left out keep the profile's values. ProfileOfStateFile reads the same text
 * beforehand, because those defaults cannot be built until the profile is known. FormatStateFile
 * and ParseStateFile have to agree on key names and notation, so a field added to one belongs in
 * the other too.
 */
#include "sim/handset_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

namespace kavo::sim {

// ResetState never touches the name and the two measurements, so they are set here; the kComplete
// reset fills in the rest.
HandsetState DefaultState(const HandsetProfile& profile) {
  HandsetState s;
  s.profile = profile.name;
  s.battery_mv = profile.battery_mv;
  s.temperature_c = profile.temperature_c;
  ResetState(s, profile, ResetScope::kComplete);
  return s;
}

// The scopes nest: a wider one does the work of the narrower ones and then passes their return. A
// new field therefore goes behind the return of the widest scope that must still keep it.
void ResetState(HandsetState& state, const HandsetProfile& profile, ResetScope scope) {
  // The access-code register is a subscription setting, not a parameter.
  const RegisterWords access_code = state.registers.count(0x34) ? state.registers[0x34]
                                                                 : RegisterWords{};
  // This replaces the whole map, which is why the access code had to be copied first.
  state.registers = profile.registers;
  // The wider scopes leave the profile's own access code in place. The count check keeps
  // operator[] from adding register 0x34 to a handset whose profile lacks it.
  if (scope == ResetScope::kParameters && profile.registers.count(0x34)) {
    state.registers[0x34] = access_code;
  }
  if (scope == ResetScope::kParameters) return;

  state.factory_access_code = profile.factory_access_code;
  state.alarm_number = profile.alarm_number;
  state.pc_number = profile.pc_number;
  for (std::size_t i = 0; i < state.busy_numbers.size(); ++i) {
    // A profile may list fewer numbers than there are places. With two listed, places 2 and 3 are
    // made from the texts "2" and "3".
    state.busy_numbers[i] =
        i < profile.busy_numbers.size() ? profile.busy_numbers[i] : MakeNibbles(std::string(1, char('0' + i)));
  }
  if (scope == ResetScope::kSettings) return;

  state.feature_pack = profile.feature_pack;
  state.park = profile.park;
  state.has_sari = profile.has_sari;
  state.sari = profile.sari;
}

namespace {

// The width is a minimum: Hex(0x2B, 4) gives "002B", and a larger value is not cut.
std::string Hex(unsigned value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", width, value);
  return buf;
}

std::string Words(const RegisterWords& w) { return Hex(w.word1, 4) + " " + Hex(w.word2, 4); }

// The result is a view into the caller's text, which must outlive it. Dropping a trailing '\r'
// lets files with CRLF line ends load.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Takes digits of either case and no sign or prefix; "2b" gives 2 * 16 + 11 = 43. Callers pass at
// most 8 digits, so 32 bits cannot overflow. On failure out keeps its old value.
bool ParseHex(std::string_view s, std::size_t max_digits, std::uint32_t& out) {
  if (s.empty() || s.size() > max_digits) return false;
  std::uint32_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  out = v;
  return true;
}

bool ParseInt(std::string_view s, int lo, int hi, int& out) {
  // Seven characters, a minus sign included, keep v at 9999999 or below, so the loop cannot
  // overflow an int before the range check.
  if (s.empty() || s.size() > 7) return false;
  bool neg = false;
  if (s.front() == '-') {
    neg = true;
    s.remove_prefix(1);
    if (s.empty()) return false;
  }
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (neg) v = -v;
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseWords(std::string_view s, RegisterWords& w) {
  const std::size_t sp = s.find(' ');
  if (sp == std::string_view::npos) return false;
  std::uint32_t a = 0, b = 0;
  if (!ParseHex(Trim(s.substr(0, sp)), 4, a) || !ParseHex(Trim(s.substr(sp + 1)), 4, b)) return false;
  // Both halves are parsed before w is assigned, so a bad second word does not leave w half
  // changed.
  w = {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b)};
  return true;
}

// Eight groups of four hex nibbles separated by single spaces.
bool ParseGroupedNibbles(std::string_view s, NibbleString& out) {
  // 8 groups of 4 digits and 7 spaces make 39 characters. The spaces stand at indexes 4, 9, 14 and
  // so on, where i % 5 is 4.
  if (s.size() != 39) return false;
  NibbleString n;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i % 5 == 4) {
      if (c != ' ') return false;
      continue;
    }
    std::uint32_t dummy;
    if (!ParseHex(std::string_view(&c, 1), 1, dummy)) return false;
    // Stored in upper case, so the same number typed in either case compares equal.
    n.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  out = n;
  return true;
}

// Empty text passes, so a caller that needs digits must check for that itself.
bool IsHexText(std::string_view s) {
  for (char c : s) {
    std::uint32_t d;
    if (!ParseHex(std::string_view(&c, 1), 1, d)) return false;
  }
  return true;
}

}  // namespace

std::string FormatStateFile(const HandsetState& s) {
  std::ostringstream o;
  o << "# kavo-handset-sim state: one \"key = value\" per line, hex where the handset uses hex.\n"
    << "# Edit only while the simulator is stopped; it rewrites this file after every change.\n"
    << "profile = " << s.profile << "\n"
    << "battery_mv = " << s.battery_mv << "\n"
    << "temperature_c = " << s.temperature_c << "\n"
    << "feature_pack = " << Hex(s.feature_pack, 4) << "\n"
    << "park = " << (s.park.empty() ? "none" : s.park) << "\n"
    << "sari = " << (s.has_sari ? Hex(s.sari, 1) : std::string("none")) << "\n"
    << "factory_access_code = " << Words(s.factory_access_code) << "\n"
    << "alarm_number = " << GroupNibbles(s.alarm_number) << "\n"
    << "pc_number = " << GroupNibbles(s.pc_number) << "\n";
  for (std::size_t i = 0; i < s.busy_numbers.size(); ++i) {
    o << "busy_number_" << i << " = " << GroupNibbles(s.busy_numbers[i]) << "\n";
  }
  // The map is ordered by register number, so equal states give identical text.
  for (const auto& [reg, words] : s.registers) {
    o << "register_" << Hex(reg, 2) << " = " << Words(words) << "\n";
  }
  return o.str();
}

// Skips malformed lines without complaint, since ParseStateFile reports them later with their line
// number. The first "profile" line wins.
std::string ProfileOfStateFile(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string_view v = Trim(line);
    const std::size_t eq = v.find('=');
    if (v.empty() || v.front() == '#' || eq == std::string_view::npos) continue;
    if (Trim(v.substr(0, eq)) == "profile") return std::string(Trim(v.substr(eq + 1)));
  }
  return "";
}

// Each key is applied as soon as it is read, so a repeated key takes its last value.
bool ParseStateFile(const std::string& text, const HandsetProfile& profile, HandsetState& s,
                    std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int line_no = 0;
  while (std::getline(in, raw)) {
    ++line_no;
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    // Always returns false, so that a caller can set the message and leave in one statement.
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(line_no) + ": " + why;
      return false;
    };
    if (eq == std::string_view::npos) return fail("no \"=\"");
    const std::string key(Trim(line.substr(0, eq)));
    const std::string_view value = Trim(line.substr(eq + 1));
    bool ok = true;
    std::uint32_t u = 0;
    if (key == "profile") {
      // Only a line that names another profile is refused; a file without this key passes.
      ok = value == profile.name;
      if (!ok) return fail("state belongs to profile \"" + std::string(value) + "\", not \"" + profile.name + "\"");
    } else if (key == "battery_mv") {
      ok = ParseInt(value, 0, 9999, s.battery_mv);
    } else if (key == "temperature_c") {
      ok = ParseInt(value, -40, 85, s.temperature_c);
    } else if (key == "feature_pack") {
      ok = ParseHex(value, 4, u);
      if (ok) s.feature_pack = static_cast<std::uint16_t>(u);
    } else if (key == "park") {
      if (value == "none") s.park.clear();
      else {
        // IsHexText accepts empty text, so the empty value is refused here; "none" is the way to
        // write no park.
        ok = !value.empty() && value.size() <= 20 && IsHexText(value);
        if (ok) s.park = std::string(value);
      }
    } else if (key == "sari") {
      if (value == "none") {
        s.has_sari = false;
        s.sari = 0;
      } else {
        // At most 31 bits. A value of 0 is still a sari, which is why has_sari is kept apart from
        // the number.
        ok = ParseHex(value, 8, u) && u <= 0x7FFFFFFF;
        if (ok) {
          s.has_sari = true;
          s.sari = u;
        }
      }
    } else if (key == "factory_access_code") {
      ok = ParseWords(value, s.factory_access_code);
    } else if (key == "alarm_number") {
      ok = ParseGroupedNibbles(value, s.alarm_number);
    } else if (key == "pc_number") {
      ok = ParseGroupedNibbles(value, s.pc_number);
    } else if (key.size() == 13 && key.compare(0, 12, "busy_number_") == 0 && key[12] >= '0' &&
               key[12] <= '3') {
      // The condition above admits only the digits 0 to 3, which matches the four places of the
      // array.
      ok = ParseGroupedNibbles(value, s.busy_numbers[static_cast<std::size_t>(key[12] - '0')]);
    } else if (key.size() == 11 && key.compare(0, 9, "register_") == 0) {
      if (!ParseHex(std::string_view(key).substr(9), 2, u)) return fail("unknown key \"" + key + "\"");
      const auto reg = static_cast<std::uint8_t>(u);
      // This check comes before operator[] below, which would otherwise add a register the profile
      // does not have.
      if (!profile.registers.count(reg)) return fail("profile has no register " + key.substr(9));
      ok = ParseWords(value, s.registers[reg]);
    } else {
      return fail("unknown key \"" + key + "\"");
    }
    if (!ok) return fail("bad value for \"" + key + "\"");
  }
  return true;
}

bool ReadTextFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream o;
  // Inserting an empty file sets failbit on o, but str() still gives empty text, so an empty file
  // counts as read.
  o << in.rdbuf();
  text = o.str();
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  // The temporary file sits in the same directory, because rename cannot replace a file across
  // file systems.
  const std::string tmp = path + ".tmp";
  // O_TRUNC clears what an interrupted earlier save may have left under this name.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + tmp + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so the loop goes on from done; a call interrupted by a
    // signal is simply repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + tmp + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename makes it the file.
  const bool synced = ::fsync(fd) == 0;
  // Closed even when the flush failed, so the descriptor does not leak.
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    error = "cannot flush " + tmp + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  // Up to here path has not been touched; rename swaps the new file in as one step.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace kavo::sim
