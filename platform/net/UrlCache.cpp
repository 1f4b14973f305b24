/*
 * Keeps successful GET answers in memory by URL while their max-age lasts. A list holds the
 * entries, most recently used first, and an index finds them by URL; the byte count must match the
 * list, and all three change together under the mutex. store() decides whether an answer may be
 * kept and makes room from the back of the list, and cachedResponse() drops an expired entry when
 * it is asked for.
 */
#include "platform/net/UrlCache.h"

#include <charconv>

#include "platform/base/Clock.h"
#include "platform/base/Strings.h"

namespace net {

namespace {

    // Answers larger than this share of the capacity are not kept, so one download cannot flush the cache.
    constexpr std::size_t kLargestEntryDivisor = 20;

    // Counts text and body bytes only, not the containers' own overhead.
    std::size_t sizeOf(const std::string& url, const Response& response)
    {
        std::size_t bytes = url.size() + response.url.size() + response.body.size();
        for (const auto& [name, value] : response.headers.fields())
            bytes += name.size() + value.size();
        return bytes;
    }

} // namespace

UrlCache::UrlCache(base::Clock& clock, std::size_t capacityBytes)
    : m_clock(clock)
    , m_capacityBytes(capacityBytes)
{
}

std::optional<double> UrlCache::freshLifetime(const Response& response)
{
    // The index knows only the URL, so an answer that varies by request headers cannot be told
    // apart and is not kept.
    if (response.statusCode != 200 || response.headers.contains("Vary"))
        return std::nullopt;
    auto cacheControl = response.headers.get("Cache-Control");
    if (!cacheControl)
        return std::nullopt;
    std::string directives = base::asciiLowercased(*cacheControl);
    if (directives.find("no-store") != std::string::npos || directives.find("no-cache") != std::string::npos)
        return std::nullopt;
    auto position = directives.find("max-age=");
    if (position == std::string::npos)
        return std::nullopt;
    // Skips the 8 characters of "max-age=". Parsing stops at the first character that is not a
    // digit: "max-age=600, public" gives 600. Missing, overflowing, zero or negative numbers mean
    // the answer is not kept.
    const char* first = directives.data() + position + 8;
    const char* last = directives.data() + directives.size();
    long long seconds = 0;
    auto [end, error] = std::from_chars(first, last, seconds);
    if (error != std::errc() || end == first || seconds <= 0)
        return std::nullopt;
    return static_cast<double>(seconds);
}

std::optional<Response> UrlCache::cachedResponse(const Request& request)
{
    if (request.method != "GET")
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    auto found = m_index.find(request.url);
    if (found == m_index.end())
        return std::nullopt;
    // An entry is already stale at the exact moment of expiry.
    if (m_clock.now() >= found->second->expiresAt) {
        removeLocked(found->second);
        return std::nullopt;
    }
    // Moves the entry to the front as most recently used. Splicing keeps iterators valid, so the
    // index needs no update.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->response;
}

void UrlCache::store(const Request& request, const Response& response)
{
    // Answers to signed requests are keyed by URL alone, so keeping them could show one account's data to
    // the next.
    if (request.method != "GET" || request.headers.contains("Authorization"))
        return;
    auto lifetime = freshLifetime(response);
    std::lock_guard lock(m_mutex);
    // The old entry goes even if the new answer cannot be kept; otherwise later requests would get
    // an answer known to be outdated.
    if (auto found = m_index.find(request.url); found != m_index.end())
        removeLocked(found->second);
    if (!lifetime)
        return;
    std::size_t bytes = sizeOf(request.url, response);
    // With the default 4 MiB capacity the limit is 4194304 / 20 = 209715 bytes.
    if (bytes > m_capacityBytes / kLargestEntryDivisor)
        return;
    evictToFit(bytes);
    m_entries.push_front(Entry { request.url, response, m_clock.now() + *lifetime, bytes });
    m_index[request.url] = m_entries.begin();
    m_currentBytes += bytes;
}

void UrlCache::removeAllCachedResponses()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_index.clear();
    m_currentBytes = 0;
}

std::size_t UrlCache::currentBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_currentBytes;
}

// The caller holds the mutex. Removes the least recently used entries until the new one fits.
void UrlCache::evictToFit(std::size_t incomingBytes)
{
    while (!m_entries.empty() && m_currentBytes + incomingBytes > m_capacityBytes)
        removeLocked(std::prev(m_entries.end()));
}

// The caller holds the mutex. The list node goes last, because its size and URL are read first.
void UrlCache::removeLocked(std::list<Entry>::iterator entry)
{
    m_currentBytes -= entry->bytes;
    m_index.erase(entry->url);
    m_entries.erase(entry);
}

} // namespace net
