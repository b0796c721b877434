/*
 * Reacts to changes of the access code, PARK, SARI and serial numbers by offering the matching
 * read and write buttons and filling in derived fields. Typed keys can first meet a filter that
 * drops unwanted characters; the change handlers then take the whole text and let editor_rules
 * work out its check character. Nothing is kept between calls: the controls behind c_ hold the
 * state.
 */
#include "editors/identities.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "editors/editor_limits.h"
#include "editors/editor_rules.h"
#include "controls/characters.h"

using editor_rules::CheckCharacter;
using editor_rules::WeightedSum;

TIdentityEditors::TIdentityEditors(const TEditorContext& context)
    : context_(context), c_(context.controls) {}

void TIdentityEditors::EditAcChange(TComponent*) {
  // The access code marks its write button without a connection and never unmarks it.
  if (c_.EditAc->Length() <= editor_limits::kAcMaxLength) c_.ButtonAc_W->SetEnabled(true);
  c_.ButtonAc_R->SetEnabled(true);
}

void TIdentityEditors::CheckBoxACFactoryClick(TComponent*) {
  c_.ButtonAc_R->SetEnabled(true);
  c_.ButtonAc_W->SetEnabled(true);
}

// The PARK is only read: its change offers a read, never a write.
void TIdentityEditors::EditParkChange(TComponent*) {
  c_.ButtonPark_R->SetEnabled(true);
  c_.EditParkCS->SetText(editor_rules::ParkCheckCharacter(CharactersOf(c_.EditPark->Text())));
}

void TIdentityEditors::EditSariChange(TComponent*) {
  const int length = c_.EditSari->Length();
  // An empty SARI counts as no entry, not as a wrong one: only the colours are reset, and the
  // buttons stay as they are.
  if (length == 0) {
    c_.EditSari->SetColor(clWhite);
    c_.EditSariCS->SetColor(clWhite);
    return;
  }
  ApplyEditChangeRule(context_, c_.EditSari, editor_limits::kSariLength, c_.ButtonSari_W);
  c_.ButtonSari_R->SetEnabled(true);
  if (length >= editor_limits::kSariLength) {
    const std::string& text = c_.EditSari->Text();
    const std::size_t checked = editor_limits::kSariCheckedDigits;
    // CharacterOffset turns character counts into byte offsets, since substr counts bytes. The
    // first two characters go to EditSariLen, those from there up to kSariCheckedDigits to
    // ShowSARI.
    c_.EditSariLen->SetText(text.substr(CharacterOffset(text, 0), CharacterOffset(text, 2)));
    const std::size_t from = CharacterOffset(text, 2);
    c_.ShowSARI->SetText(text.substr(from, CharacterOffset(text, checked) - from));
    const std::vector<char32_t> chars = CharactersOf(text);
    // A missing sum becomes -1, so the test below blanks the check field and skips the comparison.
    const long sum = WeightedSum(chars, 1, editor_limits::kSariCheckedDigits, 0).value_or(-1);
    if (sum < 0) {
      c_.EditSariCS->SetText("");
      return;
    }
    c_.EditSariCS->SetText(CheckCharacter(sum));
    const std::string last =
        text.substr(CharacterOffset(text, static_cast<std::size_t>(length - 1)));
    if (c_.EditSariCS->Text() != last) {
      c_.EditSari->SetColor(clRed);
      c_.EditSariCS->SetColor(clGreen);
    }
    return;
  }
  c_.EditSariLen->SetText("");
  c_.ShowSARI->SetText("");
  c_.EditSariCS->SetText("");
  c_.EditSari->SetColor(clWhite);
  c_.EditSariCS->SetColor(clWhite);
}

void TIdentityEditors::CheckBoxSariOffClick(TComponent*) {
  c_.ButtonSari_R->SetEnabled(true);
  c_.ButtonSari_W->SetEnabled(true);
  // The fields are emptied on checking and on unchecking alike, so no earlier SARI returns when
  // the edit is enabled again.
  for (TEdit* edit : {c_.EditSari, c_.EditSariCS, c_.ShowSARI, c_.EditSariLen}) edit->SetText("");
  c_.EditSari->SetEnabled(!c_.CheckBoxSariOff->Checked());
}

void TIdentityEditors::EditSerialNumberChange(TComponent* Sender) {
  // The sender, not the layout flag, picks the pair; any sender but the Vyx edit means the
  // standard one.
  const bool vyx = Sender == c_.EditSerialNumberVyx;
  TEdit* number = vyx ? c_.EditSerialNumberVyx : c_.EditSerialNumber;
  TEdit* check = vyx ? c_.EditIPEICsVyx : c_.EditIPEICs;
  check->SetText(editor_rules::IpeiCheckCharacter(CharactersOf(number->Text())));
}

void TIdentityEditors::EditKeyPress(TComponent*, char& Key) {
  if (!editor_rules::PassesDigitFilter(Key)) Key = 0;
}

void TIdentityEditors::EditAlarmNrKeyPress(TComponent*, char& Key) {
  if (!editor_rules::PassesDialFilter(Key)) Key = 0;
}
