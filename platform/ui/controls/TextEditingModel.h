#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/TextRange.h"
#include "platform/ui/window/TextInput.h"

namespace ui {

// How typed letters are capitalised; only "all characters" changes anything here (there is no on-screen
// keyboard to shift).
enum class TextAutocapitalization {
    None,
    Words,
    Sentences,
    AllCharacters,
};

enum class TextAutocorrection {
    Default,
    No,
    Yes,
};

enum class KeyboardAppearance {
    Default,
    Dark,
    Light,
};

enum class KeyboardType {
    Default,
    NumbersAndPunctuation,
    NumberPad,
    DecimalPad,
    EmailAddress,
    Url,
};

enum class ReturnKeyType {
    Default,
    Go,
    Search,
    Send,
    Done,
    Next,
};

// The keyboard settings of a text control; kept for callers, and the capitalisation is applied to typed text.
struct TextInputTraits {
    TextAutocapitalization autocapitalization { TextAutocapitalization::Sentences };
    TextAutocorrection autocorrection { TextAutocorrection::Default };
    KeyboardAppearance keyboardAppearance { KeyboardAppearance::Default };
    KeyboardType keyboardType { KeyboardType::Default };
    ReturnKeyType returnKeyType { ReturnKeyType::Default };
    bool secureTextEntry { false };
};

// What a text control holds its user's edits to: given the text an edit would leave, why that text is refused;
// nothing when it is taken. The owner says it in its own words (a length, a form).
using TextBound = std::function<std::optional<std::string>(std::string_view)>;
// Hears why an edit was refused, to show it.
using TextRefused = std::function<void(const std::string& reason)>;

// The text being edited and its selection, with the editing moves text controls share. Text is UTF-8;
// every index and range is in UTF-16 code units, and moves step over whole characters (surrogate pairs).
// Changes go through a replacement callback, so the control can ask its delegate first. A value.
class TextEditingModel {
public:
    // Replaces a range with text; returns false when the change was refused.
    using Replace = std::function<bool(text::TextRange, std::string_view)>;

    const std::string& text() const { return m_text; }
    size_t length() const { return m_length; }
    // Puts the caret at the end.
    void setText(std::string);

    text::TextRange selectedRange() const;
    // Clamped to the text and widened so it does not split a character.
    void setSelectedRange(text::TextRange);
    size_t caret() const { return m_caret; }
    // Applies a change and puts the caret after the new text.
    void replace(text::TextRange, std::string_view utf8);

    // Holds the user's edits to a bound (none by default): an edit whose text the bound refuses and that does not
    // shorten the text is refused before it is made, and the reason goes to `refused`. A text already past the
    // bound (set from code) can still be shortened.
    void setBound(TextBound bound, TextRefused refused);
    // Whether the bound takes replacing that range with the text; tells the refusal when not.
    bool admits(text::TextRange, std::string_view utf8) const;

    // What deleting backward or forward would remove; none when there is nothing to remove.
    std::optional<text::TextRange> rangeForDeleteBackward() const;
    std::optional<text::TextRange> rangeForDeleteForward() const;

    size_t previousCharacter(size_t index) const;
    size_t nextCharacter(size_t index) const;
    // Moves the caret (extending the selection from its anchor when asked).
    void moveCaret(size_t index, bool extend);
    void selectAll();
    // Selects the word the character at that index is in (a double tap): a run of letters and digits, else of
    // spaces, else that one character.
    void selectWord(size_t character);

    // The moves and shortcuts every text control shares: left, right, home, end (shift extends), forward
    // delete, and control + A, C, X, V. Returns whether the key was used.
    bool handleKey(const KeyEvent&, const Replace&);

private:
    std::string m_text;
    size_t m_length { 0 };
    size_t m_anchor { 0 };
    size_t m_caret { 0 };
    TextBound m_bound;
    TextRefused m_refused;
};

} // namespace ui
