/*
 * Builds a fixed table of simulated handset profiles and hands out read-only access to it. Each
 * entry starts as a complete set of defaults from Kavelin(), which takes its registers from
 * CommonRegisters(), and BuildProfiles() then overrides what differs on that one copy. Profiles()
 * owns the finished table for the life of the program, and both lookups return a pointer or
 * reference into it. The two nibble helpers stand apart: one pads dialling numbers to their stored
 * width, the other spaces them for reading.
 */
#include "sim/handset_profile.h"

#include <cctype>

namespace kavo::sim {

NibbleString MakeNibbles(const std::string& leading) {
  // Starting from all "F" means short input needs no padding step: "0301" ends up as 0301 followed
  // by 28 F.
  NibbleString out(32, 'F');
  for (std::size_t i = 0; i < leading.size() && i < out.size(); ++i) {
    // isxdigit and toupper are undefined for negative values, which a plain char above 0x7F can
    // have.
    const unsigned char c = static_cast<unsigned char>(leading[i]);
    // A bad character still takes up its position, so "1x2" becomes 1F2 and the later digits do
    // not shift.
    out[i] = std::isxdigit(c) ? static_cast<char>(std::toupper(c)) : 'F';
  }
  return out;
}

std::string GroupNibbles(const NibbleString& nibbles) {
  std::string out;
  out.reserve(39);
  // The fixed bound keeps the output at 32 nibbles plus 7 spaces: shorter input is filled with
  // "F", longer input is cut.
  for (std::size_t i = 0; i < 32; ++i) {
    if (i > 0 && i % 4 == 0) out.push_back(' ');
    out.push_back(i < nibbles.size() ? nibbles[i] : 'F');
  }
  return out;
}

namespace {

// Register defaults shared by the Kavelin handsets; profiles start from these
// and change what differs.
std::map<std::uint8_t, RegisterWords> CommonRegisters() {
  // Some values are stored scaled: 0x3C is 60 for 120 s, 0x0C is 12 for 120 ms, and 0x5A is 90 for
  // 30 x 3.
  return {
      {0x00, {0x0000, 0xFFFF}},  // PIN 0000
      {0x27, {0x0000, 0x003C}},  // shock alarm off, 120 s
      {0x28, {0x0000, 0x0002}},  // dial pause off, value 2
      {0x29, {0x0A5A, 0x0000}},  // pre-alarm 10, horizontal 30 (x3), no sensor
      {0x2A, {0x0000, 0x0035}},  // protocol off, 3 base stations, PARK length 5
      {0x2B, {0x0000, 0x0014}},  // range alarm off, RSSI 20
      {0x2C, {0x0C0C, 0x0005}},  // DTMF 120 ms / 120 ms, volume 5
      {0x33, {0x1504, 0x0231}},  // mic on, gain 5, speaker 4; beep 2, level 3, signal 1
      {0x34, {0xFFFF, 0x0000}},  // access code 0000
      {0x35, {0x0001, 0x0005}},  // off-hook mode 1, on-hook 5
      {0x38, {0x0000, 0x0007}},  // no confirmation, busy timer 60 s
      {0x39, {0x0000, 0x0001}},  // no group ring, ring type 1
      {0x3A, {0x0090, 0x0000}},  // options: bit 4 (always) and battery-low bit 7
      {0x43, {0x0001, 0x0000}},  // phrase 2
  };
}

// Fields not set here, such as the manufacturer code, battery and temperature, keep the
// initialisers of HandsetProfile.
HandsetProfile Kavelin(std::string name, std::string description, std::uint32_t serial,
                       std::string firmware, std::uint16_t feature_pack) {
  HandsetProfile p;
  p.name = std::move(name);
  p.description = std::move(description);
  p.serial_number = serial;
  p.firmware = std::move(firmware);
  p.feature_pack = feature_pack;
  p.park = "1A2B3C4D5E";
  p.has_sari = true;
  p.sari = 0x0123ABC;
  p.factory_access_code = {0xFFFF, 0x0000};
  p.alarm_number = MakeNibbles("C4711");
  p.pc_number = MakeNibbles("0301");
  // The leading nibble is the index, 0 to 3; only entry 0 has digits after it.
  p.busy_numbers = {MakeNibbles("0200"), MakeNibbles("1"), MakeNibbles("2"), MakeNibbles("3")};
  p.registers = CommonRegisters();
  return p;
}

std::vector<HandsetProfile> BuildProfiles() {
  std::vector<HandsetProfile> all;

  // Must stay first, because DefaultProfile() returns the front of the table.
  all.push_back(Kavelin("vyx", "common handset model (Vyx), full feature pack 7FFF", 0x1E240,
                        "V6 04.21 KAVELIN VYX", 0x7FFF));

  all.push_back(Kavelin("basic", "basic feature pack F0FF", 0x1E241, "B6 03.10 KAVELIN BASIC",
                        0xF0FF));

  all.push_back(Kavelin("gap", "GAP handset, feature pack 72FF", 0x1E242, "G6 04.02 KAVELIN GAP",
                        0x72FF));

  {
    HandsetProfile p = Kavelin("tramveko", "Tramveko protocol pack 7FDF", 0x1E243,
                               "T6 04.21 KAVELIN TK", 0x7FDF);
    // Replaces both words, so the unchanged second word 0x0035 has to be repeated.
    p.registers[0x2A] = {0x0001, 0x0035};
    all.push_back(p);
  }

  all.push_back(Kavelin("brelquin", "Brelquin protocol pack 7F7F", 0x1E244,
                        "T6 04.21 KAVELIN BQ", 0x7F7F));

  all.push_back(Kavelin("oskur", "OSKUR protocol pack 7EFF", 0x1E245, "T6 04.21 KAVELIN OS",
                        0x7EFF));

  all.push_back(Kavelin("virma", "other maker's firmware, feature pack 7FFD", 0x1E246,
                        "M6 02.11 VIRMA DECT", 0x7FFD));

  {
    HandsetProfile p = Kavelin("lowvolt", "low-voltage handset (firmware K4...), 7FFF", 0x1E247,
                               "K4 02.07 KAVELIN LV", 0x7FFF);
    p.battery_mv = 2900;
    all.push_back(p);
  }

  {
    HandsetProfile p = Kavelin("unsubscribed", "no subscription (no PARK) and no SARI", 0x1E248,
                               "V6 04.21 KAVELIN VYX", 0x7FFF);
    p.park.clear();
    p.has_sari = false;
    p.sari = 0;
    all.push_back(p);
  }

  {
    HandsetProfile p = Kavelin("limited", "no shock, phrase or ring register (answer r 1)",
                               0x1E249, "S6 01.30 KAVELIN LITE", 0x7FFF);
    // Erased rather than zeroed, since a register counts as supported by being in the map.
    p.registers.erase(0x27);
    p.registers.erase(0x43);
    p.registers.erase(0x39);
    all.push_back(p);
  }

  {
    HandsetProfile p = Kavelin("foreign", "manufacturer code 004D2, not Kavelin's own", 0x1E24A,
                               "V6 04.21 OEM DECT", 0x7FFF);
    p.manufacturer_code = 0x004D2;
    all.push_back(p);
  }

  return all;
}

}  // namespace

const std::vector<HandsetProfile>& Profiles() {
  // Built on the first call, with initialisation that is thread-safe in C++; the vector is const,
  // so pointers into it stay valid.
  static const std::vector<HandsetProfile> profiles = BuildProfiles();
  return profiles;
}

const HandsetProfile* FindProfile(const std::string& name) {
  // The match is exact and case-sensitive.
  for (const HandsetProfile& p : Profiles()) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

const HandsetProfile& DefaultProfile() { return Profiles().front(); }

}  // namespace kavo::sim
