#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/TextAttributes.h"
#include "platform/text/TextRange.h"

namespace text {

// Text with attribute runs; stands in for NSMutableAttributedString. The characters are stored as
// UTF-8 (invalid sequences become U+FFFD), but every index, length and range is in UTF-16 code units, as
// on the platform. Runs cover the whole text, are never empty and adjacent runs differ, so a run's range is
// the longest effective range of its attributes. Out-of-range arguments are clamped to the text. A value.
class AttributedString {
public:
    struct Run {
        TextRange range;
        TextAttributes attributes;

        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string_view utf8, const TextAttributes& = {});

    const std::string& string() const { return m_string; }
    // Length in UTF-16 code units.
    size_t length() const { return m_length; }
    bool isEmpty() const { return m_length == 0; }
    const std::vector<Run>& runs() const { return m_runs; }

    // The attributes of the character at `index` and, when asked, the range over which they hold. Past the
    // end: no attributes and an empty range at the end.
    TextAttributes attributesAt(size_t index, TextRange* effectiveRange = nullptr) const;

    // Replaces all attributes over the range.
    void setAttributes(const TextAttributes&, TextRange);
    // Sets the attributes given, keeping the others.
    void addAttributes(const TextAttributes&, TextRange);
    void removeAttribute(AttributeKey, TextRange);

    // The new characters take the attributes of the first replaced character; with an empty range, those of
    // the character before it, or after it at the start. A range that splits a surrogate pair grows to
    // cover the whole pair.
    void replaceCharacters(TextRange, std::string_view utf8);
    // The new characters keep their own attributes.
    void replaceCharacters(TextRange, const AttributedString&);
    void append(const AttributedString&);

    [[nodiscard]] AttributedString attributedSubstring(TextRange) const;
    // The UTF-8 text of a UTF-16 range.
    std::string substring(TextRange) const;

    // UTF-8 byte offset of a UTF-16 index (snapped to the start of its character).
    size_t utf8Offset(size_t utf16Index) const;
    size_t utf16Offset(size_t utf8Offset) const;

    bool operator==(const AttributedString&) const = default;
    std::string toString() const;

private:
    // The range widened so it neither starts nor ends inside a surrogate pair.
    TextRange snappedRange(TextRange) const;
    // Splits runs so that one starts at `index`; returns the position of that run in m_runs.
    size_t splitRunAt(size_t index);
    void normalizeRuns();
    template<typename Change> void changeAttributes(TextRange, Change);

    std::string m_string;
    size_t m_length { 0 };
    std::vector<Run> m_runs;
};

} // namespace text
