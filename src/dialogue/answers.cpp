/*
 * Takes a handset answer from its handler number to the editors on the form. Run looks the handler
 * up in the table of Find and calls the member function found there; that function decodes the
 * line, fills its controls, disables its read and write buttons and then carries on whatever run
 * is under way. The position in such a run is shared through run_: ReadAllStep for reading all,
 * WriteAllBudget for writing all, ReadChain and WriteChain for the four busy numbers and the
 * commands after them. An answer that cannot be decoded does not move a read-all or write-all run
 * on from here. Of the handlers defined here, only a rejected firmware returns true.
 */
#include "dialogue/answers.h"

#include <initializer_list>
#include <vector>

#include "dialogue/answer_text.h"
#include "dialogue/command_set.h"
#include "editors/editor_rules.h"
#include "ui/text_keys.h"

using command_set::TCommandId;
using dialogue_text::Format;

namespace {

// The check character of digits: each digit weighted by its place (first, first+1, ...)
// plus offset, added to start.
std::string CheckCharacterOf(const std::string& digits, int offset, long start) {
  std::vector<char32_t> chars(digits.begin(), digits.end());
  // Places count from 1. For a SARI the digits "31" come first and give 3 * 1 + 1 * 2 = 5, which
  // is the start value; the digits shown then begin at weight 3, hence the offset 2.
  const std::optional<long> sum =
      editor_rules::WeightedSum(chars, 1, static_cast<int>(chars.size()), offset);
  // Without a sum the result is empty, which clears the check character's editor.
  return sum ? editor_rules::CheckCharacter(start + *sum) : std::string();
}

}  // namespace

TAnswers::TAnswers(TForm& form, TMainControls& controls, TProgramState& state, TDialogueRun& run,
                   const TLanguageCatalogue& language, TShell& shell, TLayouts& layouts,
                   TLink& link, TActions& actions)
    : form_(form),
      c_(controls),
      state_(state),
      run_(run),
      language_(language),
      shell_(shell),
      layouts_(layouts),
      link_(link),
      actions_(actions) {}

const TAnswers::Decoder* TAnswers::Find(TAnswerHandler handler) {
  using H = TAnswerHandler;
  struct Row {
    H handler;
    Decoder decoder;
  };
  // The table is static because Find returns a pointer into it, which has to stay valid after the
  // call.
  static constexpr Row kRows[] = {
      {H::AccessCode, &TAnswers::AccessCode},
      {H::Park, &TAnswers::Park},
      {H::PcNumber, &TAnswers::PcNumber},
      {H::Sari, &TAnswers::Sari},
      {H::AlarmNumber, &TAnswers::AlarmNumber},
      {H::Pin, &TAnswers::Pin},
      {H::Audio, &TAnswers::Audio},
      {H::Range, &TAnswers::Range},
      {H::Options, &TAnswers::Options},
      {H::Firmware, &TAnswers::Firmware},
      {H::SerialNumber, &TAnswers::SerialNumber},
      {H::Battery, &TAnswers::Battery},
      {H::TestLoopActive, &TAnswers::TestLoopActive},
      {H::Tramveko, &TAnswers::Tramveko},
      {H::TramvekoDtmf, &TAnswers::TramvekoDtmf},
      {H::Temperature, &TAnswers::Temperature},
      {H::Shocks, &TAnswers::Shocks},
      {H::Sensors, &TAnswers::Sensors},
      {H::BusyNumber, &TAnswers::BusyNumber},
      {H::BusyHandling, &TAnswers::BusyHandling},
      {H::OffHook, &TAnswers::OffHook},
      {H::TestLoopStep1, &TAnswers::TestLoopStep1},
      {H::TestLoopStep2, &TAnswers::TestLoopStep2},
      {H::FeaturePack, &TAnswers::FeaturePack},
      {H::Phrase, &TAnswers::Phrase},
      {H::DialPause, &TAnswers::DialPause},
      {H::Ring, &TAnswers::Ring},
  };
  for (const Row& row : kRows) {
    if (row.handler == handler) return &row.decoder;
  }
  return nullptr;
}

bool TAnswers::Decodes(TAnswerHandler handler) { return Find(handler) != nullptr; }

bool TAnswers::Run(TAnswerHandler handler, const std::string& line) {
  const Decoder* decoder = Find(handler);
  if (decoder == nullptr) return false;
  // The TAnswerLine is only a view of line, so a handler must copy what it wants to keep beyond
  // this call.
  return (this->*(*decoder))(TAnswerLine(line));
}

