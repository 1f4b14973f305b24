/*
 * Pairs a URL's text with its parsed components and derives new URLs by editing a copy of those
 * components. Text parsed on its own is kept as it came, while resolved, file and edited URLs go
 * through fromComponents, which writes the text anew. Segments and extensions are found in the
 * percent-encoded path and decoded only after the cut, so an escaped slash or dot does not act as
 * a separator. An edit that has nothing to do returns a copy with the same text.
 */
#include "platform/base/Url.h"

#include "platform/base/PercentEncoding.h"

namespace base {

namespace {

    // The encoded path's last segment: [begin, end), ignoring one trailing "/".
    std::pair<size_t, size_t> lastSegment(const std::string& path)
    {
        // For "/a/b/" the end moves from 5 to 4 and the search back from index 3 finds the slash
        // at 2, giving [3, 4), the "b". The root "/" keeps its slash and gives the empty range [1,
        // 1).
        size_t end = path.size();
        if (end > 1 && path[end - 1] == '/')
            --end;
        size_t slash = path.rfind('/', end ? end - 1 : 0);
        size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (begin > end)
            begin = end;
        return { begin, end };
    }

    // Where the extension's dot is in segment [begin, end), or npos.
    size_t extensionDot(const std::string& path, size_t begin, size_t end)
    {
        size_t dot = path.rfind('.', end ? end - 1 : 0);
        // The search can run back past the segment, so the dot of "/a.b/c" is found before begin
        // and refused. A leading dot (".profile") and a final one ("name.") do not count either.
        if (dot == std::string::npos || dot <= begin || dot + 1 >= end)
            return std::string::npos;
        return dot;
    }

} // namespace

std::optional<Url> Url::parse(std::string_view text)
{
    // UrlComponents::parse takes empty text as an empty relative path, so it has to be refused
    // here.
    if (text.empty())
        return std::nullopt;
    auto components = UrlComponents::parse(text);
    if (!components)
        return std::nullopt;
    return Url(std::string(text), std::move(*components));
}

std::optional<Url> Url::parse(std::string_view reference, const Url& base)
{
    auto components = UrlComponents::parse(reference);
    if (!components)
        return std::nullopt;
    // An empty reference does pass here: it resolves to the base without its fragment.
    return fromComponents(components->resolvedAgainst(base.m_components));
}

Url Url::fromComponents(UrlComponents components)
{
    // The text must be built before components is moved from.
    std::string text = components.string();
    return Url(std::move(text), std::move(components));
}

Url Url::fileUrl(const std::filesystem::path& path, bool isDirectory)
{
    std::error_code ignored;
    std::filesystem::path absolute = path.is_absolute() ? path : std::filesystem::absolute(path, ignored);
    std::string text = absolute.string();
    if (isDirectory && !text.ends_with('/'))
        text += '/';
    UrlComponents components;
    components.setScheme("file");
    components.setPercentEncodedHost(std::string());
    components.setPath(text);
    return fromComponents(std::move(components));
}

std::string Url::path() const
{
    std::string decoded = m_components.path();
    if (decoded.size() > 1 && decoded.back() == '/')
        decoded.pop_back();
    return decoded;
}

bool Url::isFileUrl() const
{
    return scheme() && *scheme() == "file";
}

std::string Url::lastPathComponent() const
{
    const std::string& encoded = percentEncodedPath();
    if (encoded == "/")
        return "/";
    // Because the cut precedes decoding, "/a%2Fb" is one component, "a/b". A segment that does not
    // decode is returned still encoded.
    auto [begin, end] = lastSegment(encoded);
    std::string segment = encoded.substr(begin, end - begin);
    return percentDecode(segment).value_or(segment);
}

std::string Url::pathExtension() const
{
    const std::string& encoded = percentEncodedPath();
    auto [begin, end] = lastSegment(encoded);
    size_t dot = extensionDot(encoded, begin, end);
    if (dot == std::string::npos)
        return {};
    std::string extension = encoded.substr(dot + 1, end - dot - 1);
    return percentDecode(extension).value_or(extension);
}

Url Url::appendingPathComponent(std::string_view component, bool isDirectory) const
{
    UrlComponents components = m_components;
    std::string path = components.percentEncodedPath();
    if (path.empty() ? components.hasAuthority() : path.back() != '/')
        path += '/';
    std::string_view rest = component;
    // A leading "/" in the component would double the separator.
    while (!rest.empty() && rest.front() == '/' && !path.empty() && path.back() == '/')
        rest.remove_prefix(1);
    path += percentEncode(rest, UrlAllowed::Path);
    if (isDirectory && !path.ends_with('/'))
        path += '/';
    components.setPercentEncodedPath(std::move(path));
    return fromComponents(std::move(components));
}

Url Url::appendingPathExtension(std::string_view extension) const
{
    UrlComponents components = m_components;
    std::string path = components.percentEncodedPath();
    bool trailingSlash = path.size() > 1 && path.back() == '/';
    if (trailingSlash)
        path.pop_back();
    // The trailing slash was set aside so that "/a/b/" plus "txt" becomes "/a/b.txt/". The root
    // and an empty path have no name to extend.
    if (path.empty() || path.back() == '/' || extension.empty())
        return *this;
    path += "." + percentEncode(extension, UrlAllowed::Path);
    if (trailingSlash)
        path += '/';
    components.setPercentEncodedPath(std::move(path));
    return fromComponents(std::move(components));
}

Url Url::deletingPathExtension() const
{
    UrlComponents components = m_components;
    std::string path = components.percentEncodedPath();
    auto [begin, end] = lastSegment(path);
    size_t dot = extensionDot(path, begin, end);
    if (dot == std::string::npos)
        return *this;
    // Erasing only up to end keeps a trailing slash: "/a/b.txt/" becomes "/a/b/".
    path.erase(dot, end - dot);
    components.setPercentEncodedPath(std::move(path));
    return fromComponents(std::move(components));
}

} // namespace base
