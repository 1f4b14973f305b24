#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/base/Forward.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"

namespace net {

// The session's in-memory response cache, standing in for the shared URL cache: successful GET answers that
// the server marked fresh for a while ("Cache-Control: max-age=N") are kept by URL and served again until
// they are N seconds old on the injected clock. Answers marked no-store or no-cache, answers that vary by
// request headers and answers to requests carrying credentials are never kept. Bounded in bytes; the least recently
// used entries go first, and one answer may take at most a twentieth of the capacity. Thread-safe.
class UrlCache {
public:
    // The clock must outlive the cache.
    UrlCache(base::Clock&, std::size_t capacityBytes);

    std::optional<Response> cachedResponse(const Request&);
    void store(const Request&, const Response&);
    void removeAllCachedResponses();

    std::size_t currentBytes() const;
    std::size_t capacityBytes() const { return m_capacityBytes; }

    // Seconds the answer may be served from the cache; nullopt when it must not be kept.
    static std::optional<double> freshLifetime(const Response&);

private:
    struct Entry {
        std::string url;
        Response response;
        double expiresAt;
        std::size_t bytes;
    };

    void evictToFit(std::size_t incomingBytes);
    void removeLocked(std::list<Entry>::iterator);

    base::Clock& m_clock;
    std::size_t m_capacityBytes;
    mutable std::mutex m_mutex;
    std::size_t m_currentBytes { 0 };
    // Most recently used first.
    std::list<Entry> m_entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
};

} // namespace net
