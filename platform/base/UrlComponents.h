#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Forward.h"

namespace base {

struct QueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const QueryItem&) const = default;
};

// A URL taken apart: scheme, user, password, host, port, path, query and fragment, each kept in its
// percent-encoded form. Plain getters decode; setters encode with the component's allowed set. Parsing
// follows the generic URI syntax and accepts relative references. A plain value; any thread.
class UrlComponents {
public:
    UrlComponents() = default;
    // nullopt when the text holds characters a URL cannot carry (spaces, non-ASCII, a stray "%", a second
    // "#", brackets outside the host) or an invalid port.
    static std::optional<UrlComponents> parse(std::string_view);

    const std::optional<std::string>& scheme() const { return m_scheme; }
    void setScheme(std::optional<std::string> scheme) { m_scheme = std::move(scheme); }

    std::optional<std::string> user() const;
    std::optional<std::string> password() const;
    std::optional<std::string> host() const;
    std::optional<int> port() const { return m_port; }
    // Decoded; empty when the encoded path does not decode to UTF-8.
    std::string path() const;
    std::optional<std::string> query() const;
    std::optional<std::string> fragment() const;

    void setHost(const std::optional<std::string>&);
    void setPath(std::string_view);
    void setFragment(const std::optional<std::string>&);

    const std::string& percentEncodedPath() const { return m_path; }
    const std::optional<std::string>& percentEncodedQuery() const { return m_query; }
    const std::optional<std::string>& percentEncodedFragment() const { return m_fragment; }
    void setPercentEncodedHost(std::optional<std::string> host) { m_host = std::move(host); }
    void setPercentEncodedPath(std::string path) { m_path = std::move(path); }

    // The query split at "&" and each item at its first "=", decoded; nullopt when there is no query.
    std::optional<std::vector<QueryItem>> queryItems() const;
    // The value of the first item with this name that has one.
    std::optional<std::string> firstQueryValue(std::string_view name) const;
    // Names and values are encoded so they read back unchanged, "&", "=" and "+" included.
    void setQueryItems(const std::optional<std::vector<QueryItem>>&);

    bool hasAuthority() const { return m_host || m_user || m_password || m_port; }
    // The components put back together.
    std::string string() const;
    // nullopt when the components do not make a URL: a path not starting with "/" after a host, or a path
    // starting with "//" without one.
    std::optional<Url> url() const;

    // This reference resolved against base, with "." and ".." segments removed.
    UrlComponents resolvedAgainst(const UrlComponents& base) const;

    bool operator==(const UrlComponents&) const = default;

private:
    bool parseAuthority(std::string_view);

    std::optional<std::string> m_scheme;
    std::optional<std::string> m_user;
    std::optional<std::string> m_password;
    std::optional<std::string> m_host;
    std::optional<int> m_port;
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

// Removes "." and ".." segments from an encoded path.
std::string removeDotSegments(std::string_view path);

} // namespace base
