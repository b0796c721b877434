// The options word: the nine option boxes of the options group and the bit each one
// has in the handset's options register. The options write, the options answer and
// the configuration files all go through this one table.
#pragma once

#include <array>
#include <cstdint>

#include "ui/main_controls.h"

/// One option box and its bit in the options word.
struct TOptionBit {
  TCheckBox* TMainControls::*box;
  int bit;
};

inline constexpr std::array<TOptionBit, 9> kOptionBits = {{
    {&TMainControls::CheckBoxDECTinChargeMorvan, 1},   // DECT stays on in the charger
    {&TMainControls::CheckBoxHospitalKavoSoS, 2},      // hospital mode
    {&TMainControls::CheckBoxBatLowKavoSoS, 7},        // battery-low warning
    {&TMainControls::CheckBoxIndToneOffMorvan, 8},     // indication tone off
    {&TMainControls::CheckBoxPersonalAlarmKV, 9},      // personal alarm
    {&TMainControls::CheckBoxQuickAlarm, 10},          // quick alarm
    {&TMainControls::CheckBoxIcCMicOffMorvan, 12},     // microphone off during intercom
    {&TMainControls::CheckBoxSilentAlarmKavoSoS, 14},  // silent alarm
    {&TMainControls::CheckBoxMicDelay, 15},            // microphone delay
}};

/// Bit 4 of the options word, which the handset expects always set.
inline constexpr int kAlwaysSetOptionBit = 4;

/// The options word of the boxes as they stand: the bit of each checked box, and
/// bit 4 (all clear gives 0x0010, all checked 0xD796).
std::uint16_t OptionsWordOf(const TMainControls& controls);

/// Checks or clears each option box from its bit of word (by program, so each box
/// runs its own click handling when its state changes). Bit 4 and the bits no box
/// has are ignored.
void SetOptionBoxes(TMainControls& controls, unsigned long word);
