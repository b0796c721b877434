// Random technician and program actions on a small form; checks the invariants the
// editors rely on (limits, ranges, selections) and that nothing reads out of bounds
// whatever bytes a paste or a configuration file brings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/controls.h"

namespace {

// Aborts directly rather than through assert, so the checks also work in builds with NDEBUG, and
// the fuzzer sees a failure as a crash.
void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

// Reads the input as pairs of operation and argument bytes, some followed by a text chunk, and
// tests the invariants after each operation.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TForm form(nullptr, "F");
  auto* box = new TGroupBox(&form, "G", &form);
  auto* edit = new TEdit(&form, "E", box);
  auto* rich = new TRichEdit(&form, "R", &form);
  auto* bar = new TScrollBar(&form, "S", box);
  auto* combo = new TComboBox(&form, "C", box);
  edit->SetMaxLength(8);
  rich->SetMaxLength(64);
  bar->SetParams(20, 20, 254);
  edit->OnKeyPress = [](TComponent*, char& key) {
    if (key == '!') key = 0;
  };
  // Links the controls: a text such as "9999" moves the bar from inside the edit's handler, and
  // the bar's own handler then appends to the rich edit.
  edit->OnChange = [&](TComponent*) {
    if (edit->Text().size() > 3 && edit->Text()[0] == '9') bar->SetPosition(std::atoi(edit->Text().c_str()));
  };
  bar->OnChange = [&](TComponent*) { rich->Append(std::to_string(bar->Position()) + "\n"); };
  bool userOnly = true;  // program texts may pass the edit's limit; user input may not

  std::size_t pos = 0;
  // Gives -1 once the input is used up, which ends the main loop; an argument can therefore be -1
  // as well.
  auto next = [&]() -> int { return pos < size ? data[pos++] : -1; };
  auto chunk = [&]() {
    // A length byte of 50 asks for 50 % 24 = 2 bytes; the chunk is shorter when the input ends
    // first.
    const int n = next();
    std::string s;
    for (int i = 0; i < (n < 0 ? 0 : n % 24) && pos < size; ++i) s.push_back(static_cast<char>(data[pos++]));
    return s;
  };
  for (int op; (op = next()) >= 0;) {
    const int arg = next();
    switch (op % 12) {
      case 0: edit->UserTypeChar(static_cast<char32_t>(arg < 0 ? 0 : arg) * 37u, arg % 11 - 1, arg % 3); break;
      case 1: edit->UserReplace(arg % 10 - 2, arg % 7 - 1, chunk()); break;
      case 2: edit->SetText(chunk()); userOnly = false; break;
      case 3: rich->Append(chunk()); break;
      case 4: rich->SetMaxLength(arg % 80); break;
      case 5: bar->SetPosition(arg * 3 - 100); break;
      // Can ask for a maximum below the minimum: argument 49 gives 49 and 343 % 300 = 43.
      case 6: bar->SetRange(arg % 50, (arg * 7) % 300); break;
      case 7: combo->AddItem(chunk()); break;
      case 8: combo->UserSelect(arg % 6 - 1); break;
      case 9: combo->SetItemIndex(arg % 6 - 1); break;
      case 10: box->SetEnabled(arg % 2 == 0); break;
      case 11: edit->UserSetText(chunk()); break;
    }
    if (userOnly) Check(edit->Length() <= edit->MaxLength());
    // A maximum length of 0 means no limit, so the length is compared only for other values.
    Check(rich->MaxLength() == 0 || rich->Length() <= rich->MaxLength());
    Check(static_cast<std::size_t>(rich->Length()) == CharacterCount(rich->Text()));
    Check(bar->Min() <= bar->Position() && bar->Position() <= bar->Max());
    Check(combo->ItemIndex() >= -1 && combo->ItemIndex() < combo->ItemCount());
  }
  return 0;
}
