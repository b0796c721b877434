/*
 * Puts the handset's answers to register commands into the window's controls and keeps the running
 * exchange moving. The usual path decodes the answer line, shows its values, disables the
 * register's read and write buttons and lets read all and write all go on. Two pages need two
 * exchanges: the shock answer leads to the sensor command, the Tramveko protocol answer to its
 * DTMF command. ReadChain or WriteChain in run_ says which kind is under way, and the second
 * answer clears both. The test loop links its three steps through ReadChain as well.
 */
#include "dialogue/answers.h"

#include <initializer_list>

#include "dialogue/answer_text.h"
#include "dialogue/command_set.h"
#include "dialogue/optional_registers.h"
#include "editors/option_word.h"
#include "ui/text_keys.h"

using command_set::TCommandId;
using dialogue_text::Format;

// ---- Audio, range, options. ----

bool TAnswers::Audio(const TAnswerLine& line) {
  const auto audio = command_set::Decode<command_set::TAudioSettings>(line);
  if (!audio) return false;
  c_.CheckBoxMic->SetChecked(audio->microphone);
  // The gain is shown doubled and padded to two places: 7 gives "14", 3 gives " 6".
  c_.EditMic->SetText(Format("%2ld", audio->micGain * 2L));
  // Only the low three bits count, and the display starts at 1: 0 shows as "1", 7 as "8".
  c_.EditLsVol->SetText(Format("%1ld", (audio->loudspeakerVolume & 0x7) + 1L));
  c_.EditBeep->SetText(Format("%1ld", audio->beep & 0x3L));
  const long level = audio->level & 0x7;
  for (TControl* control : std::initializer_list<TControl*>{c_.EditNiveau, c_.ScrollBarNiveau,
                                                            c_.LabelNiveau, c_.LabelNiveauMin,
                                                            c_.LabelNiveauMax}) {
    // Level 0 greys out all five level controls, and the edit is then left empty instead of
    // showing 0. Any other level enables them again, so an earlier answer with level 0 does not
    // linger.
    control->SetEnabled(level != 0);
  }
  c_.EditNiveau->SetText(level != 0 ? Format("%1ld", level) : std::string());
  c_.EditSigVol->SetText((audio->signalVolume & 0x1) != 0 ? "2" : "1");
  DisableRW(c_.ButtonLsVol_R, c_.ButtonLsVol_W);
  ContinueReadAll();
  ContinueWriteAll();
  return false;
}

bool TAnswers::Range(const TAnswerLine& line) {
  const auto range = command_set::Decode<command_set::TRangeRegister>(line);
  if (!range) return false;
  c_.EditRangeAl->SetText(Format("%3ld", range->threshold));
  c_.CheckBoxRangeOff->SetChecked(range->threshold == 0);
  c_.EditRangeRssi->SetText(Format("%2ld", range->rssi));
  DisableRW(c_.ButtonRangeAl_R, c_.ButtonRangeAl_W);
  ContinueReadAll();
  ContinueWriteAll();
  return false;
}

bool TAnswers::Options(const TAnswerLine& line) {
  const auto options = command_set::Decode<command_set::TOptionsRegister>(line);
  if (!options) return false;
  SetOptionBoxes(c_, static_cast<unsigned long>(options->word));
  DisableRW(c_.ButtonOptionsMorvan_R, c_.ButtonOptionsMorvan_W);
  StepAndRead();
  ContinueWriteAll();
  return false;
}

bool TAnswers::OffHook(const TAnswerLine& line) {
  const auto offHook = command_set::Decode<command_set::TOffHookRegister>(line);
  if (!offHook) return false;
  // Word 1 by the hex rule: a garbled "000G" or a short "000" is mode 0, never 3.
  const int mode = offHook->mode & 0x3;
  TRadioButton* const modes[] = {c_.RadioButtonOffHook_0, c_.RadioButtonOffHook_1,
                                 c_.RadioButtonOffHook_2, c_.RadioButtonOffHook_3};
  modes[mode < 0 ? 0 : mode]->SetChecked(true);
  c_.EditOnHook->SetText(Format("%ld", offHook->onHook));
  DisableRW(c_.ButtonOffHook_R, c_.ButtonOffHook_W);
  StepAndRead();
  ContinueWriteAll();
  return false;
}

