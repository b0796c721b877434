#pragma once
// Controls that only show something: the label and the picture.

#include <string>

#include "controls/control.h"

/// A text label. A caption with line feeds shows several lines.
class TLabel : public TControl {
public:
  explicit TLabel(TComponent* owner, std::string name = "", TControl* parent = nullptr);

  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wrap) { wordWrap_ = wrap; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment) { alignment_ = alignment; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent) { transparent_ = transparent; }

private:
  bool wordWrap_ = false;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  bool transparent_ = true;
};

/// A picture, named by the file the view loads from the data folder.
class TImage : public TControl {
public:
  explicit TImage(TComponent* owner, std::string name = "", TControl* parent = nullptr);

  const std::string& PictureName() const { return picture_; }
  void SetPictureName(const std::string& name) { picture_ = name; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch) { stretch_ = stretch; }

  /// A click by program: runs OnClick.
  void Click();
  /// The technician clicks the picture: runs OnClick when usable; returns true then.
  bool UserClick();

  TNotifyEvent OnClick;

private:
  std::string picture_;
  bool stretch_ = false;
};
