/*
 * Turns a JSON index of bundled content into item lists by kind, then answers category, search and
 * tag lookups from memory. The loader picks which index text to read and passes the parsed object
 * to fromJson, which adds the usable items one by one and calls finish after the last. Adding an
 * item only appends its words; finish sorts them and counts the tags, and the binary searches rely
 * on that. Item text and queries go through the same word splitter, so both compare in the same
 * form. Search results point into the catalogue's own lists and must not outlive them.
 */
#include "services/BundledCatalogue.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <system_error>

#include "platform/base/FileSystem.h"

namespace services {

namespace {

    // A name's position is the number of its kind. The names are also the keys under "kinds" and
    // "categories" and part of the per-kind file names, so changing one here alone loses that
    // kind's content.
    constexpr std::array<const char*, kBundledKindCount> kKindNames { "templates", "backgrounds", "stickers", "gifs",
        "photos" };

    // Words the web searches were sent with that name no content.
    bool isFiller(std::string_view word)
    {
        // Entries must be lower case, since wordsOf lowers a word before asking.
        static constexpr std::string_view kFiller[]
            = { "a", "an", "and", "of", "the", "png", "transparent", "gif", "gifs", "sticker", "stickers" };
        return std::find(std::begin(kFiller), std::end(kFiller), word) != std::end(kFiller);
    }

    std::string textOf(const base::Json& object, std::string_view key)
    {
        // A missing member or one of another type reads as empty, so one bad field does not stop
        // the load; fromJson decides which fields an item cannot do without.
        auto* value = base::member(object, key);
        return value && value->is_string() ? value->get<std::string>() : std::string();
    }

    int numberOf(const base::Json& object, std::string_view key)
    {
        // A fraction is cut toward zero: 127.5 gives 127.
        auto* value = base::member(object, key);
        return value && value->is_number() ? value->get<int>() : 0;
    }

    // Inside the bundle and present: no "..", no absolute path.
    bool isBundleFile(const std::filesystem::path& root, const std::string& relative)
    {
        // An absolute path joined to the root would replace it, and ".." could climb out of it.
        // The test for ".." is on the text, so a name such as "a..b.png" is refused too.
        if (relative.empty() || relative.front() == '/' || relative.find("..") != std::string::npos)
            return false;
        // With no root there is nothing to look in, so only the form of the path is checked.
        if (root.empty())
            return true;
        std::error_code error;
        return std::filesystem::is_regular_file(root / relative, error);
    }

    bool hasPrefix(const std::string& word, const std::string& prefix)
    {
        return word.size() >= prefix.size() && word.compare(0, prefix.size(), prefix) == 0;
    }

} // namespace

std::string BundledCatalogue::smallThumbnailOf(const std::string& thumbnail)
{
    // A dot before the last slash belongs to a folder, not to an extension: "a/cat.png" gives
    // "a/cat.small.webp", but "a.b/cat" gives "a.b/cat.small.webp".
    auto slash = thumbnail.rfind('/');
    auto dot = thumbnail.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return thumbnail + ".small.webp";
    return thumbnail.substr(0, dot) + ".small.webp";
}

// Cuts text into lower-case words in their order, repeats included. An apostrophe is skipped
// without ending the word, so "The Cat's Hat" gives "cats" and "hat", with "the" dropped as
// filler.
std::vector<std::string> BundledCatalogue::wordsOf(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty() && !isFiller(word))
            words.push_back(word);
        word.clear();
    };
    for (char c : text) {
        // The character functions are undefined for negative values, which a plain char may hold
        // for bytes from 0x80 up.
        auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept unchanged, so UTF-8 letters stay whole, but their case is
        // not folded.
        if (byte >= 0x80 || std::isalnum(byte))
            word += static_cast<char>(byte < 0x80 ? std::tolower(byte) : byte);
        else if (c != '\'')
            flush();
    }
    // The last word has no separator after it to end it.
    flush();
    return words;
}