// ---- Protocol, sensors, phrase, dial pause, ring, test loop. ----

bool TAnswers::Tramveko(const TAnswerLine& line) {
  const auto protocol = command_set::Decode<command_set::TTramvekoProtocolRegister>(line);
  if (!protocol) return false;
  if (protocol->on) {
    c_.CheckBoxTKProtokoll->SetChecked(true);
    c_.ComboBoxFeaturePack->SetEnabled(false);
    c_.EditFeaturePack->SetEnabled(false);
  } else {
    c_.CheckBoxTKProtokoll->SetChecked(false);
  }
  c_.EditTK_BS_Anzahl->SetText(protocol->baseStationsText);
  c_.EditTK_BS_Laenge->SetText(protocol->parkLengthText);
  // First half of a two-register exchange: the buttons stay as they are, and read all and write
  // all wait for the answer in TramvekoDtmf. The write chain is looked at first; with neither flag
  // set the exchange ends here.
  if (run_.WriteChain) {
    actions_.SendTramvekoDtmfWrite();
  } else if (run_.ReadChain) {
    link_.SendWithState(TCommandId::TramvekoDtmfRead);
  }
  return false;
}

// Second half of the exchange started in Tramveko. Both flags drop before decoding, so an answer
// that cannot be decoded still ends the chain and cannot make a later answer send its follow-up
// command.
bool TAnswers::TramvekoDtmf(const TAnswerLine& line) {
  run_.ReadChain = false;
  run_.WriteChain = false;
  const auto dtmf = command_set::Decode<command_set::TTramvekoDtmfRegister>(line);
  if (!dtmf) return false;
  c_.EditTK_DTMF_On->SetText(Format("%3ld", dtmf->pulse * 10L));
  c_.EditTK_DTMF_Off->SetText(Format("%3ld", dtmf->pause * 10L));
  run_.Held.dtmf = *dtmf;
  c_.EditTK_DTMF_Vol->SetText(Format("%1ld", held_values::DtmfVolumeShown(dtmf->volume)));
  DisableRW(c_.ButtonTK_R, c_.ButtonTK_W);
  ContinueReadAll();
  ContinueWriteAll();
  return false;
}

bool TAnswers::Shocks(const TAnswerLine& line) {
  if (const auto shock = command_set::Decode<command_set::TShockRegister>(line)) {
    run_.Held.shock = *shock;
    TScrollBar* bar = c_.ScrollBarShocksSecMorvan;
    bar->SetPosition(held_values::ShockTimeShown(shock->time));
    // The text comes from the bar after it was set, so edit and bar agree even if the bar limits
    // the position.
    c_.EditShocksSecMorvan->SetText(Format("%li", bar->Position()));
    if (run_.WriteChain) {
      // The sensor mask comes from the boxes in the window. Shocks1 stands alone as 8 and the
      // other three are then ignored; without it they add up as bits, so Shocks2 and accelerometer
      // give 1 + 4 = 5.
      int mask = 0;
      if (c_.CheckBoxShocks1->Checked()) {
        mask = 8;
      } else if (shock->sensor1 && !run_.Held.sensors) {
        // Nothing read of the sensors to keep: shock mode 1 written on follows the flag.
        c_.CheckBoxShocks1->SetChecked(true);
        mask = 8;
      } else {
        mask = (c_.CheckBoxShocks2->Checked() ? 1 : 0) + (c_.CheckBoxHorizontal->Checked() ? 2 : 0) +
               (c_.CheckBoxAccelerometer->Checked() ? 4 : 0);
      }
      actions_.SendSensorWrite(mask);
    } else if (run_.ReadChain) {
      link_.SendWithState(TCommandId::SensorRead);
    }
  } else if (line.NotSupported()) {
    NoteUnsupported(optional_registers::kShock);
    // No sensor command follows here, so the chain that Sensors would normally end has to be
    // closed now.
    run_.ReadChain = false;
    run_.WriteChain = false;
    // Each button is disabled only while its own batch is running; a single read or write refused
    // this way leaves both buttons as they are.
    if (run_.ReadAllStep > 0) {
      c_.ButtonShocksMorvan_R->SetEnabled(false);
      ContinueReadAll();
    }
    if (run_.WriteAllBudget > 0) {
      c_.ButtonShocksMorvan_W->SetEnabled(false);
      ContinueWriteAll();
    }
  }
  return false;
}

