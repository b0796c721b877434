/*
 * Holds the edit's text and applies changes from program and user. User input passes through
 * FilterKey, is applied to a list of whole characters and is encoded back to UTF-8, so positions
 * and limits count characters, not bytes. Both routes end in ChangeText, which stores the text
 * before it runs OnChange and marks through typing_ who made the change.
 */
#include "controls/edit.h"

#include <algorithm>
#include <vector>

#include "controls/characters.h"

namespace {

constexpr char32_t kBackspace = 8;

bool IsControlChar(char32_t ch) { return ch < 32 || ch == 127; }

std::string Encode(const std::vector<char32_t>& chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) Utf8Append(out, c);
  return out;
}

}  // namespace

TEdit::TEdit(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::Edit, owner, std::move(name), parent) {
  SetColor(clWindow);
}

void TEdit::SetText(const std::string& text) {
  // This also ends the loop when an OnChange handler sets the text that is already there.
  if (text == text_) return;
  ChangeText(text, false);
}

void TEdit::ChangeText(std::string text, bool typing) {
  text_ = std::move(text);
  // Restored however the handler ends (a handler may throw).
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{typing_, typing_};
  // A SetText inside OnChange runs its own handler with the flag false; afterwards the outer
  // handler sees true again.
  typing_ = typing;
  FireEvent(OnChange, this);
}

void TEdit::UserFinishEditing() {
  if (!IsUsable() || readOnly_) return;
  FireEvent(OnEditingDone, this);
}

int TEdit::Length() const { return static_cast<int>(CharacterCount(text_)); }

char32_t TEdit::FilterKey(char32_t ch) {
  if (ch == 0) return 0;
  // The handler takes the key by reference and may rewrite it, so the value before the call is
  // kept for comparison.
  char key = ch < 0x80 ? static_cast<char>(ch) : kNonAsciiKey;
  const char before = key;
  FireEvent(OnKeyPress, this, key);
  if (key == 0) return 0;
  // A filter that changed the key decides the character; an unchanged stand-in
  // key means the typed character itself.
  const char32_t result =
      key != before ? static_cast<char32_t>(static_cast<unsigned char>(key)) : ch;
  // Control characters pass here, or Backspace would not work in a numbers-only edit.
  if (numbersOnly_ && !IsControlChar(result) && (result < U'0' || result > U'9')) return 0;
  return result;
}

bool TEdit::UserTypeChar(char32_t ch, int caret, int selectionLength) {
  if (!IsUsable() || readOnly_) return false;
  // The filter may touch other controls; check the edit again afterwards.
  const char32_t key = FilterKey(ch);
  if (key == 0 || !IsUsable() || readOnly_) return false;
  std::vector<char32_t> chars = CharactersOf(text_);
  const std::size_t len = chars.size();
  const std::size_t at = caret < 0 || static_cast<std::size_t>(caret) > len
                             ? len
                             : static_cast<std::size_t>(caret);
  // The selection is cut to what follows the caret: with 5 characters, caret 3 and length 9, it is
  // 2.
  const std::size_t sel =
      selectionLength <= 0 ? 0 : std::min(static_cast<std::size_t>(selectionLength), len - at);
  const auto first = chars.begin() + static_cast<std::ptrdiff_t>(at);
  if (key == kBackspace) {
    if (sel > 0) {
      chars.erase(first, first + static_cast<std::ptrdiff_t>(sel));
    } else if (at > 0) {
      chars.erase(first - 1);
    } else {
      return false;
    }
  } else if (IsControlChar(key)) {
    return false;
  } else {
    // The selected characters are about to go, so they don't count: with a limit of 5 and 5
    // characters held, typing over 2 selected ones passes (3 < 5), while typing with no selection
    // is refused.
    if (maxLength_ > 0 && len - sel >= static_cast<std::size_t>(maxLength_)) return false;
    chars.erase(first, first + static_cast<std::ptrdiff_t>(sel));
    // The position is worked out again because the erase may have invalidated the earlier
    // iterator.
    chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(at), key);
  }
  std::string text = Encode(chars);
  // Typing "a" over a selected "a" changes nothing, so OnChange doesn't run.
  if (text == text_) return false;
  ChangeText(std::move(text), true);
  return true;
}

bool TEdit::UserReplace(int start, int count, const std::string& text) {
  if (!IsUsable() || readOnly_) return false;
  std::vector<char32_t> chars = CharactersOf(text_);
  const std::size_t len = chars.size();
  const std::size_t from = start < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(start), len);
  const std::size_t n = count < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), len - from);
  std::vector<char32_t> inserted;
  for (char32_t ch : CharactersOf(text)) {
    if (IsControlChar(ch)) continue;
    const char32_t key = FilterKey(ch);
    if (key == 0 || IsControlChar(key)) continue;
    inserted.push_back(key);
  }
  // The key filter is a handler and may have disabled the edit or made it read-only meanwhile.
  if (!IsUsable() || readOnly_) return false;
  const std::size_t kept = len - n;
  if (maxLength_ > 0) {
    // With a limit of 5, 5 characters held and 2 replaced, 3 are kept and a paste gets room for 2.
    // A program may have set a longer text; the test then gives 0 instead of letting the unsigned
    // subtraction wrap.
    const std::size_t room = kept >= static_cast<std::size_t>(maxLength_)
                                 ? 0
                                 : static_cast<std::size_t>(maxLength_) - kept;
    if (inserted.size() > room) inserted.resize(room);
  }
  chars.erase(chars.begin() + static_cast<std::ptrdiff_t>(from),
              chars.begin() + static_cast<std::ptrdiff_t>(from + n));
  chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(from), inserted.begin(), inserted.end());
  std::string result = Encode(chars);
  if (result == text_) return false;
  ChangeText(std::move(result), true);
  return true;
}

bool TEdit::UserSetText(const std::string& text) {
  return UserReplace(0, Length(), text);
}
