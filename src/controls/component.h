#pragma once
// The root of every part of the window: a named component with an owner. The
// owner keeps its components in creation order (the "component order" that the
// language load and the layout reset walk) and deletes them with itself.

#include <string>
#include <vector>

#include "controls/types.h"

class TComponent {
public:
  /// Registers the new component with owner (if any). A component with an owner
  /// must be created with `new`: the owner deletes it.
  TComponent(TComponentKind kind, TComponent* owner, std::string name);
  /// Deletes the owned components, newest first, and leaves the owner's list.
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponentKind Kind() const { return kind_; }
  const char* ClassName() const { return KindName(kind_); }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }

  /// Owned components in creation order.
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  /// The i-th owned component, nullptr when i is out of range.
  TComponent* Components(int i) const;
  const std::vector<TComponent*>& ComponentList() const { return components_; }
  /// Position in the owner's list, -1 without an owner.
  int ComponentIndex() const;
  /// The owned component with this name (letter case ignored), nullptr if none.
  TComponent* FindComponent(const std::string& name) const;

  /// True for the visual controls (TControl and its kinds).
  virtual bool IsControl() const { return false; }

  /// Free number for the program's own use.
  int Tag = 0;

private:
  TComponentKind kind_;
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
};

/// Limit of nested handler calls. Handlers may set other controls (which run their
/// handlers in turn); when handlers keep setting each other beyond this depth the
/// further handlers are skipped instead of exhausting the stack. The state change
/// itself always happens.
inline constexpr int kMaxHandlerDepth = 64;

/// How often a handler was skipped for the depth limit on this thread (for tests and traces).
long HandlerDepthLimitHits();

namespace controls_detail {
/// Counts the handler nesting of the current thread; false when the limit is reached.
class HandlerScope {
public:
  HandlerScope();
  ~HandlerScope();
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
  bool Entered() const { return entered_; }

private:
  bool entered_;
};
}  // namespace controls_detail

/// Runs a handler if set. The handler is copied first, so a handler that replaces
/// or clears itself is safe. Exceptions from the handler pass through unchanged
/// (the control's own state has been updated before). A handler must not delete
/// the component that is running it.
template <class Handler, class... Args>
void FireEvent(const Handler& handler, Args&&... args) {
  if (!handler) return;
  Handler copy = handler;
  controls_detail::HandlerScope scope;
  if (!scope.Entered()) return;
  copy(std::forward<Args>(args)...);
}
