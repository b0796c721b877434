#pragma once
// The multi-line text window (answer window, trace window) with a character limit.

#include <cstdint>
#include <string>
#include <vector>

#include "controls/control.h"

/// Holds at most MaxLength characters. When new text would pass the limit, the
/// oldest text is dropped from the front (at a line start where one is near), so
/// the newest lines always stay visible, as one expects of a trace; a single text
/// longer than the limit keeps only its last MaxLength characters.
class TRichEdit : public TControl {
public:
  explicit TRichEdit(TComponent* owner, std::string name = "", TControl* parent = nullptr);

  const std::string& Text() const { return text_; }
  /// Replaces the whole text (kept within the limit as above).
  void SetText(const std::string& text);
  /// Adds text at the end (the platform's "move the selection to the end and
  /// replace it"); then the view scrolls to the end.
  void Append(const std::string& text);
  void Clear();

  /// Character limit; 0 = no limit. Lowering it trims the text at once.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int characters);
  /// Number of characters held.
  int Length() const { return static_cast<int>(length_); }

  /// Lines of the text, split at line feeds (a carriage return before one is dropped).
  std::vector<std::string> Lines() const;
  int LineCount() const { return static_cast<int>(Lines().size()); }

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wrap) { wordWrap_ = wrap; }

  /// Grows with every change of the text, so the view can skip unchanged texts.
  std::uint64_t TextRevision() const { return revision_; }

private:
  void Trim();

  std::string text_;
  std::size_t length_ = 0;  // characters in text_
  int maxLength_ = 0;
  bool readOnly_ = false;
  bool wordWrap_ = true;
  std::uint64_t revision_ = 0;
};