// A register the handset answered "not supported": the verification counts its
// settings as not held, and the end of a write run names it.
void TAnswers::NoteUnsupported(int reg) {
  run_.Unsupported.insert(reg);
  // This goes by the last command sent, so it has to run before another command replaces
  // LastCommand.
  if (command_set::IsRegisterWrite(run_.LastCommand)) run_.UnsupportedWrites.insert(reg);
}

// ---- The common endings. ----

void TAnswers::ContinueReadAll() {
  // The step is advanced before the read is asked for, so after the last step the call is made
  // with kLastReadAllStep + 1. Any other value, 0 included, ends up as 0.
  if (run_.ReadAllStep >= 1 && run_.ReadAllStep <= TActions::kLastReadAllStep) {
    ++run_.ReadAllStep;
    actions_.ReadAllStepRead();
  } else {
    run_.ReadAllStep = 0;
  }
}

void TAnswers::StepAndRead() {
  // Unlike ContinueReadAll this has no upper bound and never resets the step. Step 0 means that no
  // read-all is under way, so a single read sends nothing more.
  if (run_.ReadAllStep > 0) {
    ++run_.ReadAllStep;
    actions_.ReadAllStepRead();
  }
}

void TAnswers::ContinueWriteAll() {
  if (run_.WriteAllBudget > 0) actions_.WriteAllStep();
}

void TAnswers::DisableRW(TButton* read, TButton* write) {
  read->SetEnabled(false);
  write->SetEnabled(false);
}

void TAnswers::NotSetHint(TEdit* edit) {
  // The hint is set only for an empty editor, to tell a number that is not set from one not yet
  // read.
  if (edit->Text().empty()) edit->SetHint(language_.Text(text_key::labelStatus9));
}

void TAnswers::ShowDigits(TEdit* edit, const std::string& digits) {
  edit->SetText(digits);
  NotSetHint(edit);
}

// ---- Identities. ----

bool TAnswers::AccessCode(const TAnswerLine& line) {
  const auto code = command_set::Decode<command_set::TAccessCode>(line);
  // A failed decode leaves the editor, the buttons and the run's step as they were.
  if (!code) return false;
  c_.EditAc->SetText(code->digits);
  DisableRW(c_.ButtonAc_R, c_.ButtonAc_W);
  // Both endings may be called one after the other, since each looks at its own state: without a
  // run under way neither sends anything.
  ContinueReadAll();
  ContinueWriteAll();
  return false;
}

bool TAnswers::Park(const TAnswerLine& line) {
  const auto park = command_set::DecodePark(line);
  if (!park) return false;
  const std::string& field = park->hex;
  const bool easy = c_.CheckBoxEasy->Checked();
  TTabSheet* page = c_.PageControlMain->ActivePage();
  // An empty field is a valid answer here, meaning that no PARK is held; it takes the branch that
  // shows the "none" text and enables the reset button's counterpart state.
  if (!field.empty()) {
    c_.EditParkHex->SetText(field);
    if (easy) {
      // The page changes only from these two pages; a user working on any other page is not moved
      // away.
      if (page == c_.TabSheetPC_COM || page == c_.TabSheetSubscription) {
        c_.PageControlMain->SetActivePage(c_.TabSheetConfiguration_1);
      }
      c_.ButtonTagRes->SetEnabled(false);
    } else {
      c_.EditParkHexVyx->SetText(field);
      c_.ButtonTagResVyx->SetEnabled(false);
    }
    c_.EditPark->SetText(park->octal);
  } else {
    const std::string& none = language_.Text(text_key::labelStatus8);
    c_.EditParkHex->SetText(none);
    if (easy) {
      // The mirror of the case above: without a PARK the easy mode leads to the subscription page,
      // again only from two pages.
      if (page == c_.TabSheetPC_COM || page == c_.TabSheetConfiguration_1) {
        c_.PageControlMain->SetActivePage(c_.TabSheetSubscription);
      }
      c_.ButtonTagRes->SetEnabled(true);
    } else {
      c_.EditParkHexVyx->SetText(none);
      c_.ButtonTagResVyx->SetEnabled(true);
    }
  }
  DisableRW(c_.ButtonPark_R, c_.ButtonPark_W);
  ContinueReadAll();
  ContinueWriteAll();
  return false;
}

