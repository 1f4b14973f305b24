/*
 * Edits and reads UTF-8 text whose attribute runs are measured in UTF-16 units. Attribute changes
 * clamp the range, split runs at both its ends, alter the runs between and merge equal neighbours
 * again. Text edits first widen the range to whole characters, then splice the string by byte
 * offsets and rebuild the run list around the new piece. The string, its cached UTF-16 length and
 * the runs must change together, because lookups and clamping rely on the length and runs without
 * consulting the string.
 */
#include "platform/text/AttributedString.h"

#include <algorithm>
#include <iterator>

#include "platform/text/detail/Utf16.h"

namespace text {

AttributedString::AttributedString(std::string_view utf8, const TextAttributes& attributes)
    : m_string(detail::sanitizeUtf8(utf8))
    , m_length(detail::Utf16Map(m_string).utf16Length())
{
    // Runs are never empty, so empty text gets none and the attributes passed with it are dropped.
    if (m_length > 0)
        m_runs.push_back({ { 0, m_length }, attributes });
}

TextAttributes AttributedString::attributesAt(size_t index, TextRange* effectiveRange) const
{
    // Runs are in order and touch: the last one starting at or before the index holds it, if any does.
    auto after = std::upper_bound(
        m_runs.begin(), m_runs.end(), index, [](size_t value, const Run& run) { return value < run.range.location; });
    if (after != m_runs.begin() && std::prev(after)->range.contains(index)) {
        if (effectiveRange)
            *effectiveRange = std::prev(after)->range;
        return std::prev(after)->attributes;
    }
    if (effectiveRange)
        *effectiveRange = { m_length, 0 };
    return {};
}

// An index at the end of the text matches no run and returns m_runs.size(), which serves callers
// as a past-the-end position. The split leaves two neighbours with equal attributes, so
// normalizeRuns must follow.
size_t AttributedString::splitRunAt(size_t index)
{
    for (size_t i = 0; i < m_runs.size(); ++i) {
        Run& run = m_runs[i];
        if (run.range.location == index)
            return i;
        if (run.range.contains(index)) {
            // The tail is built before the run is shortened, as it needs the old end, and the
            // insertion may invalidate `run`. Splitting {0, 5} at 2 leaves {0, 2} and {2, 3} and
            // returns the second one's position.
            Run tail { { index, run.range.end() - index }, run.attributes };
            run.range.length = index - run.range.location;
            m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return i + 1;
        }
    }
    return m_runs.size();
}

void AttributedString::normalizeRuns()
{
    std::vector<Run> merged;
    for (auto& run : m_runs) {
        if (run.range.isEmpty())
            continue;
        // Adding up lengths is enough only because neighbouring runs touch; a gap between them
        // would shift the merged end.
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().range.length += run.range.length;
        else
            merged.push_back(std::move(run));
    }
    m_runs = std::move(merged);
}

template<typename Change> void AttributedString::changeAttributes(TextRange range, Change change)
{
    range = range.clampedTo(m_length);
    if (range.isEmpty())
        return;
    // The start is split first: splitting at the end then inserts behind `first`, which stays
    // valid. For one run {0, 10} and range {2, 3}, first is 1, last is 2, and only {2, 3} changes.
    size_t first = splitRunAt(range.location);
    size_t last = splitRunAt(range.end());
    for (size_t i = first; i < last; ++i)
        change(m_runs[i].attributes);
    normalizeRuns();
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range)
{
    changeAttributes(range, [&](TextAttributes& current) { current = attributes; });
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range)
{
    changeAttributes(range, [&](TextAttributes& current) { current.merge(attributes); });
}

void AttributedString::removeAttribute(AttributeKey key, TextRange range)
{
    changeAttributes(range, [&](TextAttributes& current) { current.remove(key); });
}

TextRange AttributedString::snappedRange(TextRange range) const
{
    range = range.clampedTo(m_length);
    detail::Utf16Map map(m_string);
    size_t start = map.utf16Offset(map.utf8Offset(range.location));
    size_t end = map.utf16Offset(map.utf8Offset(range.end()));
    // Both offsets snap back to a character's start, so a smaller end means the range stopped
    // inside a pair; one unit further lies past it. With one letter and then a pair, {0, 2} has
    // its end snapped to 1, then moved to 3.
    if (end < range.end())
        end = map.utf16Offset(map.utf8Offset(range.end() + 1));
    return { start, end - start };
}

void AttributedString::replaceCharacters(TextRange range, std::string_view utf8)
{
    range = snappedRange(range);
    TextAttributes inherited;
    if (range.length > 0)
        inherited = attributesAt(range.location);
    else if (range.location > 0)
        inherited = attributesAt(range.location - 1);
    else
        inherited = attributesAt(0);
    replaceCharacters(range, AttributedString(utf8, inherited));
}

void AttributedString::replaceCharacters(TextRange range, const AttributedString& replacement)
{
    range = snappedRange(range);
    detail::Utf16Map map(m_string);
    // Both byte offsets are taken before the string changes, since the map describes the old text.
    size_t startByte = map.utf8Offset(range.location);
    size_t endByte = map.utf8Offset(range.end());
    m_string.replace(startByte, endByte - startByte, replacement.m_string);

    // A separate list keeps the old runs readable for the tail pass below, and keeps
    // replacement.m_runs intact when a string is appended to itself.
    std::vector<Run> runs;
    for (auto& run : m_runs) {
        if (run.range.location < range.location) {
            size_t end = std::min(run.range.end(), range.location);
            runs.push_back({ { run.range.location, end - run.range.location }, run.attributes });
        }
    }
    for (auto& run : replacement.m_runs)
        runs.push_back({ { run.range.location + range.location, run.range.length }, run.attributes });
    // A run that spans the whole range yields both a head and a tail. Replacing {2, 3} in a single
    // run {0, 10} with 4 units gives {0, 2}, the new {2, 4}, and a tail from 5 moved to 6, {6, 5};
    // the length becomes 11.
    size_t shiftedStart = range.location + replacement.m_length;
    for (auto& run : m_runs) {
        if (run.range.end() > range.end()) {
            size_t start = std::max(run.range.location, range.end());
            runs.push_back({ { start - range.end() + shiftedStart, run.range.end() - start }, run.attributes });
        }
    }
    m_runs = std::move(runs);
    m_length = m_length - range.length + replacement.m_length;
    normalizeRuns();
}

void AttributedString::append(const AttributedString& other)
{
    replaceCharacters({ m_length, 0 }, other);
}

AttributedString AttributedString::attributedSubstring(TextRange range) const
{
    range = snappedRange(range);
    AttributedString result;
    result.m_string = substring(range);
    result.m_length = range.length;
    for (auto& run : m_runs) {
        size_t start = std::max(run.range.location, range.location);
        size_t end = std::min(run.range.end(), range.end());
        // Runs outside the range come out with start >= end and are skipped. The rest stay in
        // order and neighbours still differ, so no merge is needed.
        if (start < end)
            result.m_runs.push_back({ { start - range.location, end - start }, run.attributes });
    }
    return result;
}

// The range is not widened here: an end inside a surrogate pair falls back to the pair's start and
// leaves that character out, while a start inside one takes it in whole.
std::string AttributedString::substring(TextRange range) const
{
    range = range.clampedTo(m_length);
    detail::Utf16Map map(m_string);
    size_t start = map.utf8Offset(range.location);
    return m_string.substr(start, map.utf8Offset(range.end()) - start);
}

size_t AttributedString::utf8Offset(size_t utf16Index) const
{
    return detail::Utf16Map(m_string).utf8Offset(utf16Index);
}

size_t AttributedString::utf16Offset(size_t utf8Offset) const
{
    return detail::Utf16Map(m_string).utf16Offset(utf8Offset);
}

std::string AttributedString::toString() const
{
    std::string result = "\"" + m_string + "\"";
    for (auto& run : m_runs)
        result += " " + run.range.toString() + run.attributes.toString();
    return result;
}

} // namespace text