// Second half of the exchange started in Shocks; both flags are dropped first, even for an answer
// that fails to decode.
bool TAnswers::Sensors(const TAnswerLine& line) {
  run_.ReadChain = false;
  run_.WriteChain = false;
  const auto sensors = command_set::Decode<command_set::TSensorRegister>(line);
  if (!sensors) return false;
  run_.Held.sensors = *sensors;
  c_.ScrollBarPreAlarm->SetPosition(held_values::PreAlarmShown(sensors->preAlarm));
  c_.ScrollBarHorizontalSec->SetPosition(held_values::HorizontalTimeShown(sensors->horizontalByte));
  // A bar that already stood at the value read moves not, and its edit would keep what
  // it showed (nothing, in a fresh window): the edits show the value read either way,
  // so that the window and a saved file hold every value the handset gave.
  c_.EditPreAlarm->SetText(std::to_string(c_.ScrollBarPreAlarm->Position()));
  c_.EditHorizontalSec->SetText(std::to_string(c_.ScrollBarHorizontalSec->Position()));
  const std::int32_t mask = held_values::SensorMaskShown(sensors->mask);
  // All four boxes are cleared first because the code below only ticks: without this a box from an
  // earlier answer would stay on.
  for (TCheckBox* box : {c_.CheckBoxShocks1, c_.CheckBoxShocks2, c_.CheckBoxHorizontal,
                         c_.CheckBoxAccelerometer}) {
    box->SetChecked(false);
  }
  if (mask == 8) {
    c_.CheckBoxShocks1->SetChecked(true);
  } else {
    if (mask & 1) c_.CheckBoxShocks2->SetChecked(true);
    if (mask & 2) c_.CheckBoxHorizontal->SetChecked(true);
    if (mask & 4) c_.CheckBoxAccelerometer->SetChecked(true);
  }
  if (c_.CheckBoxShocks1->Checked() || c_.CheckBoxShocks2->Checked()) {
    c_.EditShocksSecMorvan->SetEnabled(true);
    c_.ScrollBarShocksSecMorvan->SetEnabled(true);
  }
  if (!c_.CheckBoxHorizontal->Checked()) {
    c_.EditHorizontalSec->SetEnabled(false);
    c_.ScrollBarHorizontalSec->SetEnabled(false);
  }
  DisableRW(c_.ButtonShocksMorvan_R, c_.ButtonShocksMorvan_W);
  ContinueReadAll();
  ContinueWriteAll();
  return false;
}

