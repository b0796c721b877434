/*
 * Implements the ownership tree and the per-thread count that limits nested handlers. Construction
 * enters a component in its owner's list and destruction takes it out, so the list holds raw
 * pointers only to live components.
 */
#include "controls/component.h"

#include <algorithm>
#include <cctype>

namespace {

thread_local int handlerDepth = 0;
thread_local long depthLimitHits = 0;

bool SameText(const std::string& a, const std::string& b) {
  // The size test must come first, as std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, hence the cast.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

long HandlerDepthLimitHits() { return depthLimitHits; }

namespace controls_detail {

// At depth 63 a handler still enters; at 64 it is refused and counted as a hit.
HandlerScope::HandlerScope() : entered_(handlerDepth < kMaxHandlerDepth) {
  if (entered_) {
    ++handlerDepth;
  } else {
    ++depthLimitHits;
  }
}

HandlerScope::~HandlerScope() {
  // A refused scope added nothing, so it must take nothing off.
  if (entered_) --handlerDepth;
}

}  // namespace controls_detail

TComponent::TComponent(TComponentKind kind, TComponent* owner, std::string name)
    : kind_(kind), owner_(owner), name_(std::move(name)) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // Newest first, so a component never outlives one it was created after.
  while (!components_.empty()) {
    TComponent* child = components_.back();
    components_.pop_back();
    // With the owner cleared, the child's destructor leaves this list alone.
    child->owner_ = nullptr;
    delete child;
  }
  if (owner_) {
    auto& list = owner_->components_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

TComponent* TComponent::Components(int i) const {
  if (i < 0 || i >= ComponentCount()) return nullptr;
  return components_[static_cast<std::size_t>(i)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_) {
    // With duplicate names the earliest created wins.
    if (SameText(c->name_, name)) return c;
  }
  return nullptr;
}
