#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/Strings.h"
#include "services/LMServiceError.h"
#include "services/ServiceRequest.h"

namespace services {

// What the GIF and sticker services' clients share in reading a request and its answer.

// No key or host is configured: nothing was sent.
LMServiceError notConfiguredError();

// The service's key under its own parameter name, then the request's parameters: texts as they are, other
// values as their JSON text.
QueryParameters mediaServiceQuery(std::string keyName, std::string key, const base::Json& parameters);

// Why an answer gives no page: the transfer's failure, an answer that is not an object, or the service's own
// non-empty "Error" text. None when the answer is an object to read records from.
std::optional<LMServiceError> mediaServiceAnswerError(const base::Expected<base::Json>& answer);

// The records of the member's array of objects that make one (Record::initWithJSON gives null for the others);
// none when the member is missing or not such an array.
template<typename Record>
std::vector<Ref<Record>> mediaServiceRecords(const base::Json& answer, std::string_view member)
{
    std::vector<Ref<Record>> records;
    if (auto* elements = base::member(answer, member); elements && base::isArrayOfObjects(*elements)) {
        for (const auto& element : *elements) {
            if (auto record = Record::initWithJSON(element))
                records.push_back(std::move(record));
        }
    }
    return records;
}

// One page of a service's records with the mark of the page after it (none: the list has ended), or why there is
// no page.
template<typename Record, typename Next>
using MediaPageCompletion
    = std::function<void(std::optional<std::vector<Ref<Record>>>, std::optional<Next>, std::optional<LMServiceError>)>;

// Reads one page: the records under member and the next page's mark that nextOf finds in the answer.
template<typename Record, typename Next, typename NextOf>
void readMediaPage(const base::Expected<base::Json>& answer, std::string_view member, const NextOf& nextOf,
    const MediaPageCompletion<Record, Next>& completion)
{
    if (!completion)
        return;
    if (auto error = mediaServiceAnswerError(answer)) {
        completion(std::nullopt, std::nullopt, std::move(error));
        return;
    }
    const auto& value = answer.value();
    std::optional<Next> next = nextOf(value);
    completion(mediaServiceRecords<Record>(value, member), std::move(next), std::nullopt);
}

// Asks url for one page with the key under its parameter name; the answer goes to parse with the completion.
// Without a url or a key nothing is sent and the completion hears at once that the service is not configured.
template<typename Record, typename Next>
void requestMediaPage(const std::string& url, std::string keyName, const std::string& key, const base::Json& parameters,
    void (*parse)(const base::Expected<base::Json>&, const MediaPageCompletion<Record, Next>&),
    MediaPageCompletion<Record, Next> completion)
{
    if (url.empty() || key.empty()) {
        if (completion)
            completion(std::nullopt, std::nullopt, notConfiguredError());
        return;
    }
    sendServiceRequest(url, mediaServiceQuery(std::move(keyName), key, parameters), {},
        [parse, completion = std::move(completion)](base::Expected<base::Json> answer) { parse(answer, completion); });
}

// The search text without its surrounding white space; none when nothing is left, and then the completion has
// heard an empty answer (no records, no next page, no error).
template<typename Completion>
std::optional<std::string> mediaSearchText(const std::string& text, const Completion& completion)
{
    auto trimmed = base::trimmingWhitespaceAndNewlines(text);
    if (!trimmed.empty())
        return trimmed;
    if (completion)
        completion(std::nullopt, std::nullopt, std::nullopt);
    return std::nullopt;
}

// A service's trending list as the run keeps it: the pages so far, the next page's mark, and whether the last
// page came.
template<typename Record, typename Next> struct TrendingPages {
    std::vector<Ref<Record>> list;
    std::optional<Next> next;
    bool ended { false };

    // Whether the list as kept answers an ask: a first one once anything is listed (else the list starts over),
    // a further one once no page follows.
    bool answersFromCache(bool loadMore)
    {
        if (loadMore)
            return ended || (!next && !list.empty());
        if (!list.empty())
            return true;
        next.reset();
        ended = false;
        return false;
    }
    // A page that came: its records follow the list's and its mark is the next page's (none ends the list).
    void store(std::optional<std::vector<Ref<Record>>> records, std::optional<Next> mark)
    {
        if (!records)
            return;
        next = std::move(mark);
        ended = !next;
        list.insert(list.end(), records->begin(), records->end());
    }
    // Asks for a page while one is on its way hear its answer instead of sending the same page again: a second
    // first page would follow the first as a copy, and an ask that sent its own could hear an empty list before
    // the other's page came. False when no page is on its way and the caller sends one.
    template<typename Completion> bool joinPageOnItsWay(Completion completion)
    {
        bool onItsWay = m_pageOnItsWay;
        m_pageOnItsWay = true;
        if (completion)
            m_waiting.emplace_back(std::move(completion));
        return onItsWay;
    }
    // The completion of the page on its way: the whole list to every ask that waited for it (also after a
    // failure). An ask made from one of them asks afresh.
    std::function<void(const std::vector<Ref<Record>>&)> takeWaiting()
    {
        m_pageOnItsWay = false;
        return [asks = std::exchange(m_waiting, {})](const std::vector<Ref<Record>>& all) {
            for (const auto& ask : asks)
                ask(all);
        };
    }
    void clear() { *this = {}; }

private:
    bool m_pageOnItsWay { false };
    std::vector<std::function<void(const std::vector<Ref<Record>>&)>> m_waiting;
};

} // namespace services
