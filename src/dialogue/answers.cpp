#include "dialogue/answers.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "dialogue/command_set.h"
#include "editors/editor_rules.h"
#include "editors/option_word.h"
#include "ui/text_keys.h"

using command_set::TCommandId;

namespace {

constexpr int kLastReadAllStep = 19;
constexpr int kHandlerCount = 40;  // numbers 0 to 39

std::string Format(const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The check character of digits: each digit weighted by its place (first, first+1, ...)
// plus offset, added to start.
std::string CheckCharacterOf(const std::string& digits, int offset, long start) {
  std::vector<char32_t> chars(digits.begin(), digits.end());
  const std::optional<long> sum =
      editor_rules::WeightedSum(chars, 1, static_cast<int>(chars.size()), offset);
  return sum ? editor_rules::CheckCharacter(start + *sum) : std::string();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TAnswers::TAnswers(const TDialogueContext& context, TActions& actions)
    : TDialoguePart(context), actions_(actions) {}

const TAnswers::Decoder* TAnswers::Table() {
  static const auto table = [] {
    std::vector<Decoder> t(kHandlerCount, nullptr);
    t[1] = &TAnswers::AccessCode;
    t[2] = &TAnswers::Park;
    t[3] = &TAnswers::PcNumber;
    t[4] = &TAnswers::Sari;
    t[5] = &TAnswers::AlarmNumber;
    t[6] = &TAnswers::Pin;
    t[7] = &TAnswers::Audio;
    t[9] = &TAnswers::Range;
    t[10] = &TAnswers::Options;
    t[12] = &TAnswers::Firmware;
    t[13] = &TAnswers::SerialNumber;
    t[14] = &TAnswers::Battery;
    t[16] = &TAnswers::TestLoopActive;
    t[17] = &TAnswers::Tramveko;
    t[18] = &TAnswers::TramvekoDtmf;
    t[19] = &TAnswers::Temperature;
    t[20] = &TAnswers::Shocks;
    t[21] = &TAnswers::Sensors;
    t[22] = &TAnswers::BusyNumber;
    t[23] = &TAnswers::BusyHandling;
    t[24] = &TAnswers::OffHook;
    t[25] = &TAnswers::TestLoopStep1;
    t[26] = &TAnswers::TestLoopStep2;
    t[27] = &TAnswers::FeaturePack;
    t[28] = &TAnswers::Phrase;
    t[38] = &TAnswers::DialPause;
    t[39] = &TAnswers::Ring;
    return t;
  }();
  return table.data();
}

bool TAnswers::Decodes(int handler) {
  return handler > 0 && handler < kHandlerCount && Table()[handler] != nullptr;
}

bool TAnswers::Run(int handler, const std::string& line) {
  if (!Decodes(handler)) return false;
  return (this->*Table()[handler])(TAnswerLine(line));
}

// ---- The common endings. ----

void TAnswers::ContinueReadAll(void (TActions::*read)(TComponent*)) {
  if (state_.ReadAllStep >= 1 && state_.ReadAllStep <= kLastReadAllStep) {
    ++state_.ReadAllStep;
    (actions_.*read)(nullptr);
  } else {
    state_.ReadAllStep = 0;
  }
}

void TAnswers::StepAndRead(void (TActions::*read)(TComponent*)) {
  if (state_.ReadAllStep > 0) {
    ++state_.ReadAllStep;
    (actions_.*read)(nullptr);
  }
}

void TAnswers::ContinueWriteAll() {
  if (state_.WriteAllBudget > 0) actions_.WriteAllStep();
}

void TAnswers::DisableRW(TButton* read, TButton* write) {
  read->SetEnabled(false);
  write->SetEnabled(false);
}

void TAnswers::NotSetHint(TEdit* edit) {
  if (edit->Text().empty()) edit->SetHint(language_.Text(text_key::labelStatus9));
}

void TAnswers::ShowDigits(TEdit* edit, const std::string& digits) {
  edit->SetText(digits);
  NotSetHint(edit);
}

// ---- Identities. ----

bool TAnswers::AccessCode(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  std::string code;
  for (char c : line.Field(4, ";")) {
    if (c != 'F' && c != 'f' && c != ' ') code += c;
  }
  c_.EditAc->SetText(code);
  DisableRW(c_.ButtonAc_R, c_.ButtonAc_W);
  ContinueReadAll(&TActions::ButtonPark_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::Park(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  const std::string field(line.Field(4, "N"));
  const bool easy = c_.CheckBoxEasy->Checked();
  TTabSheet* page = c_.PageControlMain->ActivePage();
  if (!field.empty()) {
    c_.EditParkHex->SetText(field);
    if (easy) {
      if (page == c_.TabSheetPC_COM || page == c_.TabSheetSubscription) {
        c_.PageControlMain->SetActivePage(c_.TabSheetConfiguration_1);
      }
      c_.ButtonTagRes->SetEnabled(false);
    } else {
      c_.EditParkHexVyx->SetText(field);
      c_.ButtonTagResVyx->SetEnabled(false);
    }
    // The first eight hex digits, the first at most 7, as eleven octal digits.
    std::string first = field.substr(0, 8);
    if (first[0] > '7') first[0] = '1';
    const std::uint64_t value = static_cast<std::uint32_t>(TAnswerLine(first).Hex(0, 7));
    char octal[16];
    std::snprintf(octal, sizeof octal, "%011llo",
                  static_cast<unsigned long long>((value * 4) % 0x80000000ULL));
    c_.EditPark->SetText(octal);
  } else {
    const std::string& none = language_.Text(text_key::labelStatus8);
    c_.EditParkHex->SetText(none);
    if (easy) {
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
  ContinueReadAll(&TActions::ButtonSari_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::Sari(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  const std::string field(line.Field(4, ";N"));
  if (!field.empty()) {
    const std::uint64_t value = static_cast<std::uint32_t>(TAnswerLine(field).HexFrom(0));
    char octal[16];
    std::snprintf(octal, sizeof octal, "%011llo",
                  static_cast<unsigned long long>((value * 4) % 0x100000000ULL));
    c_.ShowSARI->SetText(octal);
    // The check character of "31" and the eleven digits: 5 is the weight of "31".
    c_.EditSariCS->SetText(CheckCharacterOf(octal, 2, 5));
    c_.EditSariLen->SetText("31");
  } else {
    c_.CheckBoxSariOff->SetChecked(true);
    c_.EditSari->SetEnabled(false);
    c_.ButtonSari_W->SetEnabled(false);
    c_.ShowSARI->SetText("");
    c_.EditSariLen->SetText("");
  }
  c_.EditSari->SetText("");
  DisableRW(c_.ButtonSari_R, c_.ButtonSari_W);
  ContinueReadAll(&TActions::ButtonAlarmNr_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::SerialNumber(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  const std::int32_t maker = line.Hex(4, 8);
  const std::int32_t serial = line.HexFrom(9);
  if (state_.LinkState == TLinkState::Identifying) {
    // A line too short to hold a serial number identifies nothing: the time-outs go on.
    if (HexDigit(line.At(9)) < 0) return false;
    Identify(serial);
  }
  const bool vyx = state_.VyxLayout;
  TEdit* number = vyx ? c_.EditSerialNumberVyx : c_.EditSerialNumber;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%05d%07d", maker, serial);
  number->SetText(digits);
  (vyx ? c_.ButtonSerialNumberVyx_R : c_.ButtonSerialNumber_R)->SetEnabled(false);
  (vyx ? c_.EditIPEICsVyx : c_.EditIPEICs)->SetText(CheckCharacterOf(digits, 0, 0));
  number->SetColor(maker == kOwnManufacturerCode ? clWhite : clRed);
  if (state_.ReadAllStep >= 1 && state_.ReadAllStep <= kLastReadAllStep) {
    ++state_.ReadAllStep;
    actions_.ButtonFirmware_RClick(nullptr);
  }
  return false;
}

void TAnswers::Identify(std::int32_t serial) {
  if (serial == state_.IdentifiedSerialNumber) {
    // The same handset again: its settings in the editors stay.
    const bool vyx = state_.VyxLayout;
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
  }
  state_.LinkState = TLinkState::Ready;
  c_.SpeedButtonStart->SetCaption(language_.Text(text_key::labelStatus7));
  if (state_.VariantName == "TEST") {
    c_.ButtonTestLoop->SetVisible(true);
    c_.ButtonTestLoop->SetEnabled(true);
    c_.ButtonTestLoop->SetCaption("Test starten");
  }
}

bool TAnswers::Firmware(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  const std::string firmware(line.Slice(4));
  if (line.Size() > 9) {
    const bool vyx = state_.VyxLayout;
    (vyx ? c_.EditFirmwareVyx : c_.EditFirmware)->SetText(firmware);
    (vyx ? c_.ButtonFirmwareVyx_R : c_.ButtonFirmware_R)->SetEnabled(false);
  }
  if (!FirmwareAccepted(firmware)) return true;  // the run stops here
  ContinueReadAll(&TActions::ButtonFeaturePack_RClick);
  return false;
}

bool TAnswers::FirmwareAccepted(const std::string& firmware) {
  if (firmware.size() < 2 || (firmware[1] != '4' && firmware[1] != '6')) {
    shell_.ShowStatus(language_.Text(text_key::labelStatus2), clRed);
    return false;
  }
  const char family = firmware[0];
  if ((family == 'F' || family == 'J' || family == 'K' || family == 'L') && firmware[1] == '4') {
    state_.LowVoltageHandset = true;
    c_.CheckBoxDECTinChargeMorvan->SetVisible(false);
    c_.CheckBoxDECTinChargeMorvan->SetEnabled(false);
    c_.CheckBoxHospitalKavoSoS->SetEnabled(false);
  }
  return true;
}

// ---- Numbers. ----

bool TAnswers::PcNumber(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  ShowDigits(c_.EditPCNummer, ReadDigitString(line, 4));
  DisableRW(c_.ButtonPCNr_R, c_.ButtonPCNr_W);
  StepAndRead(&TActions::ButtonTK_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::AlarmNumber(const TAnswerLine& line) {
  const bool vyx = state_.VyxLayout;
  if (vyx && state_.ReadAllStep == 0) {
    state_.ReadChain = false;
    state_.WriteChain = false;
    DisableRW(c_.ButtonBusyNoVyx_R, c_.ButtonBusyNoVyx_W);
  }
  if (!line.Ok()) return false;
  (vyx ? c_.CheckBoxAlarmNrVyx : c_.CheckBoxAlarmNr)->SetChecked(line.At(4) == 'C');
  ShowDigits(vyx ? c_.EditAlarmNrVyx : c_.EditAlarmNr, ReadDigitString(line, 5));
  if (vyx) {
    DisableRW(c_.ButtonBusyNoVyx_R, c_.ButtonBusyNoVyx_W);
  } else {
    DisableRW(c_.ButtonAlarmNr_R, c_.ButtonAlarmNr_W);
  }
  StepAndRead(&TActions::ButtonPin_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::Pin(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  c_.EditPin->SetText(std::string(line.Slice(4, 4)));
  DisableRW(c_.ButtonPin_R, c_.ButtonPin_W);
  ContinueReadAll(&TActions::ButtonLsVol_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::BusyNumber(const TAnswerLine& line) {
  const char indexChar = line.At(4);
  if (!line.Ok() || indexChar < '0' || indexChar > '3') {
    state_.ReadChain = false;
    state_.WriteChain = false;
    return false;
  }
  const bool vyx = state_.VyxLayout;
  TEdit* const editors[] = {
      vyx ? c_.EditBusyNoOneVyx : c_.EditBusyNoOne, vyx ? c_.EditBusyNoTwoVyx : c_.EditBusyNoTwo,
      vyx ? c_.EditBusyNoThreeVyx : c_.EditBusyNoThree,
      vyx ? c_.EditBusyNoFourVyx : c_.EditBusyNoFour};
  const int index = indexChar - '0';
  ShowDigits(editors[index], ReadDigitString(line, 5));
  if (index == 3) {
    if (state_.WriteChain) {
      if (vyx) {
        actions_.ButtonAlarmNr_WClick(nullptr);
      } else {
        actions_.SendBusyHandlingWrite();
      }
    } else if (state_.ReadChain) {
      if (!vyx || state_.ReadAllStep > 0) {
        if (vyx) DisableRW(c_.ButtonBusyNoVyx_R, c_.ButtonBusyNoVyx_W);
        link_.SendWithState(TCommandId::BusyHandlingRead);
      } else {
        link_.SendWithState(TCommandId::AlarmNumberRead);
      }
    }
    return false;
  }
  const int next = index + 1;
  if (state_.WriteChain) {
    actions_.SendBusyNumberWrite(next, editors[next]->Text());
  } else if (state_.ReadChain) {
    const std::optional<std::string> read = command_set::BusyNumberRead(next);
    if (read) link_.SendWithState(*read, command_set::CommandHandler(TCommandId::BusyNumberRead));
  }
  return false;
}

bool TAnswers::BusyHandling(const TAnswerLine& line) {
  state_.ReadChain = false;
  state_.WriteChain = false;
  if (!line.Ok()) return false;
  const std::int32_t steps = line.HexFrom(11);
  const int position = steps > 251 ? 1280 : steps * 5 + 25;
  c_.ScrollBarBusyTimer->SetPosition(position);
  c_.EditBusyTimer->SetText(Format("%li", c_.ScrollBarBusyTimer->Position()));
  if (!c_.ScrollBarBusyTimer->Enabled()) c_.ScrollBarBusyTimer->SetEnabled(true);
  c_.CheckBoxConfirmation->SetChecked(line.At(7) == '1');
  DisableRW(c_.ButtonBusyNo_R, c_.ButtonBusyNo_W);
  StepAndRead(&TActions::ButtonTK_RClick);
  return false;
}

// ---- Audio, range, options. ----

bool TAnswers::Audio(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  const std::int32_t w1 = line.Hex(4, 7);
  const std::int32_t w2 = line.Hex(9, 12);
  c_.CheckBoxMic->SetChecked((w1 & 0x1000) != 0);
  c_.EditMic->SetText(Format("%2ld", ((w1 >> 8) & 0xF) * 2));
  c_.EditLsVol->SetText(Format("%1ld", (w1 & 0x7) + 1));
  c_.EditBeep->SetText(Format("%1ld", (w2 >> 8) & 0x3));
  const long level = (w2 >> 4) & 0x7;
  for (TControl* control : std::initializer_list<TControl*>{c_.EditNiveau, c_.ScrollBarNiveau,
                                                            c_.LabelNiveau, c_.LabelNiveauMin,
                                                            c_.LabelNiveauMax}) {
    control->SetEnabled(level != 0);
  }
  c_.EditNiveau->SetText(level != 0 ? Format("%1ld", level) : std::string());
  c_.EditSigVol->SetText((w2 & 0x1) != 0 ? "2" : "1");
  DisableRW(c_.ButtonLsVol_R, c_.ButtonLsVol_W);
  ContinueReadAll(&TActions::ButtonRangeAl_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::Range(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  const std::int32_t threshold = line.Hex(4, 7);
  c_.EditRangeAl->SetText(Format("%3ld", threshold));
  c_.CheckBoxRangeOff->SetChecked(threshold == 0);
  c_.EditRangeRssi->SetText(Format("%2ld", line.Hex(9, 12)));
  DisableRW(c_.ButtonRangeAl_R, c_.ButtonRangeAl_W);
  ContinueReadAll(&TActions::ButtonOptions_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::Options(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  SetOptionBoxes(c_, static_cast<unsigned long>(line.HexFrom(4)));
  DisableRW(c_.ButtonOptionsMorvan_R, c_.ButtonOptionsMorvan_W);
  StepAndRead(&TActions::ButtonOffHook_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::OffHook(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  const int mode = HexDigit(line.At(7)) & 0x3;
  TRadioButton* const modes[] = {c_.RadioButtonOffHook_0, c_.RadioButtonOffHook_1,
                                 c_.RadioButtonOffHook_2, c_.RadioButtonOffHook_3};
  modes[mode < 0 ? 0 : mode]->SetChecked(true);
  c_.EditOnHook->SetText(Format("%ld", line.Hex(11, 12)));
  DisableRW(c_.ButtonOffHook_R, c_.ButtonOffHook_W);
  StepAndRead(&TActions::ButtonShocks_RClick);
  ContinueWriteAll();
  return false;
}

// ---- Battery, temperature, feature pack. ----

bool TAnswers::Battery(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  const std::string field(line.Slice(25, 7));
  long millivolts = 0;
  for (std::size_t i = 0; i < 4 && i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    millivolts = millivolts * 10 + (field[i] - '0');
  }
  struct Level {
    long from;  // this level from these millivolts up
    TColor color;
    std::string_view text, hint;
  };
  static constexpr Level kNormal[] = {
      {3851, clLime, text_key::labelStatus22, text_key::labelStatus22Hint},
      {3601, clYellow, text_key::labelStatus23, text_key::labelStatus23Hint},
      {0, clRed, text_key::labelStatus24, text_key::labelStatus24Hint},
  };
  static constexpr Level kLowVoltage[] = {
      {2801, clLime, text_key::labelStatus25, text_key::labelStatus25Hint},
      {2601, clYellow, text_key::labelStatus26, text_key::labelStatus26Hint},
      {2401, clRed, text_key::labelStatus27, text_key::labelStatus27Hint},
      {0, clFuchsia, text_key::labelStatus28, text_key::labelStatus28Hint},
  };
  const bool low = state_.LowVoltageHandset;
  const Level* level = low ? &kLowVoltage[3] : &kNormal[2];
  for (const Level& l : low ? std::span<const Level>(kLowVoltage) : std::span<const Level>(kNormal)) {
    if (millivolts >= l.from) {
      level = &l;
      break;
    }
  }
  const std::string& word = language_.Text(low ? text_key::LabelBatterie : text_key::LabelAkku);
  std::string shown = field;
  if (shown.size() > 4) shown[4] = ' ';
  if (state_.VyxLayout) {
    c_.LabelBatteryVyx->SetCaption(word + " " + language_.Text(level->text));
    c_.LabelBattLevelVyxHint->SetCaption(language_.Text(level->hint));
    c_.EditBatteryVyx->SetColor(level->color);
    c_.EditBatteryVyx->SetText(shown);
    c_.ButtonBatteryVyx_R->SetEnabled(false);
  } else {
    c_.LabelBattery->SetCaption(word);
    c_.LabelBatteryLevel->SetCaption(language_.Text(level->text));
    c_.LabelBattLevelHint->SetCaption(language_.Text(level->hint));
    c_.EditBattery->SetColor(level->color);
    c_.EditBattery->SetText(shown);
    c_.ButtonBattery_R->SetEnabled(false);
  }
  // The battery is the last read of a run.
  if (state_.ReadAllStep > 0) {
    state_.ReadAllStep = 0;
  } else if (state_.WriteAllBudget > 0) {
    state_.WriteAllBudget = 0;
  }
  return false;
}

bool TAnswers::Temperature(const TAnswerLine& line) {
  constexpr const char* kNotAvailable = "not available!";
  if (!line.Ok()) {
    c_.EditTemperature->SetText(kNotAvailable);
    return false;
  }
  const std::string& firmware = c_.EditFirmware->Text();
  if (firmware.size() >= 2 && firmware[1] == '4') {
    const long t = line.Hex(4, 6);
    c_.EditTemperature->SetText(t < 336 || t > 736 ? std::string(kNotAvailable)
                                                   : Format("%2ld", (2960 - t) / 8 - 273));
  } else if (line.Slice(4, 3) == "08:") {
    const long b = static_cast<std::int8_t>(static_cast<std::uint8_t>(line.Hex(7, 8)));
    c_.EditTemperature->SetText(Format("%3ld", (b + 46) / 2));
  }
  return false;
}

bool TAnswers::FeaturePack(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  const bool vyx = state_.VyxLayout;
  // 1. Everything as for a handset without a pack; the pack opens what it holds.
  c_.EditFeaturePack->SetText(std::string(line.Slice(4, 4)));
  c_.ComboBoxFeaturePack->Clear();
  c_.ComboBoxFeaturePack->SetEnabled(false);
  c_.ButtonFeaturePack_R->SetEnabled(false);
  c_.ButtonFeaturePack_W->SetVisible(false);
  c_.ButtonFeaturePack_W->SetEnabled(false);
  c_.EditFeaturePack->SetEnabled(false);
  c_.TabSheetTramveko->SetTabVisible(false);
  if (!vyx) c_.TabSheetMORVAN->SetTabVisible(true);
  c_.TabSheetMORVAN->SetEnabled(true);
  c_.GroupBoxBusyHandling->SetVisible(true);
  c_.CheckBoxConfirmation->SetVisible(true);
  c_.CheckBoxConfirmation->SetEnabled(true);
  for (TCheckBox* box : {c_.CheckBoxBeacon, c_.CheckBoxSMSonEvent, c_.CheckBoxSpecLocAl}) {
    box->SetEnabled(false);
  }
  c_.GroupBoxAudio->SetVisible(true);
  c_.GroupBoxOptionsMorvan->SetVisible(true);
  c_.GroupBoxShocksMorvan->SetVisible(false);

  // 2. to 4. The pack.
  const std::int32_t pack = line.HexFrom(4);
  const auto addFamilies = [this] {
    c_.ComboBoxFeaturePack->AddItem("GAP");
    c_.ComboBoxFeaturePack->AddItem(language_.Text(text_key::TabSheetTramveko));
    c_.ComboBoxFeaturePack->AddItem(language_.Text(text_key::labelBrelquin));
    c_.ComboBoxFeaturePack->AddItem(language_.Text(text_key::labelOSKUR));
  };
  const auto offerPackChange = [this] {
    c_.ComboBoxFeaturePack->SetEnabled(true);
    c_.EditFeaturePack->SetEnabled(true);
    c_.ButtonFeaturePack_W->SetVisible(true);
  };
  if (pack == 0) {
    c_.ComboBoxFeaturePack->AddItem("No Features");
  } else {
    state_.FeaturePackValue = pack;
    if (pack == 0xF0FF) {
      c_.TabSheetTAG->SetCaption(language_.KeptTagCaption());
      c_.ComboBoxFeaturePack->AddItem("BASIC");
    } else if (pack <= 0x7FFF) {
      if (!vyx) {
        const std::string& firmware = c_.EditFirmware->Text();
        if (firmware.size() >= 2 && firmware[1] == '4') {
          c_.TabSheetTAG->SetCaption(language_.KeptTagCaption());
          c_.GroupBoxShocksMorvan->SetVisible(false);
        } else {
          c_.TabSheetTAG->SetCaption(language_.Text(text_key::labelProVariant));
          c_.GroupBoxShocksMorvan->SetVisible(true);
        }
      }
      const struct Family {
        std::int32_t pack;
        const char* variant;
        std::string_view caption;
        int item;
      } families[] = {
          {0x7FDF, "TRAMVEKO", text_key::TabSheetTramveko, 1},
          {0x7F7F, "BRELQUIN", text_key::labelBrelquin, 2},
          {0x7EFF, "OSKUR", text_key::labelOSKUR, 3},
      };
      if (pack == 0x72FF) {
        addFamilies();
        offerPackChange();
      } else if (pack == 0x7FFD) {
        // The VIRMA firmware: another product line. The technician is warned.
        c_.TabSheetConfiguration_2->SetTabVisible(true);
        c_.TabSheetConfiguration_2->SetEnabled(true);
        c_.TabSheetMORVAN->SetTabVisible(false);
        c_.TabSheetMORVAN->SetEnabled(false);
        for (TCheckBox* box : {c_.CheckBoxBeacon, c_.CheckBoxSMSonEvent, c_.CheckBoxSpecLocAl}) {
          box->SetEnabled(true);
        }
        c_.ComboBoxFeaturePack->AddItem("VIRMA");
        form_.SetCaption(language_.Text(text_key::labelTitel) +
                         " ERROR: this App does NOT fit with your device!");
        form_.SetColor(clRed);
      } else if ((pack & 1) != 0) {
        addFamilies();
        for (const Family& family : families) {
          if (pack != family.pack) continue;
          state_.VariantName = family.variant;
          c_.TabSheetTramveko->SetCaption(language_.Text(family.caption));
          c_.ComboBoxFeaturePack->SetItemIndex(family.item);
          c_.TabSheetTramveko->SetTabVisible(true);
          c_.GroupBoxBusyHandling->SetVisible(false);
          c_.CheckBoxConfirmation->SetVisible(false);
          if (c_.CheckBoxTKProtokoll->Checked()) {
            c_.GroupBoxTK->SetEnabled(true);
          } else {
            c_.GroupBoxTK->SetEnabled(false);
            offerPackChange();
          }
        }
      } else {
        state_.FeaturePackValue = 0;
        c_.ComboBoxFeaturePack->AddItem("feature unknown?");
      }
    }
  }
  // 5. The list shows something; the Vyx page shows it as text.
  if (c_.ComboBoxFeaturePack->ItemIndex() < 0) c_.ComboBoxFeaturePack->SetItemIndex(0);
  if (vyx) c_.EditFPVyx->SetText(c_.ComboBoxFeaturePack->Text());
  // 6.
  StepAndRead(&TActions::ButtonAc_RClick);
  ContinueWriteAll();
  return false;
}

// ---- Protocol, sensors, phrase, dial pause, ring, test loop. ----

bool TAnswers::Tramveko(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  if (line.At(7) == '1') {
    c_.CheckBoxTKProtokoll->SetChecked(true);
    c_.ComboBoxFeaturePack->SetEnabled(false);
    c_.EditFeaturePack->SetEnabled(false);
  } else {
    c_.CheckBoxTKProtokoll->SetChecked(false);
  }
  c_.EditTK_BS_Anzahl->SetText(std::string(line.Slice(11, 1)));
  c_.EditTK_BS_Laenge->SetText(std::string(line.Slice(12, 1)));
  if (state_.WriteChain) {
    actions_.SendTramvekoDtmfWrite();
  } else if (state_.ReadChain) {
    link_.SendWithState(TCommandId::TramvekoDtmfRead);
  }
  return false;
}

bool TAnswers::TramvekoDtmf(const TAnswerLine& line) {
  state_.ReadChain = false;
  state_.WriteChain = false;
  if (!line.Ok()) return false;
  c_.EditTK_DTMF_On->SetText(Format("%3ld", line.Hex(4, 5) * 10L));
  c_.EditTK_DTMF_Off->SetText(Format("%3ld", line.Hex(6, 7) * 10L));
  int volume = HexDigit(line.At(12));
  if (volume <= 0) volume = 4;  // 0 (or none) is the handset's default
  if (volume > 7) volume = 7;
  c_.EditTK_DTMF_Vol->SetText(Format("%1ld", volume));
  DisableRW(c_.ButtonTK_R, c_.ButtonTK_W);
  ContinueReadAll(&TActions::ButtonPhrase_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::Shocks(const TAnswerLine& line) {
  if (line.Ok()) {
    const std::int32_t time = line.HexFrom(9);
    TScrollBar* bar = c_.ScrollBarShocksSecMorvan;
    bar->SetPosition(time < 10 || time > 127 ? bar->Min() : time * 2);
    c_.EditShocksSecMorvan->SetText(Format("%li", bar->Position()));
    if (state_.WriteChain) {
      int mask = 0;
      if (c_.CheckBoxShocks1->Checked()) {
        mask = 8;
      } else if (line.At(7) == '1') {
        c_.CheckBoxShocks1->SetChecked(true);
        mask = 8;
      } else {
        mask = (c_.CheckBoxShocks2->Checked() ? 1 : 0) + (c_.CheckBoxHorizontal->Checked() ? 2 : 0) +
               (c_.CheckBoxAccelerometer->Checked() ? 4 : 0);
      }
      actions_.SendSensorWrite(mask);
    } else if (state_.ReadChain) {
      link_.SendWithState(TCommandId::SensorRead);
    }
  } else if (line.NotSupported()) {
    state_.ReadChain = false;
    state_.WriteChain = false;
    if (state_.ReadAllStep > 0) {
      c_.ButtonShocksMorvan_R->SetEnabled(false);
      ContinueReadAll(&TActions::ButtonBusyNo_RClick);
    }
    if (state_.WriteAllBudget > 0) {
      c_.ButtonShocksMorvan_W->SetEnabled(false);
      ContinueWriteAll();
    }
  }
  return false;
}

bool TAnswers::Sensors(const TAnswerLine& line) {
  state_.ReadChain = false;
  state_.WriteChain = false;
  if (!line.Ok()) return false;
  const std::int32_t w1 = line.Hex(4, 7);
  c_.ScrollBarPreAlarm->SetPosition((w1 >> 8) & ~1);
  const int horizontal = (w1 % 256) / 3;
  c_.ScrollBarHorizontalSec->SetPosition(horizontal > 85 ? c_.ScrollBarHorizontalSec->Min()
                                                         : horizontal);
  const std::int32_t mask = line.HexFrom(9);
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
  ContinueReadAll(&TActions::ButtonBusyNo_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::Phrase(const TAnswerLine& line) {
  const bool vyx = state_.VyxLayout;
  if (line.Ok()) {
    const std::int32_t k = line.Hex(6, 7);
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
    return false;
  }
  ContinueReadAll(&TActions::ButtonDialPause_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::DialPause(const TAnswerLine& line) {
  if (!line.Ok()) return false;
  state_.DialPauseValue = line.HexFrom(9);
  c_.CheckBoxDialPause->SetChecked(line.At(7) == '1');
  DisableRW(c_.ButtonDialPause_R, c_.ButtonDialPause_W);
  ContinueReadAll(&TActions::ButtonGroupRing_RClick);
  ContinueWriteAll();
  return false;
}

bool TAnswers::Ring(const TAnswerLine& line) {
  if (line.Ok()) {
    c_.ComboBoxRingType->SetEnabled(true);
    c_.CheckBoxGroupRing->SetChecked(line.At(7) == '1');
    c_.ComboBoxRingType->SetItemIndex(line.At(12) - '0');
    DisableRW(c_.ButtonGroupRing_R, c_.ButtonGroupRing_W);
    ContinueReadAll(&TActions::ButtonBattery_RClick);
    ContinueWriteAll();
  } else if (line.NotSupported()) {
    for (TControl* control : std::initializer_list<TControl*>{
             c_.GroupBoxRing, c_.LabelGroupRing, c_.CheckBoxGroupRing, c_.LabelRingType,
             c_.ButtonGroupRing_R, c_.ButtonGroupRing_W}) {
      control->SetEnabled(false);
    }
    ContinueReadAll(&TActions::ButtonBattery_RClick);
    ContinueWriteAll();
  }
  return false;
}

bool TAnswers::TestLoopActive(const TAnswerLine& line) {
  state_.ReadChain = false;
  if (line.Ok()) c_.ButtonTestLoop->SetCaption("Aktiv");
  return false;
}

bool TAnswers::TestLoopStep1(const TAnswerLine& line) {
  if (line.Ok() && state_.ReadChain) link_.SendWithState(TCommandId::TestLoopStep2);
  return false;
}

bool TAnswers::TestLoopStep2(const TAnswerLine& line) {
  if (line.Ok() && state_.ReadChain) link_.SendWithState(TCommandId::TestLoopStep3);
  return false;
}