bool TAnswers::Sari(const TAnswerLine& line) {
  const auto sari = command_set::Decode<command_set::TSari>(line);
  if (!sari) return false;
  if (!sari->off) {
    c_.ShowSARI->SetText(sari->octalDigits);
    // The check character of "31" and the eleven digits: 5 is the weight of "31".
    c_.EditSariCS->SetText(CheckCharacterOf(sari->octalDigits, 2, 5));
    c_.EditSariLen->SetText("31");
  } else {
    c_.CheckBoxSariOff->SetChecked(true);
    c_.EditSari->SetEnabled(false);
    c_.ButtonSari_W->SetEnabled(false);
    c_.ShowSARI->SetText("");
    c_.EditSariLen->SetText("");
  }
  // The entry field is emptied in both cases, because the value read is shown in ShowSARI.
  c_.EditSari->SetText("");
  DisableRW(c_.ButtonSari_R, c_.ButtonSari_W);
  ContinueReadAll();
  ContinueWriteAll();
  return false;
}

bool TAnswers::SerialNumber(const TAnswerLine& line) {
  const auto identity = command_set::DecodeIdentity(line);
  if (!identity) return false;
  const std::int32_t maker = identity->manufacturer;
  const std::int32_t serial = identity->serial;
  // Only the first serial number of a connection identifies the handset. Identify sets the state
  // to Ready, so a later read just refreshes the editors.
  if (state_.LinkState == TLinkState::Identifying) {
    // A line too short to hold a serial number identifies nothing: the time-outs go on.
    if (!identity->hasSerial) return false;
    // This comes before the editors are filled, because a new handset makes Identify reset the
    // layout.
    Identify(serial);
  }
  const bool vyx = state_.VyxLayout;
  TEdit* number = vyx ? c_.EditSerialNumberVyx : c_.EditSerialNumber;
  char digits[32];
  // Zero padding gives each part a fixed place, which the check character's weights depend on:
  // maker 0C5A (3162) and serial 1234567 give "031621234567". Two 32-bit numbers take at most 22
  // characters, so the buffer is large enough.
  std::snprintf(digits, sizeof digits, "%05d%07d", maker, serial);
  number->SetText(digits);
  (vyx ? c_.ButtonSerialNumberVyx_R : c_.ButtonSerialNumber_R)->SetEnabled(false);
  (vyx ? c_.EditIPEICsVyx : c_.EditIPEICs)->SetText(CheckCharacterOf(digits, 0, 0));
  number->SetColor(maker == kOwnManufacturerCode ? clWhite : clRed);
  // The range is tested here instead of calling ContinueReadAll, so a step outside it is left
  // alone rather than set to 0.
  if (run_.ReadAllStep >= 1 && run_.ReadAllStep <= TActions::kLastReadAllStep) StepAndRead();
  return false;
}

void TAnswers::Identify(std::int32_t serial) {
  // What a handset holds is learned anew at each identification: the read-all run that
  // follows fills it again, even for the same handset put back.
  run_.ForgetHeld();
  // The comparison needs the number of the handset identified before, so the new one is stored
  // only in the other branch.
  if (serial == state_.IdentifiedSerialNumber) {
    // The same handset again: its settings in the editors stay.
    const bool vyx = state_.VyxLayout;
    // The held values have just been forgotten, so the read buttons are offered again. In the Vyx
    // layout one button serves both the alarm number and the busy numbers; it therefore appears
    // twice in the list, which changes nothing.
    for (TButton* button :
         {vyx ? c_.ButtonBusyNoVyx_R : c_.ButtonAlarmNr_R, c_.ButtonPin_R, c_.ButtonAc_R,
          c_.ButtonPark_R, c_.ButtonLsVol_R, c_.ButtonSari_R, c_.ButtonRangeAl_R,
          vyx ? c_.ButtonFirmwareVyx_R : c_.ButtonFirmware_R, c_.ButtonShocksMorvan_R,
          c_.ButtonOptionsMorvan_R, vyx ? c_.ButtonBusyNoVyx_R : c_.ButtonBusyNo_R,
          c_.ButtonOffHook_R}) {
      button->SetEnabled(true);
    }
  } else {
    form_.SetCaption(language_.Text(text_key::labelTitel) + "        " +
                     language_.Text(text_key::labelTAGnr) + " " + Format("%7ld", serial));
    state_.IdentifiedSerialNumber = serial;
    layouts_.LayoutReset();
    // A new handset has no unwritten changes: the write markers the layout reset leaves
    // are cleared too, and the read-all that follows shows what the handset holds. A
    // handset whose reads all fail then leaves nothing to ask about on Disconnect.
    for (TButton* button : {c_.ButtonOffHook_W, c_.ButtonGroupRing_W, c_.ButtonTK_W,
                            c_.ButtonFeaturePack_W, c_.ButtonPhrase_W, c_.ButtonDialPause_W,
                            c_.ButtonBusyNoVyx_W}) {
      button->SetEnabled(false);
    }
  }
  // Both branches end here: known or new, the handset is now identified.
  state_.LinkState = TLinkState::Ready;
  c_.SpeedButtonStart->SetCaption(language_.Text(text_key::labelStatus7));
  if (state_.VariantName == "TEST") {
    c_.ButtonTestLoop->SetVisible(true);
    c_.ButtonTestLoop->SetEnabled(true);
    c_.ButtonTestLoop->SetCaption(language_.TextOr(text_key::labelTestStart, "Test starten"));
  }
}

