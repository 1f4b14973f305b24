/*
 * Holds the text, caret and selection of an editor and turns keys into caret moves or edit
 * requests. The text is stored as UTF-8, while every index, range and length counts UTF-16 units,
 * so edits convert to byte offsets first. m_length caches the UTF-16 length and has to be
 * refreshed whenever m_text changes. The selection lies between a fixed anchor and a moving caret,
 * in either order. handleKey passes edits to its callback and does not change the text itself.
 */
#include "platform/ui/controls/TextEditingModel.h"

#include <algorithm>

#include "platform/base/Utf16.h"
#include "platform/ui/window/Pasteboard.h"

namespace ui {

namespace {

    // False at or past the end, so callers can pass the end of a range unchecked.
    bool isLowSurrogateAt(const std::u16string& text, size_t index)
    {
        return index < text.size() && text[index] >= 0xDC00 && text[index] <= 0xDFFF;
    }

} // namespace

void TextEditingModel::setText(std::string text)
{
    m_text = std::move(text);
    m_length = base::utf16Length(m_text);
    m_anchor = m_caret = m_length;
}

text::TextRange TextEditingModel::selectedRange() const
{
    size_t start = std::min(m_anchor, m_caret);
    return { start, std::max(m_anchor, m_caret) - start };
}

void TextEditingModel::setSelectedRange(text::TextRange range)
{
    range = range.clampedTo(m_length);
    std::u16string units = base::toUtf16(m_text);
    size_t start = range.location;
    size_t end = range.end();
    // Widens the range so it never cuts a surrogate pair. In the letter a followed by an emoji,
    // units 1 and 2 are the emoji, so a range from 2 to 3 becomes 1 to 3.
    if (isLowSurrogateAt(units, start))
        --start;
    if (isLowSurrogateAt(units, end))
        ++end;
    m_anchor = start;
    m_caret = end;
}

void TextEditingModel::replace(text::TextRange range, std::string_view utf8)
{
    range = range.clampedTo(m_length);
    // Both offsets are taken before the text changes. An index that has no byte offset counts as
    // the end of the text.
    auto startByte = base::utf8OffsetFromUtf16(m_text, range.location).value_or(m_text.size());
    auto endByte = base::utf8OffsetFromUtf16(m_text, range.end()).value_or(m_text.size());
    m_text.replace(startByte, endByte - startByte, utf8);
    m_length = base::utf16Length(m_text);
    // The caret lands just behind the inserted text and the selection collapses: replacing 2 units
    // at 5 with 3 units puts it at 8.
    m_anchor = m_caret = std::min(m_length, range.location + base::utf16Length(utf8));
}

void TextEditingModel::setBound(TextBound bound, TextRefused refused)
{
    m_bound = std::move(bound);
    m_refused = std::move(refused);
}

bool TextEditingModel::admits(text::TextRange range, std::string_view utf8) const
{
    if (!m_bound)
        return true;
    range = range.clampedTo(m_length);
    // An edit that shortens the text passes without asking, so text already over the bound can
    // still be cut down. Replacing 3 units with 3 is asked about.
    if (base::utf16Length(utf8) < range.length)
        return true;
    // The text the edit would leave, only put together to be asked about: nothing of it is laid out here.
    auto startByte = base::utf8OffsetFromUtf16(m_text, range.location).value_or(m_text.size());
    auto endByte = base::utf8OffsetFromUtf16(m_text, range.end()).value_or(m_text.size());
    std::string after;
    after.reserve(m_text.size() - (endByte - startByte) + utf8.size());
    after.append(m_text, 0, startByte).append(utf8).append(m_text, endByte);
    auto reason = m_bound(after);
    if (!reason)
        return true;
    if (m_refused)
        m_refused(*reason);
    return false;
}

size_t TextEditingModel::previousCharacter(size_t index) const
{
    if (index == 0)
        return 0;
    std::u16string units = base::toUtf16(m_text);
    // Steps back one code point: with an emoji in units 1 and 2, index 3 goes to 2, which is a low
    // surrogate, and so on to 1.
    index = std::min(index, units.size()) - 1;
    if (isLowSurrogateAt(units, index) && index > 0)
        --index;
    return index;
}

size_t TextEditingModel::nextCharacter(size_t index) const
{
    std::u16string units = base::toUtf16(m_text);
    if (index >= units.size())
        return units.size();
    ++index;
    if (isLowSurrogateAt(units, index))
        ++index;
    return index;
}

std::optional<text::TextRange> TextEditingModel::rangeForDeleteBackward() const
{
    text::TextRange selection = selectedRange();
    if (selection.length > 0)
        return selection;
    if (m_caret == 0)
        return std::nullopt;
    size_t start = previousCharacter(m_caret);
    return text::TextRange { start, m_caret - start };
}

std::optional<text::TextRange> TextEditingModel::rangeForDeleteForward() const
{
    text::TextRange selection = selectedRange();
    if (selection.length > 0)
        return selection;
    if (m_caret >= m_length)
        return std::nullopt;
    return text::TextRange { m_caret, nextCharacter(m_caret) - m_caret };
}

void TextEditingModel::moveCaret(size_t index, bool extend)
{
    // The index is clamped but not moved off the middle of a surrogate pair, so callers pass
    // character boundaries. When extending, the anchor stays and the selection grows or shrinks
    // from it.
    m_caret = std::min(index, m_length);
    if (!extend)
        m_anchor = m_caret;
}

void TextEditingModel::selectAll()
{
    m_anchor = 0;
    m_caret = m_length;
}

namespace {