bool TAnswers::Phrase(const TAnswerLine& line) {
  const bool vyx = state_.VyxLayout;
  if (const auto phraseRegister = command_set::Decode<command_set::TPhraseRegister>(line)) {
    const std::int32_t k = phraseRegister->phrase;
    // Register values count from 0 and the window from 1: 0 shows as 1 and 254 as 255. Anything
    // above 254, such as 255, becomes 0, which has no entry among the Vyx languages and so gets
    // the labelStatus9 text.
    const long phrase = k > 254 ? 0 : k + 1;
    if (vyx) {
      // The Vyx page names the language of the voice announcements.
      static constexpr std::string_view kLanguages[] = {
          text_key::labelSprache1, text_key::labelSprache2, text_key::labelSprache5,
          text_key::labelSprache6, text_key::labelSprache4};
      c_.EditPhraseVyx->SetText(language_.Text(phrase >= 1 && phrase <= 5 ? kLanguages[phrase - 1]
                                                                          : text_key::labelStatus9));
    } else {
      c_.EditPhrase->SetText(Format("%ld", phrase));
    }
    // The handset's phrase is what the window now knows: nothing is left to write. (The
    // layout reset leaves the phrase write marked; in the Vyx layout, whose page shows
    // the phrase as a language, write all would otherwise write the standard page's
    // empty phrase over the handset's.)
    DisableRW(c_.ButtonPhrase_R, c_.ButtonPhrase_W);
  } else if (line.NotSupported()) {
    // No voice announcements.
    NoteUnsupported(optional_registers::kPhrase);
    TLabel* label = vyx ? c_.LabelPhraseVyx : c_.LabelPhrase;
    label->SetEnabled(false);
    label->SetHint(language_.Text(text_key::labelStatus9));
    (vyx ? c_.EditPhraseVyx : c_.EditPhrase)->SetEnabled(false);
    // A handset without the phrase takes no phrase write in either layout (else write
    // all would send it again and again until its budget ran out).
    DisableRW(c_.ButtonPhrase_R, c_.ButtonPhrase_W);
    for (TCheckBox* box : {c_.CheckBoxPersonalAlarmKV, c_.CheckBoxMicDelay, c_.CheckBoxQuickAlarm}) {
      box->SetEnabled(false);
    }
  } else {
    // Neither a phrase nor a refusal: the buttons keep their state, and this answer moves neither
    // read all nor write all on.
    return false;
  }
  ContinueReadAll();
  ContinueWriteAll();
  return false;
}

bool TAnswers::DialPause(const TAnswerLine& line) {
  const auto dialPause = command_set::Decode<command_set::TDialPauseRegister>(line);
  if (!dialPause) return false;
  // The box shows only on or off, so the value itself is kept in run_.
  run_.DialPauseValue = dialPause->value;
  c_.CheckBoxDialPause->SetChecked(dialPause->on);
  DisableRW(c_.ButtonDialPause_R, c_.ButtonDialPause_W);
  ContinueReadAll();
  ContinueWriteAll();
  return false;
}

bool TAnswers::Ring(const TAnswerLine& line) {
  if (const auto ring = command_set::Decode<command_set::TRingRegister>(line)) {
    c_.ComboBoxRingType->SetEnabled(true);
    c_.CheckBoxGroupRing->SetChecked(ring->groupRing);
    c_.ComboBoxRingType->SetItemIndex(ring->type);
    DisableRW(c_.ButtonGroupRing_R, c_.ButtonGroupRing_W);
    ContinueReadAll();
    ContinueWriteAll();
  } else if (line.NotSupported()) {
    // A refused ring register still moves both batches on, so its absence does not stop them; an
    // answer that is neither decoded nor refused changes nothing.
    NoteUnsupported(optional_registers::kRing);
    for (TControl* control : std::initializer_list<TControl*>{
             c_.GroupBoxRing, c_.LabelGroupRing, c_.CheckBoxGroupRing, c_.LabelRingType,
             c_.ButtonGroupRing_R, c_.ButtonGroupRing_W}) {
      control->SetEnabled(false);
    }
    ContinueReadAll();
    ContinueWriteAll();
  }
  return false;
}

// Answer to the third step. The chain ends whatever the answer says, but the caption changes only
// when it is OK.
bool TAnswers::TestLoopActive(const TAnswerLine& line) {
  run_.ReadChain = false;
  if (line.Ok()) c_.ButtonTestLoop->SetCaption("Aktiv");
  return false;
}

// The next step goes out only on an OK answer while ReadChain is set; any other answer sends
// nothing, and this handler leaves the flag as it is.
bool TAnswers::TestLoopStep1(const TAnswerLine& line) {
  if (line.Ok() && run_.ReadChain) link_.SendWithState(TCommandId::TestLoopStep2);
  return false;
}

bool TAnswers::TestLoopStep2(const TAnswerLine& line) {
  if (line.Ok() && run_.ReadChain) link_.SendWithState(TCommandId::TestLoopStep3);
  return false;
}