bool TAnswers::Firmware(const TAnswerLine& line) {
  const std::optional<std::string> decoded = command_set::DecodeFirmware(line);
  if (!decoded) return false;
  const std::string& firmware = *decoded;
  // "r 0 " takes four characters, so the editor is filled only when at least six follow. A shorter
  // firmware is not shown but still goes through the check below.
  if (line.Size() > 9) {
    const bool vyx = state_.VyxLayout;
    (vyx ? c_.EditFirmwareVyx : c_.EditFirmware)->SetText(firmware);
    (vyx ? c_.ButtonFirmwareVyx_R : c_.ButtonFirmware_R)->SetEnabled(false);
  }
  if (!FirmwareAccepted(firmware)) return true;  // the run stops here
  ContinueReadAll();
  return false;
}

bool TAnswers::FirmwareAccepted(const std::string& firmware) {
  // The length is tested first, so that firmware[1] exists. Only the second character decides:
  // "F4" and "A6" pass, "F5" and "F" do not.
  if (firmware.size() < 2 || (firmware[1] != '4' && firmware[1] != '6')) {
    // A firmware this program does not serve: said as such, with the firmware named.
    std::string text = language_.TextOr(text_key::labelFirmwareRejected, "Firmware %1?");
    const std::size_t mark = text.find("%1");
    // A language text without the mark is shown as it stands.
    if (mark != std::string::npos) text.replace(mark, 2, firmware);
    shell_.ShowStatus(text, clRed);
    return false;
  }
  // Each handset is judged by its own firmware: the low-voltage mark and what it hides
  // belong to this identification, not to a handset read before.
  const char family = firmware[0];
  // Both characters count: "J4" is a low-voltage handset, "J6" and "A4" are not.
  const bool lowVoltage =
      (family == 'F' || family == 'J' || family == 'K' || family == 'L') && firmware[1] == '4';
  // The controls are given back only when the handset before was a low-voltage one. Between two
  // ordinary handsets they are not touched, so a state set elsewhere survives.
  if (lowVoltage) {
    c_.CheckBoxDECTinChargeMorvan->SetVisible(false);
    c_.CheckBoxDECTinChargeMorvan->SetEnabled(false);
    c_.CheckBoxHospitalKavoSoS->SetEnabled(false);
  } else if (run_.LowVoltageHandset) {
    c_.CheckBoxDECTinChargeMorvan->SetVisible(true);
    c_.CheckBoxDECTinChargeMorvan->SetEnabled(true);
    c_.CheckBoxHospitalKavoSoS->SetEnabled(true);
  }
  // Stored last, because the branch above needs the previous handset's value. Battery chooses its
  // table of levels by it.
  run_.LowVoltageHandset = lowVoltage;
  return true;
}

// ---- Numbers. ----

bool TAnswers::PcNumber(const TAnswerLine& line) {
  const auto pcNumber = command_set::Decode<command_set::TPcNumber>(line);
  if (!pcNumber) return false;
  ShowDigits(c_.EditPCNummer, pcNumber->number);
  DisableRW(c_.ButtonPCNr_R, c_.ButtonPCNr_W);
  StepAndRead();
  ContinueWriteAll();
  return false;
}

bool TAnswers::AlarmNumber(const TAnswerLine& line) {
  const bool vyx = state_.VyxLayout;
  // In the Vyx layout the alarm number is the last link of a single busy-number chain. The chain
  // is closed before the decoding, so that an unreadable answer ends it too. During a read-all the
  // flags stay, and BusyHandling clears them.
  if (vyx && run_.ReadAllStep == 0) {
    run_.ReadChain = false;
    run_.WriteChain = false;
    DisableRW(c_.ButtonBusyNoVyx_R, c_.ButtonBusyNoVyx_W);
  }
  const auto alarmNumber = command_set::Decode<command_set::TAlarmNumber>(line);
  if (!alarmNumber) return false;
  (vyx ? c_.CheckBoxAlarmNrVyx : c_.CheckBoxAlarmNr)->SetChecked(alarmNumber->on);
  ShowDigits(vyx ? c_.EditAlarmNrVyx : c_.EditAlarmNr, alarmNumber->number);
  if (vyx) {
    DisableRW(c_.ButtonBusyNoVyx_R, c_.ButtonBusyNoVyx_W);
  } else {
    DisableRW(c_.ButtonAlarmNr_R, c_.ButtonAlarmNr_W);
  }
  StepAndRead();
  ContinueWriteAll();
  return false;
}