    enum class CharacterClass {
        Word,
        Space,
        Other,
    };

    CharacterClass classOf(char16_t unit)
    {
        // Has to be tested first, because 0x3000 also falls in a punctuation range below.
        if (unit == u' ' || unit == u'\t' || unit == u'\n' || unit == 0xA0 || unit == 0x3000)
            return CharacterClass::Space;
        if (unit < 0x80)
            return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')
                    || unit == u'_'
                ? CharacterClass::Word
                : CharacterClass::Other;
        // Outside ASCII, the punctuation blocks are not words; letters of every script (and emoji, through
        // their surrogates) are.
        if ((unit >= 0x2000 && unit <= 0x206F) || (unit >= 0x3000 && unit <= 0x303F)
            || (unit >= 0xFF00 && unit <= 0xFF0F))
            return CharacterClass::Other;
        return CharacterClass::Word;
    }

} // namespace

void TextEditingModel::selectWord(size_t character)
{
    std::u16string units = base::toUtf16(m_text);
    if (units.empty())
        return;
    // An index past the end picks the last unit, so a hit behind the text selects its last run.
    size_t at = std::min(character, units.size() - 1);
    CharacterClass kind = classOf(units[at]);
    // Punctuation is selected one character at a time, while words and spaces are taken as whole
    // runs.
    if (kind == CharacterClass::Other) {
        size_t start = isLowSurrogateAt(units, at) && at > 0 ? at - 1 : at;
        setSelectedRange({ start, nextCharacter(start) - start });
        return;
    }
    size_t start = at;
    size_t end = at + 1;
    // Grows both ways over units of the same class: in "foo bar", index 5 gives start 4 and end 7.
    while (start > 0 && classOf(units[start - 1]) == kind)
        --start;
    while (end < units.size() && classOf(units[end]) == kind)
        ++end;
    setSelectedRange({ start, end - start });
}

bool TextEditingModel::handleKey(const KeyEvent& event, const Replace& replaceRange)
{
    bool extend = event.modifiers.shift;
    text::TextRange selection = selectedRange();
    switch (event.key) {
    case Key::Left:
        // Without shift, a selection collapses to its near edge instead of moving the caret one
        // character further.
        if (selection.length > 0 && !extend)
            moveCaret(selection.location, false);
        else
            moveCaret(previousCharacter(m_caret), extend);
        return true;
    case Key::Right:
        if (selection.length > 0 && !extend)
            moveCaret(selection.end(), false);
        else
            moveCaret(nextCharacter(m_caret), extend);
        return true;
    case Key::Home:
        moveCaret(0, extend);
        return true;
    case Key::End:
        moveCaret(m_length, extend);
        return true;
    case Key::Delete:
        // At the end of the text there is nothing to delete, but the key still counts as handled.
        if (auto range = rangeForDeleteForward())
            replaceRange(*range, {});
        return true;
    case Key::Character:
        // Plain typing is reported as not handled; only control shortcuts are dealt with here.
        if (!event.modifiers.control)
            return false;
        switch (event.character) {
        case U'a':
            selectAll();
            return true;
        case U'c':
            if (selection.length > 0)
                Pasteboard::general().setString(
                    base::utf8Substring(m_text, { selection.location, selection.length }).value_or(""));
            return true;
        case U'x':
            if (selection.length > 0) {
                // Copied before the callback runs, since that may change the text the range refers
                // to. With no selection the pasteboard keeps its content.
                Pasteboard::general().setString(
                    base::utf8Substring(m_text, { selection.location, selection.length }).value_or(""));
                replaceRange(selection, {});
            }
            return true;
        case U'v':
            // An empty pasteboard leaves the selection in place rather than replacing it with
            // nothing.
            if (auto pasted = Pasteboard::general().string(); pasted && !pasted->empty())
                replaceRange(selection, *pasted);
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

} // namespace ui
