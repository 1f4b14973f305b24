#pragma once

#include <string>
#include <string_view>

namespace ui {

enum class Key {
    Unknown,
    Return,
    Escape,
    Backspace,
    Delete,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    // A printable key pressed with a command modifier; the character says which.
    Character,
};

struct KeyModifiers {
    bool shift { false };
    bool control { false };
    bool alt { false };

    bool operator==(const KeyModifiers&) const = default;
};

// A key press as a host reports it. Typed text arrives separately (TextInput::insertText), so a key event
// carries a character only for shortcuts (control + "a", "c", "v", "x").
struct KeyEvent {
    constexpr KeyEvent(Key key = Key::Unknown, KeyModifiers modifiers = {}, char32_t character = 0)
        : key(key)
        , modifiers(modifiers)
        , character(character)
    {
    }

    Key key;
    KeyModifiers modifiers;
    char32_t character;
};

// What a first responder that takes typed text implements (the platform's text input). The window hands
// typed text and key presses to the first responder when it implements this.
class TextInput {
public:
    virtual ~TextInput() = default;

    virtual void insertText(std::string_view utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual bool hasText() const = 0;
    // True when the key was used.
    virtual bool handleKeyEvent(const KeyEvent&) { return false; }
};

} // namespace ui