base::Expected<BundledCatalogue> BundledCatalogue::load(
    const std::filesystem::path& indexFile, const std::filesystem::path& root, std::optional<BundledKind> only)
{
    if (only) {
        // The kind's own index, unless the whole one changed after it was made.
        std::error_code error;
        auto kindFile = kindIndexFile(indexFile, *only);
        auto kindTime = std::filesystem::last_write_time(kindFile, error);
        // The second error test covers the whole index's time: when that cannot be read, the call
        // returns the smallest time, which the comparison alone would accept.
        if (!error && kindTime >= std::filesystem::last_write_time(indexFile, error) && !error) {
            // A kind's index that cannot be read or parsed is no error; control falls through to
            // the whole index.
            if (auto text = base::readFile(kindFile, 64 * 1024 * 1024); text.hasValue()) {
                if (auto index = base::parseJsonWithError(text.value()); index.hasValue() && index.value().is_object())
                    return fromJson(index.value(), root);
            }
        }
    }
    auto text = base::readFile(indexFile, 64 * 1024 * 1024);
    if (!text.hasValue())
        return text.error();
    if (!only) {
        auto index = base::parseJsonWithError(text.value());
        if (!index.hasValue())
            return index.error();
        if (!index.value().is_object())
            return base::makeError(base::ErrorCode::Parse, "the content index is no object");
        return fromJson(index.value(), root);
    }
    // Building the values is most of a parse: members of "kinds" and "categories" of the other kinds are
    // lexed and dropped.
    const std::string kept = kKindNames[index(*only)];
    // The JSON parser takes a NUL between tokens as the end of input, so whatever followed it
    // would be ignored without an error.
    if (text.value().find('\0') != std::string::npos)
        return base::makeError(base::ErrorCode::Parse, "the content index holds a NUL byte");
    auto parsed = base::Json::parse(
        text.value(),
        [&kept](int depth, base::Json::parse_event_t event, base::Json& value) {
            // Keys of the root object come at depth 1, the kind names inside "kinds" at depth 2,
            // and an item's own keys at depth 4. Only depth 2 is filtered: when "stickers" is
            // wanted, "gifs" is dropped with its value, while "id" passes. The closing false
            // argument makes a syntax error yield a discarded value instead of an exception.
            return event != base::Json::parse_event_t::key || depth != 2 || value.get_ref<const std::string&>() == kept;
        },
        false);
    if (parsed.is_discarded())
        return base::makeError(base::ErrorCode::Parse, "the content index is no JSON");
    if (!parsed.is_object())
        return base::makeError(base::ErrorCode::Parse, "the content index is no object");
    return fromJson(parsed, root);
}

base::Json BundledCatalogue::kindIndex(const base::Json& index, BundledKind kind)
{
    const char* name = kKindNames[BundledCatalogue::index(kind)];
    // Starts from a full copy so that other top-level members survive; only the two parts below
    // are narrowed.
    base::Json kept = index.is_object() ? index : base::Json::object();
    for (const char* part : { "kinds", "categories" }) {
        auto* all = base::member(index, part);
        if (!all || !all->is_object())
            continue;
        // A kind absent from the part leaves an empty object, so the other kinds' entries still
        // go.
        base::Json one = base::Json::object();
        if (auto* list = base::member(*all, name))
            one[name] = *list;
        kept[part] = std::move(one);
    }
    return kept;
}

std::filesystem::path BundledCatalogue::kindIndexFile(const std::filesystem::path& indexFile, BundledKind kind)
{
    // For the name "stickers", "content.json" becomes "content.stickers.json" in the same folder.
    auto name = indexFile.stem().string() + "." + kKindNames[index(kind)] + indexFile.extension().string();
    return indexFile.parent_path() / name;
}

BundledCatalogue BundledCatalogue::fromJson(const base::Json& index, const std::filesystem::path& root)
{
    BundledCatalogue catalogue;
    auto* kinds = index.is_object() ? base::member(index, "kinds") : nullptr;
    auto* categories = index.is_object() ? base::member(index, "categories") : nullptr;
    for (std::size_t k = 0; k < kBundledKindCount; ++k) {
        auto kind = static_cast<BundledKind>(k);
        if (auto* list = kinds && kinds->is_object() ? base::member(*kinds, kKindNames[k]) : nullptr;
            list && list->is_array()) {
            for (const auto& element : *list) {
                if (!element.is_object())
                    continue;
                BundledItem item;
                item.id = textOf(element, "id");
                item.name = textOf(element, "name");
                item.category = textOf(element, "category");
                item.group = textOf(element, "group");
                item.file = textOf(element, "file");
                item.thumbnail = textOf(element, "thumbnail");
                item.width = numberOf(element, "width");
                item.height = numberOf(element, "height");
                item.thumbnailWidth = numberOf(element, "thumbnail_width");
                item.thumbnailHeight = numberOf(element, "thumbnail_height");
                item.credit = textOf(element, "credit");
                if (auto* tags = base::member(element, "tags"); tags && tags->is_array()) {
                    for (const auto& tag : *tags) {
                        if (tag.is_string())
                            item.tags.push_back(tag.get<std::string>());
                    }
                }
                // An item needs an id and a usable file. A thumbnail may be left out, but one that
                // is named must be usable as well; otherwise the whole item is skipped.
                if (item.id.empty() || !isBundleFile(root, item.file)
                    || (!item.thumbnail.empty() && !isBundleFile(root, item.thumbnail)))
                    continue;
                catalogue.addItem(kind, std::move(item));
            }
        }
        // Categories come after the items of the same kind, because the check for empty ones looks
        // through the items already added.
        if (auto* list = categories && categories->is_object() ? base::member(*categories, kKindNames[k]) : nullptr;
            list && list->is_array()) {
            for (const auto& element : *list) {
                if (!element.is_object())
                    continue;
                BundledCategory category { textOf(element, "name"), textOf(element, "tag") };
                // A category with nothing in it would show as an empty band.
                if (!category.name.empty() && !catalogue.inCategory(kind, category.name).empty())
                    catalogue.m_kinds[k].categories.push_back(std::move(category));
            }
        }
    }
    catalogue.finish();
    return catalogue;
}

