// Random handset states within the ranges the handset's registers have, for the
// round-trip tests: every register of the profile gets random fields, each field within
// what the handset stores there; the numbers get random digits, "*" and "#".
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "sim/handset_profile.h"
#include "sim/handset_state.h"

namespace dialoguetest {

class RandomHandset {
public:
  explicit RandomHandset(std::uint32_t seed) : rng_(seed) {}

  /// The profile's factory state with every setting drawn anew. The identity (feature
  /// pack, PARK, SARI) and the measurements stay.
  kavo::sim::HandsetState State(const kavo::sim::HandsetProfile& profile) {
    kavo::sim::HandsetState state = kavo::sim::DefaultState(profile);
    for (auto& [number, words] : state.registers) words = Register(number, words);
    // Shock mode 1 is held twice: as the flag of the shock register and as the sensor
    // mask 8. Handsets mostly keep the two in step; one in four here does not.
    if (state.registers.count(0x27) && state.registers.count(0x29) && Pick(0, 3) != 0) {
      std::uint16_t& word1 = state.registers[0x27].word1;
      word1 = static_cast<std::uint16_t>((word1 & ~1u) | (state.registers[0x29].word2 == 8 ? 1 : 0));
    }
    state.alarm_number = Number(Pick(0, 1) ? 'C' : 'D');
    state.pc_number = Number(0);
    for (std::size_t i = 0; i < state.busy_numbers.size(); ++i) {
      state.busy_numbers[i] = Number(static_cast<char>('0' + i));
    }
    return state;
  }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

private:
  // Four decimal digits as the four nibbles of a word (the PIN, the access code).
  std::uint16_t DecimalDigits() {
    unsigned word = 0;
    for (int i = 0; i < 4; ++i) word = word * 16 + static_cast<unsigned>(Pick(0, 9));
    return static_cast<std::uint16_t>(word);
  }

  kavo::sim::RegisterWords Register(std::uint8_t number, kavo::sim::RegisterWords words) {
    const auto w = [](int value) { return static_cast<std::uint16_t>(value); };
    switch (number) {
      case 0x00:  // PIN
        return {DecimalDigits(), 0xFFFF};
      case 0x27:  // shock mode 1 (set with the sensor mask below), time in half seconds;
        // now and then one outside the 20 to 254 s the bar shows, and a first word with
        // more than the flag in it
        return {w(Pick(0, 5) == 0 ? Pick(0, 0xFFFF) : Pick(0, 1)),
                w(Pick(0, 4) == 0 ? Pick(0, 0xFFFF) : Pick(10, 127))};
      case 0x28:  // dial pause, and a value of its own
        return {w(Pick(0, 1)), w(Pick(0, 0xFFFF))};
      case 0x29: {  // pre-alarm, horizontal time x3 (20 to 85 s); the sensor mask
        // The edges: a pre-alarm of 0 and the shortest horizontal time, where the bars
        // of a fresh window already stand; and what the editors show with less: an odd
        // pre-alarm, a horizontal byte that is no multiple of 3 or outside the bar, a
        // mask with bits no box stands for.
        const int mask = Pick(0, 4) == 0 ? Pick(0, 0xFFFF) : Pick(0, 8);
        const int preAlarm = Pick(0, 4) == 0 ? 0 : Pick(0, 3) == 0 ? Pick(0, 255) : Pick(0, 127) * 2;
        const int horizontalByte = Pick(0, 4) == 0 ? 60 : Pick(0, 3) == 0 ? Pick(0, 255) : Pick(20, 85) * 3;
        return {w(preAlarm << 8 | horizontalByte), w(mask)};
      }
      case 0x2A:  // protocol; base stations 1 to 5, PARK length 1 to 6
        return {w(Pick(0, 1)), w(Pick(1, 5) << 4 | Pick(1, 6))};
      case 0x2B:  // range threshold (0 = off), RSSI limit
        return {w(Pick(0, 255)), w(Pick(0, 63))};
      case 0x2C: {  // DTMF pulse and pause in 10 ms (60 to 300 ms), volume 1 to 7; now
        // and then times outside the bars and a volume of 0 (the default) or above 7
        const auto time = [this] { return Pick(0, 4) == 0 ? Pick(0, 255) : Pick(6, 30); };
        const int pulse = time();
        const int pause = time();
        // The volume is the last digit of word 2; now and then the word holds more.
        const int volume = Pick(0, 4) == 0 ? Pick(0, 15) : Pick(1, 7);
        return {w(pulse << 8 | pause), w(Pick(0, 5) == 0 ? Pick(0, 0xFFF) << 4 | volume : volume)};
      }
      case 0x33: {  // mic flag, gain, speaker; beep, level, signal
        // The level is a feature of the handset: one without it always reads 0.
        const bool hasLevel = ((words.word2 >> 4) & 0x7) != 0;
        return {w(Pick(0, 1) << 12 | Pick(0, 15) << 8 | Pick(0, 7)),
                w(Pick(0, 3) << 8 | (hasLevel ? Pick(1, 7) : 0) << 4 | Pick(0, 1))};
      }
      case 0x34:  // access code: four digits
        return {0xFFFF, DecimalDigits()};
      case 0x35:  // off-hook mode, on-hook value
        return {w(Pick(0, 3)), w(Pick(0, 255))};
      case 0x38:  // confirmation, busy-timer steps of 5 s from 25 s; 252 to 255 (FC to FF)
        // are held by handsets too, though the editors show them all as 1280 s
        return {w(Pick(0, 1)), w(Pick(0, 5) == 0 ? Pick(252, 255) : Pick(0, 251))};
      case 0x39:  // group ring, ring type
        return {w(Pick(0, 1)), w(Pick(0, 3))};
      case 0x3A: {  // the nine option bits, bit 4 always
        static constexpr int kBits[] = {1, 2, 7, 8, 9, 10, 12, 14, 15};
        int word = 0x10;
        for (int bit : kBits) word |= Pick(0, 1) << bit;
        return {w(word), 0};
      }
      case 0x43:  // phrase index (phrase - 1), FF = none
        return {w(Pick(0, 3) == 0 ? 0xFF : Pick(0, 254)), 0};
      default:
        return words;
    }
  }

  // A number: the lead nibble (if any), then up to 30 places of digits, "*" (C) and
  // "#" (D), the rest F.
  kavo::sim::NibbleString Number(char lead) {
    std::string nibbles;
    if (lead) nibbles += lead;
    const int length = Pick(0, 3) == 0 ? 0 : Pick(1, 30);
    for (int i = 0; i < length; ++i) {
      const int c = Pick(0, 11);
      nibbles += c < 10 ? static_cast<char>('0' + c) : (c == 10 ? 'C' : 'D');
    }
    return kavo::sim::MakeNibbles(nibbles);
  }

  std::mt19937 rng_;
};

}  // namespace dialoguetest
