#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace gfx {

// Reads the number and separator grammar that SVG attributes share (path data, points, viewBox,
// transform lists). A cursor over borrowed text; it never reads past the end.
class SvgNumberScanner {
public:
    explicit SvgNumberScanner(std::string_view text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_position >= m_text.size(); }
    size_t position() const { return m_position; }
    // '\0' at the end.
    char peek() const { return atEnd() ? '\0' : m_text[m_position]; }
    void advance() { ++m_position; }

    void skipWhitespace();
    // Whitespace, at most one comma, whitespace.
    void skipCommaWhitespace();
    bool consume(char);
    bool startsNumber() const;

    // A finite number ("-1.5e3", ".5", "5."); none, with the cursor left alone, when there is none or it
    // does not fit a double.
    std::optional<double> readNumber();
    // An arc flag: a single '0' or '1', which may run straight into what follows ("0110").
    std::optional<bool> readFlag();
    // Numbers separated by commas or whitespace until the end; none when anything else is met.
    static std::optional<std::vector<double>> readNumberList(std::string_view);
    // The text without the ASCII white space at either end (attribute and style values).
    static std::string_view trim(std::string_view);

private:
    std::string_view m_text;
    size_t m_position { 0 };
};

} // namespace gfx
