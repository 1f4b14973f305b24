#include "editor/LMCanvasDocument.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// How much one record holds so far.
struct RecordTally {
    std::size_t values { 0 };
    std::size_t textBytes { 0 };
};

// Adds the value and everything below it to the tally; false as soon as the record is past a bound. Nesting is
// checked before it is entered, so the walk never goes deeper than the bound.
bool tallyValue(const base::Json& value, std::size_t depth, RecordTally& tally)
{
    if (depth > LMCanvasDocument::kMaxRecordDepth || ++tally.values > LMCanvasDocument::kMaxRecordValues)
        return false;
    if (value.is_string()) {
        tally.textBytes += value.get_ref<const std::string&>().size();
    } else if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            tally.textBytes += key.size();
            if (tally.textBytes > LMCanvasDocument::kMaxRecordTextBytes || !tallyValue(member, depth + 1, tally))
                return false;
        }
    } else if (value.is_array()) {
        for (const auto& element : value) {
            if (!tallyValue(element, depth + 1, tally))
                return false;
        }
    }
    return tally.textBytes <= LMCanvasDocument::kMaxRecordTextBytes;
}

bool isRecordWithinBounds(const base::Json& record)
{
    RecordTally tally;
    return tallyValue(record, 0, tally);
}

bool isContainer(const base::Json& record)
{
    const auto* type = base::member(record, "type");
    return record.is_object() && type && type->is_string() && type->get_ref<const std::string&>() == "Container";
}

// A container's own keys are one record, each of its children another. Only the stage's children may be containers
// again; further down, a child's own "children" are members of its record.
bool isContainerWithinBounds(const base::Json& container, bool childrenMayBeContainers)
{
    RecordTally tally;
    for (const auto& [key, member] : container.items()) {
        if (key == "children" && member.is_array())
            continue;
        tally.textBytes += key.size();
        if (!tallyValue(member, 1, tally))
            return false;
    }
    if (tally.textBytes > LMCanvasDocument::kMaxRecordTextBytes)
        return false;
    const auto* children = base::member(container, "children");
    if (!children || !children->is_array())
        return true;
    // The sticker container's children were counted as objects already; no other container holds as many.
    if (children->size() > LMCanvasDocument::kMaxCanvasObjects)
        return false;
    for (const auto& child : *children) {
        bool within = childrenMayBeContainers && isContainer(child) ? isContainerWithinBounds(child, false)
                                                                    : isRecordWithinBounds(child);
        if (!within)
            return false;
    }
    return true;
}

bool isStickerContainer(const base::Json& record)
{
    const auto* known = base::member(record, "knownObject");
    return isContainer(record) && known && known->is_string()
        && known->get_ref<const std::string&>() == "StickerContainer";
}

// The count with its thousands grouped, as the person reads it: "10,000".
std::string grouped(std::size_t count)
{
    auto digits = std::to_string(count);
    for (auto at = std::ptrdiff_t(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits;
}

// The longest text of the text objects among the records, in characters.
std::size_t longestObjectText(const base::Json& records)
{
    std::size_t longest = 0;
    for (const auto& record : records) {
        const auto* type = base::member(record, "type");
        const auto* text = base::member(record, "text");
        if (type && type->is_string() && type->get_ref<const std::string&>() == "Text" && text && text->is_string())
            longest = std::max(longest, LMCanvasDocument::characterCount(text->get_ref<const std::string&>()));
    }
    return longest;
}

} // namespace

std::size_t LMCanvasDocument::characterCount(std::string_view text)
{
    // Every byte but a continuation byte starts a character.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
}

std::optional<std::string> LMCanvasDocument::textLengthFailure(std::string_view text)
{
    auto characters = characterCount(text);
    if (characters <= kMaxObjectTextCharacters)
        return std::nullopt;
    return "This text has " + grouped(characters) + " characters, more than the " + grouped(kMaxObjectTextCharacters)
        + " a text can hold. Shorten it to add it.";
}

std::optional<std::string> LMCanvasDocument::boundsFailure(const base::Json& document)
{
    const auto* stage = base::member(document, "stage");
    const auto* children = stage && stage->is_object() ? base::member(*stage, "children") : nullptr;
    // The objects are counted first and alone: a design of too many is refused without a look at its records.
    std::size_t objects = 0;
    if (children && children->is_array()) {
        for (const auto& child : *children) {
            const auto* records = isStickerContainer(child) ? base::member(child, "children") : nullptr;
            if (records && records->is_array())
                objects += records->size();
        }
    }
    if (objects > kMaxCanvasObjects) {
        return "This design holds " + grouped(objects) + " objects, more than the " + grouped(kMaxCanvasObjects)
            + " the editor can open. It was left as it is.";
    }
    // Then what else the stage is made of: its own children and what the containers other than the objects' hold.
    // These are read (or kept for the next save) one by one as the objects are, so they have the same bound.
    std::size_t parts = 0;
    if (children && children->is_array()) {
        parts = children->size();
        for (const auto& child : *children) {
            const auto* records
                = isContainer(child) && !isStickerContainer(child) ? base::member(child, "children") : nullptr;
            if (records && records->is_array())
                parts += records->size();
        }
    }
    if (parts > kMaxStageParts) {
        return "This design is laid out in " + grouped(parts) + " parts, more than the " + grouped(kMaxStageParts)
            + " the editor can open. It was left as it is.";
    }

    bool withinBounds = true;
    for (const auto& [key, value] : document.items()) {
        withinBounds
            = key == "stage" && value.is_object() ? isContainerWithinBounds(value, true) : isRecordWithinBounds(value);
        if (!withinBounds)
            break;
    }
    if (!withinBounds) {
        return "This design has a part larger than the editor can read (a part holds at most "
            + grouped(kMaxRecordValues) + " values and " + grouped(kMaxRecordTextBytes / (1024 * 1024))
            + " MB of text, nested at most " + std::to_string(kMaxRecordDepth) + " deep). It was left as it is.";
    }
    // Within those, one text may still be longer than a text object can be laid out in good time.
    std::size_t longestText = 0;
    if (children && children->is_array()) {
        for (const auto& child : *children) {
            const auto* records = isStickerContainer(child) ? base::member(child, "children") : nullptr;
            if (records && records->is_array())
                longestText = std::max(longestText, longestObjectText(*records));
        }
    }
    if (longestText > kMaxObjectTextCharacters) {
        return "This design has a text of " + grouped(longestText) + " characters, more than the "
            + grouped(kMaxObjectTextCharacters) + " a text can hold. It was left as it is.";
    }
    return std::nullopt;
}

std::string LMCanvasDocument::fullCanvasMessage()
{
    return "This design already holds " + grouped(kMaxCanvasObjects)
        + " objects, the most the editor can open. Delete an object before adding another.";
}
