#pragma once
// The scroll bar: a position within a range, kept in step with an edit by the editors.

#include <string>

#include "controls/control.h"

enum class TScrollBarKind { sbHorizontal, sbVertical };

class TScrollBar : public TControl {
public:
  explicit TScrollBar(TComponent* owner, std::string name = "", TControl* parent = nullptr);

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }

  /// Sets the position by program. The value is clamped into Min..Max; when the
  /// clamped value differs from the current position, the bar becomes enabled and
  /// OnChange runs. Setting the current position runs nothing.
  void SetPosition(int position);
  /// Sets the range. A Max below Min is raised to Min. A position outside the new
  /// range moves into it, and that move acts exactly like SetPosition: the bar is
  /// enabled and OnChange runs. This is what the platform's bar does (range and
  /// position go through one update), and it keeps the edit that mirrors the bar
  /// showing the position the bar really holds.
  void SetRange(int min, int max);
  /// Sets Min alone; a Max below it is raised with it. Same position rule as SetRange.
  void SetMin(int min);
  /// Sets Max alone; a Min above it is lowered with it. Same position rule as SetRange.
  void SetMax(int max);
  /// Range and position in one step (one OnChange at most).
  void SetParams(int position, int min, int max);

  TScrollBarKind ScrollKind() const { return kind_; }
  void SetScrollKind(TScrollBarKind kind) { kind_ = kind; }
  /// Step of the arrow keys and arrows, and of a click in the track.
  int SmallChange() const { return smallChange_; }
  void SetSmallChange(int step) { smallChange_ = step < 1 ? 1 : step; }
  int LargeChange() const { return largeChange_; }
  void SetLargeChange(int step) { largeChange_ = step < 1 ? 1 : step; }

  /// The technician moves the bar to a position: clamped as by program, and brought
  /// onto the bar's steps (Min plus a multiple of SmallChange, the nearest one; Max is
  /// always reachable), so that a drag lands only where the arrows can. Nothing when
  /// not usable. Runs OnChange when the position changed; returns true then.
  bool UserScroll(int position);
  /// The position UserScroll would move the bar to for position.
  int StepPosition(int position) const;

  TNotifyEvent OnChange;

private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  TScrollBarKind kind_ = TScrollBarKind::sbHorizontal;
  int smallChange_ = 1;
  int largeChange_ = 1;
};
