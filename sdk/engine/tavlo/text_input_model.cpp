/*
 * Keeps one field's text as UTF-16 code units, with a selection given as a base and an extent
 * offset into them; the two ends may be in either order. UTF-8 input is cleaned and converted
 * through the utf8 library, and getText converts back. Insertions run through insert and
 * deleteSelected, so the selected text is replaced first. Cursor steps and single deletions use
 * previousBoundary and nextBoundary to move over a complete surrogate pair in one step.
 */
#include "tavlo/text_input_model.h"

#include <utf8.h>

#include <iterator>

namespace tavlo {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// Excludes surrogate code points and anything above U+10FFFF, since neither can be encoded.
bool isScalarValue(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// Invalid sequences are replaced first, so utf8to16 only ever sees valid UTF-8.
std::u16string toUtf16(const std::string& text) {
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), kReplacement);
    std::u16string units;
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(units));
    return units;
}

}  // namespace

void TextInputModel::setText(const std::string& text) {
    text_ = toUtf16(text);
    collapseAt(0);
}

// Offsets are not checked against surrogate pairs, so a selection end may fall between the two
// halves of a pair.
bool TextInputModel::setSelection(std::size_t base, std::size_t extent) {
    if (base > text_.size() || extent > text_.size())
        return false;
    base_ = base;
    extent_ = extent;
    return true;
}

// For example, U+1F600 minus 0x10000 is 0xF600. Shifting right by 10 gives 0x3D, so the high unit
// is 0xD83D; the low 10 bits are 0x200, so the low unit is 0xDE00.
void TextInputModel::addCodePoint(char32_t codePoint) {
    if (!isScalarValue(codePoint))
        codePoint = kReplacement;
    std::u16string units;
    if (codePoint > 0xFFFF) {
        codePoint -= 0x10000;
        units.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
        units.push_back(static_cast<char16_t>(codePoint));
    }
    insert(units);
}

void TextInputModel::addText(const std::string& text) { insert(toUtf16(text)); }

// deleteSelected collapses the selection at its start, so base_ is the insertion point here.
void TextInputModel::insert(const std::u16string& units) {
    deleteSelected();
    text_.insert(base_, units);
    collapseAt(base_ + units.size());
}

bool TextInputModel::deleteSelected() {
    if (collapsed())
        return false;
    const std::size_t start = selectionStart();
    text_.erase(start, selectionEnd() - start);
    collapseAt(start);
    return true;
}

// Callers only pass offsets above 0. Two units are stepped back only when both halves of a pair
// are present: in "a" followed by a pair, offset 3 goes to 1.
std::size_t TextInputModel::previousBoundary(std::size_t offset) const {
    if (offset >= 2 && isLowSurrogate(text_[offset - 1]) && isHighSurrogate(text_[offset - 2]))
        return offset - 2;
    return offset - 1;
}

// Callers only pass offsets below the text length.
std::size_t TextInputModel::nextBoundary(std::size_t offset) const {
    if (offset + 2 <= text_.size() && isHighSurrogate(text_[offset]) && isLowSurrogate(text_[offset + 1]))
        return offset + 2;
    return offset + 1;
}

// A non-empty selection is deleted instead of the character before the cursor.
bool TextInputModel::backspace() {
    if (deleteSelected())
        return true;
    if (base_ == 0)
        return false;
    const std::size_t start = previousBoundary(base_);
    text_.erase(start, base_ - start);
    collapseAt(start);
    return true;
}

bool TextInputModel::deleteForward() {
    if (deleteSelected())
        return true;
    if (base_ >= text_.size())
        return false;
    // The cursor stays where it is, because the deleted text lies after it.
    text_.erase(base_, nextBoundary(base_) - base_);
    return true;
}

// A selection collapses to its start without moving any further.
bool TextInputModel::moveCursorBack() {
    if (!collapsed()) {
        collapseAt(selectionStart());
        return true;
    }
    if (base_ == 0)
        return false;
    collapseAt(previousBoundary(base_));
    return true;
}

// A selection collapses to its end without moving any further.
bool TextInputModel::moveCursorForward() {
    if (!collapsed()) {
        collapseAt(selectionEnd());
        return true;
    }
    if (base_ >= text_.size())
        return false;
    collapseAt(nextBoundary(base_));
    return true;
}

bool TextInputModel::moveCursorToBeginning() {
    // Counts as a change even when only the extent was away from 0.
    const bool changed = base_ != 0 || extent_ != 0;
    collapseAt(0);
    return changed;
}

bool TextInputModel::moveCursorToEnd() {
    const bool changed = base_ != text_.size() || extent_ != text_.size();
    collapseAt(text_.size());
    return changed;
}

std::string TextInputModel::getText() const {
    std::string out;
    // Unpaired surrogates (from a selection set inside a pair and then edited) become U+FFFD.
    for (std::size_t i = 0; i < text_.size();) {
        char32_t cp = text_[i];
        if (isHighSurrogate(text_[i]) && i + 1 < text_.size() && isLowSurrogate(text_[i + 1])) {
            // For example, 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((static_cast<char32_t>(text_[i]) - 0xD800) << 10) + (text_[i + 1] - 0xDC00);
            i += 2;
        } else {
            if (isHighSurrogate(text_[i]) || isLowSurrogate(text_[i]))
                cp = kReplacement;
            i += 1;
        }
        utf8::append(cp, std::back_inserter(out));
    }
    return out;
}

}  // namespace tavlo
