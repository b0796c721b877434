// The features' event tables: how a table is wired, and that the window wires exactly
// the rows of its features' tables, each control event to one handler only.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/app_test_support.h"
#include "ui/event_table.h"

namespace {

// A small feature that records which of its handlers ran and for whom.
struct Recorder {
  // Filled in the order the handlers run, so one comparison checks which ran, for whom, how often
  // and in what sequence.
  std::vector<std::string> calls;
  void Clicked(TComponent* sender) { calls.push_back("click " + sender->Name()); }
  void Changed(TComponent* sender) { calls.push_back("change " + sender->Name()); }
  void Shown(TComponent* sender) { calls.push_back("show " + sender->Name()); }
  // The key comes by reference: the filter records it first and then sets x to 0, so the caller
  // sees the change.
  void Key(TComponent* sender, char& key) {
    calls.push_back(std::string("key ") + key + " " + sender->Name());
    if (key == 'x') key = 0;
  }
};

TEST(EventTable, WiresEachRowToItsHandlerAndReportsRowsWithoutComponentOrEvent) {
  TForm form(nullptr, "FormMain");
  auto* button = new TButton(&form, "ButtonGo", &form);
  auto* edit = new TEdit(&form, "EditName", &form);
  // A key filter row names no event kind, because its handler type already implies OnKeyPress. The
  // three rows that cannot be wired stand last, and each must be reported, so wiring may not stop
  // at the first.
  static constexpr TEventRow<Recorder> kRows[] = {
      {"ButtonGo", TEventKind::OnClick, &Recorder::Clicked},
      {"EditName", TEventKind::OnChange, &Recorder::Changed},
      {"EditName", &Recorder::Key},
      {"FormMain", TEventKind::OnShow, &Recorder::Shown},
      {"ButtonGone", TEventKind::OnClick, &Recorder::Clicked},  // no such component
      {"ButtonGo", TEventKind::OnChange, &Recorder::Changed},   // a button has no OnChange
      {"ButtonGo", &Recorder::Key},                             // nor a key filter
  };
  Recorder recorder;
  // The result lists the rows left unwired as component.event, in table order.
  const std::vector<std::string> unwired = WireEvents(form, recorder, kRows);
  EXPECT_EQ(unwired, (std::vector<std::string>{"ButtonGone.OnClick", "ButtonGo.OnChange",
                                               "ButtonGo.OnKeyPress"}));

  EXPECT_TRUE(button->UserClick());
  edit->SetText("a");
  // A variable and not a literal, since the handler writes its answer back into it.
  char typed = 'x';
  ASSERT_TRUE(edit->OnKeyPress);
  edit->OnKeyPress(edit, typed);
  form.UserShow();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"click ButtonGo", "change EditName",
                                                      "key x EditName", "show FormMain"}));
  EXPECT_EQ(typed, 0) << "the key filter's change reaches the edit";
}

using EventKey = std::pair<std::string, TEventKind>;

// N is deduced from the array, so a table can grow without a count to maintain. A key seen for the
// first time starts at 0 and becomes 1; a second row for it makes 2.
template <class Feature, std::size_t N>
void Collect(const TEventRow<Feature> (&rows)[N], std::map<EventKey, int>& seen) {
  for (const TEventRow<Feature>& row : rows) ++seen[{std::string(row.component), row.event}];
}

// Every row of every feature of the window.
std::map<EventKey, int> AllRows() {
  // One map for all tables, so a clash between two features shows up as well as one inside a
  // table. A feature that the window wires but that is not collected here fails the exact
  // comparison below.
  std::map<EventKey, int> seen;
  Collect(kShellEvents, seen);
  Collect(kTraceEvents, seen);
  Collect(kConnectionEvents, seen);
  Collect(kDialogueTickEvents, seen);
  Collect(kActionEvents, seen);
  Collect(kLanguageCatalogueEvents, seen);
  Collect(kLayoutEvents, seen);
  Collect(kIdentityEditorEvents, seen);
  Collect(kNumberEditorEvents, seen);
  Collect(kOptionEditorEvents, seen);
  Collect(kProtocolEditorEvents, seen);
  Collect(kConfigFileEvents, seen);
  Collect(kWriteReviewEvents, seen);
  Collect(kHandsetHistoryEvents, seen);
  return seen;
}

TEST(EventTables, NoControlEventIsClaimedByTwoRows) {
  // A second row for the same event would silently replace the first handler.
  for (const auto& [key, count] : AllRows()) {
    EXPECT_EQ(count, 1) << EventRowText(key.first, key.second);
  }
}

TEST(EventTables, TheWindowWiresExactlyTheRowsOfItsFeatures) {
  // Declared before the form, so it is destroyed after it.
  apptest::TempWorkDir dir;
  auto form = apptest::MakeForm({}, nullptr);
  const std::map<EventKey, int> rows = AllRows();

  std::vector<TComponent*> components = form->ComponentList();
  // The form is added by hand because it can have event rows of its own, such as OnShow.
  components.push_back(form.get());
  std::size_t wired = 0;
  for (TComponent* component : components) {
    // Each event kind in use has to be listed here; a kind left out would keep its handlers from
    // being counted, and the total would fall short of the rows.
    for (TEventKind event : {TEventKind::OnClick, TEventKind::OnChange, TEventKind::OnShow,
                             TEventKind::OnClose, TEventKind::OnTimer, TEventKind::OnKeyPress,
                             TEventKind::OnEditingDone, TEventKind::OnWake}) {
      bool hasHandler = false;
      if (event == TEventKind::OnKeyPress) {
        // Key filters have a different handler type and therefore their own lookup. A null slot
        // means the component has no such event, an empty one that nothing is wired.
        const TKeyPressEvent* slot = KeyEventSlot(component);
        hasHandler = slot && *slot;
      } else {
        const TNotifyEvent* slot = NotifyEventSlot(component, event);
        hasHandler = slot && *slot;
      }
      const bool listed = rows.count({component->Name(), event}) > 0;
      EXPECT_EQ(hasHandler, listed) << EventRowText(component->Name(), event);
      wired += hasHandler ? 1 : 0;
    }
  }
  // The loop visits existing components only, so a row naming a component the window lacks would
  // go unnoticed there; the totals expose it.
  EXPECT_EQ(wired, rows.size());
  // The identity and audio editors are wired; the PARK has no write.
  EXPECT_TRUE(form->CheckBoxACFactory->OnClick);
  EXPECT_TRUE(form->ScrollBarLSVol->OnChange);
  EXPECT_TRUE(form->EditAc->OnKeyPress);
  EXPECT_TRUE(form->EditAlarmNrVyx->OnKeyPress);
  EXPECT_FALSE(form->EditBusyNoOne->OnKeyPress) << "busy numbers have no key filter";
  EXPECT_FALSE(form->ButtonPark_W->OnClick) << "the PARK is only read";
}

}  // namespace
