#pragma once
// The engine client's text-editing model: the text of one field and its selection.
//
// Offsets are UTF-16 code units, as the engine's editing states count them. Cursor moves and single
// deletions step over whole code points, so a surrogate pair is never split. Text that is not valid
// UTF-8 is taken with each invalid sequence replaced by U+FFFD.
#include <cstddef>
#include <string>

namespace tavlo {

class TextInputModel {
public:
    // Replaces the text; the cursor goes to the start.
    void setText(const std::string& text);
    // False, changing nothing, when either end lies beyond the text.
    bool setSelection(std::size_t base, std::size_t extent);

    // Both replace the selection with the inserted text and leave the cursor after it.
    void addCodePoint(char32_t codePoint);
    void addText(const std::string& text);

    // Deleting reports whether the text changed; moving whether the selection changed.
    bool backspace();
    bool deleteForward();
    bool moveCursorBack();
    bool moveCursorForward();
    bool moveCursorToBeginning();
    bool moveCursorToEnd();

    std::string getText() const;
    std::size_t textLength() const { return text_.size(); }
    std::size_t selectionBase() const { return base_; }
    std::size_t selectionExtent() const { return extent_; }

private:
    std::size_t selectionStart() const { return base_ < extent_ ? base_ : extent_; }
    std::size_t selectionEnd() const { return base_ < extent_ ? extent_ : base_; }
    bool collapsed() const { return base_ == extent_; }
    void collapseAt(std::size_t offset) { base_ = extent_ = offset; }
    bool deleteSelected();
    void insert(const std::u16string& units);
    std::size_t previousBoundary(std::size_t offset) const;
    std::size_t nextBoundary(std::size_t offset) const;

    std::u16string text_;
    std::size_t base_ = 0;
    std::size_t extent_ = 0;
};

}  // namespace tavlo
