#include <algorithm>
#include <filesystem>

#include "platform/base/Url.h"
#include "platform/ui/window/Application.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"
#include "shell/MiniAppDelegate.h"

// The ways into the app the delegate answers: URLs handed to it and files dropped on its window.
namespace shell {

namespace {

    std::optional<std::string> firstItem(const std::vector<base::QueryItem>& items, std::string_view name)
    {
        for (auto& item : items) {
            if (item.name == name)
                return item.value;
        }
        return std::nullopt;
    }

    bool hasItem(const std::vector<base::QueryItem>& items, std::string_view name)
    {
        return std::any_of(items.begin(), items.end(), [&](auto& item) { return item.name == name; });
    }

    // Web links may be the maker's dynamic links; every other scheme is handled as one of the app's own.
    bool isWebLink(const base::Url& url)
    {
        return url.scheme() && (*url.scheme() == "https" || *url.scheme() == "http");
    }

    // What a URL handed to the app does; nothing for every URL it passes over.
    enum class WayIn { None, Search, DynamicLinkSearch, Edit };

    WayIn wayInOf(const base::Url& url)
    {
        auto host = url.host();
        if (!url.scheme() || !host)
            return WayIn::None;
        auto items = url.queryItems();
        if (isWebLink(url)) {
            bool ours = std::find(mDynamicLinkHosts.begin(), mDynamicLinkHosts.end(), *host) != mDynamicLinkHosts.end();
            return ours && url.path() == mDynamicLinkPath && items && hasItem(*items, "search")
                ? WayIn::DynamicLinkSearch
                : WayIn::None;
        }
        if (std::find(mAppURLSchemes.begin(), mAppURLSchemes.end(), *url.scheme()) == mAppURLSchemes.end())
            return WayIn::None;
        if (*host == mSearchHost && url.path().empty() && items && hasItem(*items, "q"))
            return WayIn::Search;
        if (*host == mEditHost && items && hasItem(*items, "url") && hasItem(*items, "type"))
            return WayIn::Edit;
        return WayIn::None;
    }

} // namespace

bool MiniAppDelegate::handleOpenURL(const std::string& text)
{
    auto url = base::Url::parse(text);
    if (!url)
        return false;
    // The app's own schemes answer what handling them answers: the URL was not taken.
    if (!isWebLink(*url))
        return handleCustomScheme(*url);
    // Dynamic links resolve to the URL itself on this platform.
    handleDynamicLink(*url);
    return true;
}

void MiniAppDelegate::handleDynamicLink(const base::Url& url)
{
    if (wayInOf(url) == WayIn::DynamicLinkSearch)
        applyDeepLinkSearchWord(firstItem(*url.queryItems(), "search"));
}

bool MiniAppDelegate::canOpenUrl(ui::Application&, const std::string& text) const
{
    auto url = base::Url::parse(text);
    return url && wayInOf(*url) != WayIn::None;
}

bool MiniAppDelegate::handleCustomSchemeURL(const std::string& text)
{
    auto url = base::Url::parse(text);
    return url && handleCustomScheme(*url);
}

bool MiniAppDelegate::handleCustomScheme(const base::Url& url)
{
    if (isWebLink(url))
        return false;
    switch (wayInOf(url)) {
    case WayIn::Search:
        applyDeepLinkSearchWord(firstItem(*url.queryItems(), "q"));
        break;
    case WayIn::Edit: {
        auto items = *url.queryItems();
        appData().handlePendingEditFile(firstItem(items, "url"), firstItem(items, "type"));
        break;
    }
    case WayIn::DynamicLinkSearch:
    case WayIn::None:
        break;
    }
    return false;
}

void MiniAppDelegate::didDropFile(ui::Application&, const std::filesystem::path& file)
{
    appData().openDroppedFile(file);
}

} // namespace shell
