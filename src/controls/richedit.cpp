#include "controls/richedit.h"

#include "controls/characters.h"

namespace {
// How far past the cut the trim looks for a line feed, so the window starts with
// a whole line without dropping much more than needed.
constexpr std::size_t kLineStartSearch = 256;
}  // namespace

TRichEdit::TRichEdit(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::RichEdit, owner, std::move(name), parent) {
  SetColor(clWindow);
}

void TRichEdit::SetText(const std::string& text) {
  text_ = text;
  length_ = CharacterCount(text_);
  Trim();
  ++revision_;
}

void TRichEdit::Append(const std::string& text) {
  if (text.empty()) return;
  text_ += text;
  // Counted over the whole text: a character may be split across two appends.
  length_ = CharacterCount(text_);
  Trim();
  ++revision_;
}

void TRichEdit::Clear() {
  if (text_.empty()) return;
  text_.clear();
  length_ = 0;
  ++revision_;
}

void TRichEdit::SetMaxLength(int characters) {
  maxLength_ = characters < 0 ? 0 : characters;
  const std::size_t before = length_;
  Trim();
  if (length_ != before) ++revision_;
}

void TRichEdit::Trim() {
  if (maxLength_ <= 0 || length_ <= static_cast<std::size_t>(maxLength_)) return;
  const std::size_t excess = length_ - static_cast<std::size_t>(maxLength_);
  std::size_t cut = CharacterOffset(text_, excess);
  if (cut > 0 && cut < text_.size() && text_[cut - 1] != '\n') {
    const std::size_t lf = text_.find('\n', cut);
    if (lf != std::string::npos && lf - cut < kLineStartSearch && lf + 1 < text_.size()) {
      cut = lf + 1;
    }
  }
  text_.erase(0, cut);
  length_ = CharacterCount(text_);
}

std::vector<std::string> TRichEdit::Lines() const {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text_.size()) {
    std::size_t lf = text_.find('\n', start);
    if (lf == std::string::npos) lf = text_.size();
    std::size_t end = lf;
    if (end > start && text_[end - 1] == '\r') --end;
    lines.push_back(text_.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}