bool TAnswers::Pin(const TAnswerLine& line) {
  const auto pin = command_set::Decode<command_set::TPinRegister>(line);
  if (!pin) return false;
  c_.EditPin->SetText(pin->text);
  DisableRW(c_.ButtonPin_R, c_.ButtonPin_W);
  ContinueReadAll();
  ContinueWriteAll();
  return false;
}

bool TAnswers::BusyNumber(const TAnswerLine& line) {
  const auto busyNumber = command_set::Decode<command_set::TBusyNumber>(line);
  if (!busyNumber) {
    // A number that cannot be read breaks the chain; with the flags left set, a later answer would
    // carry it on.
    run_.ReadChain = false;
    run_.WriteChain = false;
    return false;
  }
  const bool vyx = state_.VyxLayout;
  TEdit* const editors[] = {
      vyx ? c_.EditBusyNoOneVyx : c_.EditBusyNoOne, vyx ? c_.EditBusyNoTwoVyx : c_.EditBusyNoTwo,
      vyx ? c_.EditBusyNoThreeVyx : c_.EditBusyNoThree,
      vyx ? c_.EditBusyNoFourVyx : c_.EditBusyNoFour};
  // The index picks one of the four editors and must lie in 0 to 3.
  const int index = busyNumber->index;
  ShowDigits(editors[index], busyNumber->number);
  // After the fourth number the chain leaves the busy numbers. A write goes on to the alarm number
  // in the Vyx layout and to the busy handling otherwise. A read goes on to the busy handling,
  // except for a single read in the Vyx layout, which ends with the alarm number.
  if (index == 3) {
    if (run_.WriteChain) {
      if (vyx) {
        actions_.ButtonAlarmNr_WClick(nullptr);
      } else {
        actions_.SendBusyHandlingWrite();
      }
    } else if (run_.ReadChain) {
      if (!vyx || run_.ReadAllStep > 0) {
        // Done here because BusyHandling disables only the buttons of the other layout.
        if (vyx) DisableRW(c_.ButtonBusyNoVyx_R, c_.ButtonBusyNoVyx_W);
        link_.SendWithState(TCommandId::BusyHandlingRead);
      } else {
        link_.SendWithState(TCommandId::AlarmNumberRead);
      }
    }
    return false;
  }
  const int next = index + 1;
  if (run_.WriteChain) {
    // The next number is taken from its editor at this moment, not from a copy made when the chain
    // began.
    actions_.SendBusyNumberWrite(next, editors[next]->Text());
  } else if (run_.ReadChain) {
    const std::optional<std::string> read = command_set::BusyNumberRead(next);
    // This command is a built text rather than an id, so its handler is passed along; it is the
    // same for each index, and the answer itself tells which number it holds.
    if (read) link_.SendWithState(*read, command_set::CommandHandler(TCommandId::BusyNumberRead));
  }
  return false;
}

bool TAnswers::BusyHandling(const TAnswerLine& line) {
  // Cleared before the decoding, so that the chain ends here even when the answer cannot be read.
  run_.ReadChain = false;
  run_.WriteChain = false;
  const auto busyHandling = command_set::Decode<command_set::TBusyHandlingRegister>(line);
  if (!busyHandling) return false;
  run_.Held.busyHandling = *busyHandling;
  c_.ScrollBarBusyTimer->SetPosition(held_values::BusyTimerShown(busyHandling->steps));
  // The text is taken from the bar after it is set, so both show the same number.
  c_.EditBusyTimer->SetText(Format("%li", c_.ScrollBarBusyTimer->Position()));
  if (!c_.ScrollBarBusyTimer->Enabled()) c_.ScrollBarBusyTimer->SetEnabled(true);
  c_.CheckBoxConfirmation->SetChecked(busyHandling->confirmation);
  DisableRW(c_.ButtonBusyNo_R, c_.ButtonBusyNo_W);
  StepAndRead();
  return false;
}

