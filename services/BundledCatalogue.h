#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"

namespace services {

// The kinds of content the app carries, each searched on its own.
enum class BundledKind {
    Templates,
    Backgrounds,
    Stickers,
    Gifs,
    Photos,
};
inline constexpr std::size_t kBundledKindCount = 5;

// One picture, GIF or template of the bundle; paths are relative to the bundle's root.
struct BundledItem {
    std::string id;
    std::string name;
    std::string category;
    // The page of its category it is listed on, where there is one (a sticker's "Cats & Costumes").
    std::string group;
    std::vector<std::string> tags;
    std::string file;
    // Empty: the file itself.
    std::string thumbnail;
    int width { 0 };
    int height { 0 };
    // The thumbnail's own size where the index gives it (a GIF's small copy); 0 otherwise.
    int thumbnailWidth { 0 };
    int thumbnailHeight { 0 };
    std::string credit;

    const std::string& thumbnailFile() const { return thumbnail.empty() ? file : thumbnail; }
};

struct BundledCategory {
    std::string name;
    std::string tag;
};

// The bundle's content index (content/catalogue/index.json, written by scripts/make-catalogue-content) held in
// memory with a sorted word list per kind, so a search is a few binary searches over the whole bundle.
// Immutable once made; thread-safe to read.
class BundledCatalogue {
public:
    BundledCatalogue() = default;

    // Items whose file is not under `root` are left out, so a bundle built without some packages lists
    // only what it has. With `only`, suggestions come from that kind's tags, and the kind's own index beside
    // the index (kindIndexFile) is read instead when it is at least as new; else the other kinds are read past
    // without being built (a few times quicker: the home's first rows need the templates alone). Fails when
    // the index cannot be read.
    static base::Expected<BundledCatalogue> load(const std::filesystem::path& indexFile,
        const std::filesystem::path& root, std::optional<BundledKind> only = std::nullopt);
    // From an index value; with an empty root no file is looked at.
    static BundledCatalogue fromJson(const base::Json& index, const std::filesystem::path& root = {});
    // The index with one kind's items and categories alone, as load reads it with `only`; the build writes the
    // templates' to kindIndexFile, a twelfth of the whole index to read as the app launches.
    static base::Json kindIndex(const base::Json& index, BundledKind);
    // Where a kind's own index lies: "catalogue/index.json" gives "catalogue/index.templates.json".
    static std::filesystem::path kindIndexFile(const std::filesystem::path& indexFile, BundledKind);

    const std::vector<BundledItem>& items(BundledKind kind) const { return m_kinds[index(kind)].items; }
    const std::vector<BundledCategory>& categories(BundledKind kind) const { return m_kinds[index(kind)].categories; }
    // The items of the category, in index order.
    std::vector<const BundledItem*> inCategory(BundledKind, std::string_view category) const;

    // Items whose words (name, category, group, tags) begin with every word of the text, in index order; all items
    // for a text without words. Case is ignored; filler words such as "png" or "transparent" are skipped.
    std::vector<const BundledItem*> search(BundledKind, std::string_view text) const;
    // Tags of every kind that begin with the text's words, most used first, at most `limit`.
    std::vector<std::string> suggestions(std::string_view text, std::size_t limit) const;

    // Where a thumbnail's small copy lies: "a/b.png" gives "a/b.small.webp". Lossy WebP: the launch decodes the
    // home's rows of them, in a sixth of the CPU the same pixels take as PNG.
    static std::string smallThumbnailOf(const std::string& thumbnail);

    // The lower-cased words of a text, filler words left out.
    static std::vector<std::string> wordsOf(std::string_view text);

private:
    struct Kind {
        std::vector<BundledItem> items;
        std::vector<BundledCategory> categories;
        // (word, item) sorted by word.
        std::vector<std::pair<std::string, std::uint32_t>> words;
    };
    static std::size_t index(BundledKind kind) { return static_cast<std::size_t>(kind); }
    void addItem(BundledKind, BundledItem);
    void finish();

    std::array<Kind, kBundledKindCount> m_kinds;
    // (tag, number of items) sorted by tag.
    std::vector<std::pair<std::string, std::uint32_t>> m_tags;
};

} // namespace services
