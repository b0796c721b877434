// Event tables: which control event runs which handler of a feature. Each feature's
// header carries its table beside its handlers; the window wires every table once,
// after its components exist. A row names the component as the form description does
// ("FormMain" is the window itself), so a control's handlers are found by its name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "controls/controls.h"

/// The events a row can wire.
enum class TEventKind { OnClick, OnChange, OnShow, OnClose, OnTimer, OnKeyPress, OnEditingDone, OnWake };

/// One row: component, event, handler (a notify handler, or a key filter for OnKeyPress).
template <class Feature>
struct TEventRow {
  using Notify = void (Feature::*)(TComponent* Sender);
  using Key = void (Feature::*)(TComponent* Sender, char& Key);

  constexpr TEventRow(std::string_view component, TEventKind event, Notify handler)
      : component(component), event(event), notify(handler) {}
  constexpr TEventRow(std::string_view component, Key handler)
      : component(component), event(TEventKind::OnKeyPress), key(handler) {}

  std::string_view component;
  TEventKind event;
  Notify notify = nullptr;
  Key key = nullptr;
};

/// The slot of a notify event of a component; nullptr when the component has no such
/// event (OnKeyPress is no notify event).
TNotifyEvent* NotifyEventSlot(TComponent* component, TEventKind event);
/// The key filter slot of an edit; nullptr for any other component.
TKeyPressEvent* KeyEventSlot(TComponent* component);
/// The component a row names: form itself for "FormMain", else the form's component of
/// that name; nullptr when there is none.
TComponent* EventSource(TForm& form, std::string_view name);
/// "Name.OnEvent", for reports of rows that could not be wired.
std::string EventRowText(std::string_view component, TEventKind event);

/// Wires every row of a feature's table to feature. Returns the rows that could not be
/// wired (no such component, or no such event on it); empty when all were.
template <class Feature, std::size_t N>
std::vector<std::string> WireEvents(TForm& form, Feature& feature,
                                    const TEventRow<Feature> (&rows)[N]) {
  std::vector<std::string> unwired;
  for (const TEventRow<Feature>& row : rows) {
    TComponent* source = EventSource(form, row.component);
    if (row.event == TEventKind::OnKeyPress) {
      TKeyPressEvent* slot = source ? KeyEventSlot(source) : nullptr;
      if (slot && row.key) {
        *slot = [&feature, handler = row.key](TComponent* sender, char& key) {
          (feature.*handler)(sender, key);
        };
        continue;
      }
    } else {
      TNotifyEvent* slot = source ? NotifyEventSlot(source, row.event) : nullptr;
      if (slot && row.notify) {
        *slot = [&feature, handler = row.notify](TComponent* sender) {
          (feature.*handler)(sender);
        };
        continue;
      }
    }
    unwired.push_back(EventRowText(row.component, row.event));
  }
  return unwired;
}
