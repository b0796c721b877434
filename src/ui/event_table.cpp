/*
 * Finds the place in a component where a handler has to be stored. WireEvents looks up the
 * component with EventSource, then asks KeyEventSlot for a key press or NotifyEventSlot for
 * another event, and assigns through the pointer it gets. A null pointer at either step makes the
 * row unwired, and EventRowText supplies its name for the report. The slots are members of the
 * component itself, so a pointer is valid only as long as the component lives.
 */
#include "ui/event_table.h"

namespace {

template <class T>
T* As(TComponent* component, TComponentKind kind) {
  // static_cast checks nothing at run time, so the kind must match the class before the cast.
  // component must not be null.
  return component->Kind() == kind ? static_cast<T*>(component) : nullptr;
}

// Each class has its own OnClick member, so each kind needs its own case. A kind not listed here
// gives nullptr, and its rows are reported as unwired.
TNotifyEvent* ClickSlot(TComponent* component) {
  switch (component->Kind()) {
    case TComponentKind::Button: return &static_cast<TButton*>(component)->OnClick;
    case TComponentKind::SpeedButton: return &static_cast<TSpeedButton*>(component)->OnClick;
    case TComponentKind::CheckBox: return &static_cast<TCheckBox*>(component)->OnClick;
    case TComponentKind::RadioButton: return &static_cast<TRadioButton*>(component)->OnClick;
    case TComponentKind::Image: return &static_cast<TImage*>(component)->OnClick;
    case TComponentKind::MenuItem: return &static_cast<TMenuItem*>(component)->OnClick;
    default: return nullptr;
  }
}

TNotifyEvent* ChangeSlot(TComponent* component) {
  switch (component->Kind()) {
    case TComponentKind::Edit: return &static_cast<TEdit*>(component)->OnChange;
    case TComponentKind::ComboBox: return &static_cast<TComboBox*>(component)->OnChange;
    case TComponentKind::ScrollBar: return &static_cast<TScrollBar*>(component)->OnChange;
    case TComponentKind::PageControl: return &static_cast<TPageControl*>(component)->OnChange;
    default: return nullptr;
  }
}

}  // namespace

TNotifyEvent* NotifyEventSlot(TComponent* component, TEventKind event) {
  switch (event) {
    case TEventKind::OnClick: return ClickSlot(component);
    case TEventKind::OnChange: return ChangeSlot(component);
    case TEventKind::OnShow:
      if (auto* form = As<TForm>(component, TComponentKind::Form)) return &form->OnShow;
      return nullptr;
    case TEventKind::OnClose:
      if (auto* form = As<TForm>(component, TComponentKind::Form)) return &form->OnClose;
      return nullptr;
    case TEventKind::OnTimer:
      if (auto* timer = As<TTimer>(component, TComponentKind::Timer)) return &timer->OnTimer;
      return nullptr;
    // Key filters have a different type, TKeyPressEvent, and are found through KeyEventSlot.
    case TEventKind::OnKeyPress:
      return nullptr;
    case TEventKind::OnEditingDone:
      if (auto* edit = As<TEdit>(component, TComponentKind::Edit)) return &edit->OnEditingDone;
      return nullptr;
    case TEventKind::OnWake:
      if (auto* timer = As<TTimer>(component, TComponentKind::Timer)) return &timer->OnWake;
      return nullptr;
  }
  return nullptr;
}

TKeyPressEvent* KeyEventSlot(TComponent* component) {
  auto* edit = As<TEdit>(component, TComponentKind::Edit);
  return edit ? &edit->OnKeyPress : nullptr;
}

TComponent* EventSource(TForm& form, std::string_view name) {
  if (name == form.Name()) return &form;
  return form.FindComponent(std::string(name));
}

std::string EventRowText(std::string_view component, TEventKind event) {
  // Indexed by the value of TEventKind, so the names must keep the order of the enum: OnTimer is 4
  // and picks the fifth name. A new event needs its name at the same position.
  static constexpr const char* kNames[] = {"OnClick", "OnChange",   "OnShow",        "OnClose",
                                           "OnTimer", "OnKeyPress", "OnEditingDone", "OnWake"};
  return std::string(component) + "." + kNames[static_cast<int>(event)];
}
