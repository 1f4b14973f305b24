#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "platform/net/Forward.h"
#include "platform/net/Response.h"
#include "services/BundledCatalogue.h"

namespace services {

// The address of the content service inside the app. It lies in the reserved ".invalid" domain, so nothing
// sent to it can leave the machine.
inline constexpr std::string_view kBundledServiceHost = "content.vantor.invalid";
inline constexpr std::string_view kBundledServiceUrl = "https://content.vantor.invalid";

struct BundledQuery;

// Answers the catalogue requests of the web clients from the bundle's content, in the shapes, paths and paging
// of the web API: template categories and searches, tag queries and suggestions, featured and searched
// backgrounds and stickers, the two GIF services' searches and trending lists, the three stock searches, and
// the files themselves under "/files/<path in the bundle>". The clients reach it through the net layer
// (net::LocalService) when no web service is configured. The catalogue is read once, at the first request
// that needs it; the featured templates, which the home asks for first, read only the templates.
// Thread-safe.
class BundledContentService {
public:
    // `root` is the bundle's folder, its index content/catalogue/index.json; `baseUrl` the address the
    // answers name files under.
    explicit BundledContentService(std::filesystem::path root, std::string baseUrl = std::string(kBundledServiceUrl));

    // The service of the main bundle.
    static BundledContentService& shared();
    // Serves the shared service at its address for the life of the process; later calls do nothing.
    static void installShared();

    // Answers of the same GET come from a bounded memory cache: the bundle does not change while the app runs.
    net::Response answer(const net::Request&) const;
    const BundledCatalogue& catalogue() const;

    // The address of the small copy of a bundled template's thumbnail, drawn at the size the home's rows show
    // it (vantor-template-thumbnails draws both); nothing for any other address.
    static std::optional<std::string> smallThumbnailUrl(std::string_view thumbnailUrl);

    // The address of a bundle file as the answers give it.
    std::string fileUrl(std::string_view relativePath) const;

    // Orders what a search found by how it matches the search's words: a whole word of the item's own name
    // first, then a whole word of its tags, then the start of a word of either, and its category or group
    // last (an item ranks by its weakest word, then by all of them); items that match alike keep their order.
    // The sticker, GIF, background and stock searches answer in this order.
    static std::vector<const BundledItem*> rankedByMatch(std::vector<const BundledItem*> found, std::string_view text);

private:
    base::Json gifFormat(const BundledItem&, bool small) const;
    base::Json assetObject(const BundledItem&, std::string_view type) const;
    base::Json templateObject(const BundledItem&, int sequence) const;
    net::Response fileAnswer(std::string_view relativePath) const;
    // Finds the route of a request's path in a table and answers with its handler.
    net::Response catalogueAnswer(const net::Request&) const;
    using Query = BundledQuery;
    struct Route;
    net::Response bundleFileAnswer(const Query&, const std::string& rest) const;
    net::Response featuredBackgroundsAnswer(const Query&, const std::string&) const;
    net::Response featuredStickersAnswer(const Query&, const std::string&) const;
    net::Response featuredTemplatesAnswer(const Query&, const std::string&) const;
    net::Response templateSearchAnswer(const Query&, const std::string& word) const;
    net::Response projectTagAnswer(const Query&, const std::string& tag) const;
    net::Response assetTagsAnswer(const Query&, const std::string& start) const;
    net::Response assetSearchAnswer(const Query&, const std::string& text) const;
    net::Response applicationsAnswer(const Query&, const std::string&) const;
    net::Response googleSearchAnswer(const Query&, const std::string&) const;
    net::Response pixabaySearchAnswer(const Query&, const std::string&) const;
    net::Response giphyAnswer(const Query&, const std::string&) const;
    net::Response tenorAnswer(const Query&, const std::string&) const;
    net::Response bingSearchAnswer(const Query&, const std::string&) const;
    net::Response unsplashSearchAnswer(const Query&, const std::string&) const;
    net::Response unsplashDownloadAnswer(const Query&, const std::string& rest) const;
    // Stickers, GIFs, backgrounds and stock pictures, best matches first.
    std::vector<const BundledItem*> searched(BundledKind, std::string_view text) const;
    base::Json categoryList(BundledKind, std::string_view type) const;
    base::Json templateList(const std::vector<const BundledItem*>&) const;
    // The templates alone, for the featured templates the home asks for first, until the whole catalogue is
    // read for some other answer.
    const BundledCatalogue& templateCatalogue() const;

    std::filesystem::path m_root;
    std::string m_baseUrl;
    mutable std::once_flag m_loaded;
    mutable std::unique_ptr<BundledCatalogue> m_catalogue;
    mutable std::atomic<bool> m_hasCatalogue { false };
    mutable std::once_flag m_templatesLoaded;
    mutable std::unique_ptr<BundledCatalogue> m_templates;
    mutable std::mutex m_answersMutex;
    mutable std::map<std::string, net::Response> m_answers;
};

} // namespace services