void BundledCatalogue::addItem(BundledKind kind, BundledItem item)
{
    auto& entry = m_kinds[index(kind)];
    // Taken before the item is appended, so it equals the item's position in the list, which
    // search uses as an index.
    auto number = static_cast<std::uint32_t>(entry.items.size());
    std::vector<std::string> words;
    for (const auto* text : { &item.name, &item.category, &item.group })
        std::ranges::move(wordsOf(*text), std::back_inserter(words));
    for (const auto& tag : item.tags)
        std::ranges::move(wordsOf(tag), std::back_inserter(words));
    // A word found in both the name and a tag is listed once for the item.
    std::ranges::sort(words);
    words.erase(std::unique(words.begin(), words.end()), words.end());
    for (auto& word : words)
        entry.words.emplace_back(std::move(word), number);
    entry.items.push_back(std::move(item));
}

void BundledCatalogue::finish()
{
    std::map<std::string, std::uint32_t> counts;
    for (auto& kind : m_kinds) {
        // Pairs sort by word, then by item number, which puts all words sharing a prefix side by
        // side.
        std::ranges::sort(kind.words);
        for (const auto& item : kind.items) {
            for (const auto& tag : item.tags) {
                auto tagWords = wordsOf(tag);
                std::string key;
                // Tags are counted in their split form, across all kinds: "Happy Birthday!" and
                // "happy birthday" share one count. A tag of filler words alone leaves an empty
                // key and is not counted.
                for (const auto& word : tagWords)
                    key += (key.empty() ? "" : " ") + word;
                if (!key.empty())
                    ++counts[key];
            }
        }
    }
    // The map hands over its keys in ascending order, as the binary search in suggestions needs.
    m_tags.assign(counts.begin(), counts.end());
}

std::vector<const BundledItem*> BundledCatalogue::inCategory(BundledKind kind, std::string_view category) const
{
    std::vector<const BundledItem*> found;
    for (const auto& item : items(kind)) {
        // The name must match exactly, case included; results keep the order of the index.
        if (item.category == category)
            found.push_back(&item);
    }
    return found;
}

std::vector<const BundledItem*> BundledCatalogue::search(BundledKind kind, std::string_view text) const
{
    const auto& entry = m_kinds[index(kind)];
    auto words = wordsOf(text);
    std::vector<const BundledItem*> found;
    // Text with no usable word, such as "" or "the", lists the whole kind.
    if (words.empty()) {
        for (const auto& item : entry.items)
            found.push_back(&item);
        return found;
    }
    std::vector<std::uint32_t> matches;
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::vector<std::uint32_t> withWord;
        // A prefix sorts before every word that extends it, so the matches form one run starting
        // here and the loop can stop at the first word without the prefix.
        auto start = std::lower_bound(entry.words.begin(), entry.words.end(), words[w],
            [](const auto& listed, const std::string& word) { return listed.first < word; });
        for (auto it = start; it != entry.words.end() && hasPrefix(it->first, words[w]); ++it)
            withWord.push_back(it->second);
        // The run is ordered by word, not by number: "cat" in item 5 and "cats" in item 2 give 5,
        // 2. The intersection needs ascending numbers, and an item holding both words must count
        // once.
        std::ranges::sort(withWord);
        withWord.erase(std::unique(withWord.begin(), withWord.end()), withWord.end());
        // The first word sets the candidates and each later one narrows them, so "red ca" finds
        // items with a word starting "red" and one starting "ca".
        if (w == 0) {
            matches = std::move(withWord);
        } else {
            std::vector<std::uint32_t> both;
            std::ranges::set_intersection(matches, withWord, std::back_inserter(both));
            matches = std::move(both);
        }
        if (matches.empty())
            break;
    }
    found.reserve(matches.size());
    for (auto number : matches)
        found.push_back(&entry.items[number]);
    return found;
}

std::vector<std::string> BundledCatalogue::suggestions(std::string_view text, std::size_t limit) const
{
    auto words = wordsOf(text);
    // Joined as finish joins tag words, so "Happy  BIRTH" looks for tags starting "happy birth".
    // Empty text gives an empty prefix, which matches every tag.
    std::string prefix;
    for (const auto& word : words)
        prefix += (prefix.empty() ? "" : " ") + word;
    std::vector<std::pair<std::string, std::uint32_t>> found;
    auto start = std::lower_bound(m_tags.begin(), m_tags.end(), prefix,
        [](const auto& listed, const std::string& word) { return listed.first < word; });
    for (auto it = start; it != m_tags.end() && hasPrefix(it->first, prefix); ++it)
        found.push_back(*it);
    // The sort is stable, so tags used equally often stay in alphabetical order. The limit applies
    // only afterwards, or frequent tags late in the alphabet would be cut.
    std::ranges::stable_sort(found, [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> tags;
    for (std::size_t i = 0; i < found.size() && i < limit; ++i)
        tags.push_back(std::move(found[i].first));
    return tags;
}

} // namespace services
