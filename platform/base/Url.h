#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/UrlComponents.h"

namespace base {

// A validated URL, absolute or relative, remembered in the exact text it was made from. Plain value; any
// thread.
class Url {
public:
    // nullopt for empty text and for text UrlComponents cannot parse.
    static std::optional<Url> parse(std::string_view);
    // The reference resolved against base (which should be absolute).
    static std::optional<Url> parse(std::string_view reference, const Url& base);
    // A file URL for an absolute path (relative paths are taken from the working folder).
    static Url fileUrl(const std::filesystem::path&, bool isDirectory = false);

    const std::string& absoluteString() const { return m_string; }
    const UrlComponents& components() const { return m_components; }

    const std::optional<std::string>& scheme() const { return m_components.scheme(); }
    std::optional<std::string> host() const { return m_components.host(); }
    std::optional<int> port() const { return m_components.port(); }
    // Decoded, without a trailing "/" (except for the root itself).
    std::string path() const;
    const std::string& percentEncodedPath() const { return m_components.percentEncodedPath(); }
    std::optional<std::string> query() const { return m_components.percentEncodedQuery(); }
    std::optional<std::string> fragment() const { return m_components.percentEncodedFragment(); }
    std::optional<std::vector<QueryItem>> queryItems() const { return m_components.queryItems(); }

    bool isFileUrl() const;
    // The last non-empty segment of the decoded path; "/" for the root.
    std::string lastPathComponent() const;
    // What follows the last "." of the last component, compared exactly by callers ("svg" is not "SVG");
    // empty when there is none or the component starts with its only dot.
    std::string pathExtension() const;

    // Adds a "/" and the component (encoded for a path); a trailing "/" with isDirectory.
    Url appendingPathComponent(std::string_view component, bool isDirectory = false) const;
    Url appendingPathExtension(std::string_view extension) const;
    Url deletingPathExtension() const;
    std::optional<Url> resolved(std::string_view reference) const { return parse(reference, *this); }

    bool operator==(const Url& other) const { return m_string == other.m_string; }

private:
    Url(std::string text, UrlComponents components)
        : m_string(std::move(text))
        , m_components(std::move(components))
    {
    }
    static Url fromComponents(UrlComponents);

    std::string m_string;
    UrlComponents m_components;
};

} // namespace base
