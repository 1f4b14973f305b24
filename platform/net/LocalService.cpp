/*
 * Answers requests for chosen hosts inside the process. A registry maps lowercased host names to
 * handlers. install() adds an entry, and the other methods look one up after reducing the
 * request's URL to a normalized host. Installed hosts and the reserved "invalid" names count as
 * served. A reserved name with no handler gets a network error, while other unknown hosts yield
 * nullopt, which leaves the request to the caller.
 */
#include "platform/net/LocalService.h"

#include <vector>

#include "platform/base/Strings.h"
#include "platform/base/Url.h"

namespace net {

namespace {

    // The slot owns the entries; the list finds them by host while they live, so two hosts can be served at once.
    class Hosts {
    public:
        // Expired entries are dropped on each add, so the list does not grow with past
        // registrations.
        LocalService::Registration add(std::shared_ptr<const LocalService::Entry> entry)
        {
            {
                std::lock_guard lock(m_mutex);
                std::erase_if(m_entries, [](const auto& listed) { return listed.expired(); });
                m_entries.push_back(entry);
            }
            // Called after the list's lock is released, so the two locks are not nested here.
            return m_slot.install(std::move(entry));
        }
        std::shared_ptr<const LocalService::Entry> find(std::string_view host) const
        {
            std::lock_guard lock(m_mutex);
            // Walks from the newest entry back, so a later install of a host hides an earlier one
            // while it lives. The shared pointer returned keeps the handler alive even if its
            // registration ends during the call.
            for (auto listed = m_entries.rbegin(); listed != m_entries.rend(); ++listed) {
                auto entry = listed->lock();
                if (entry && entry->host == host)
                    return entry;
            }
            return nullptr;
        }

    private:
        base::Installed<std::shared_ptr<const LocalService::Entry>, std::mutex> m_slot;
        mutable std::mutex m_mutex;
        std::vector<std::weak_ptr<const LocalService::Entry>> m_entries;
    };

    Hosts& hosts()
    {
        // Never destroyed, so lookups made while the program exits still find a live object.
        static Hosts* list = new Hosts;
        return *list;
    }

    // A name with its trailing dots (the root of the name system) is the same name.
    std::string normalizedHost(std::string_view host)
    {
        // Strips repeated dots as well: "Demo.Invalid.." becomes "demo.invalid".
        while (host.ends_with('.'))
            host.remove_suffix(1);
        return base::lowercased(host);
    }

    // Nullopt when the URL does not parse or has no host.
    std::optional<std::string> hostOf(const Request& request)
    {
        auto url = base::Url::parse(request.url);
        if (!url || !url->host())
            return std::nullopt;
        return normalizedHost(*url->host());
    }

    bool isReservedHost(std::string_view host)
    {
        // The leading dot matters: "a.invalid" is reserved, "notinvalid" is not.
        return host == "invalid" || host.ends_with(".invalid");
    }

} // namespace

LocalService::Registration LocalService::install(std::string host, Handler handler)
{
    auto entry = std::make_shared<Entry>();
    entry->host = base::lowercased(host);
    entry->handler = std::move(handler);
    return hosts().add(std::move(entry));
}

bool LocalService::servesRequest(const Request& request)
{
    auto host = hostOf(request);
    return host && servesHost(*host);
}

bool LocalService::servesHost(std::string_view host)
{
    auto normalized = normalizedHost(host);
    return isReservedHost(normalized) || hosts().find(normalized);
}

std::optional<base::Expected<Response>> LocalService::answer(const Request& request)
{
    auto host = hostOf(request);
    if (!host)
        return std::nullopt;
    auto entry = hosts().find(*host);
    // An installed handler comes first; the reserved check only decides between an error and
    // nullopt.
    if (!entry) {
        if (!isReservedHost(*host))
            return std::nullopt;
        return base::Expected<Response>(
            base::makeError(base::ErrorCode::Network, "no service answers for this address inside the app"));
    }
    Response response = entry->handler(request);
    // A body of exactly the limit passes. Without a limit on the request, the size is not checked.
    if (request.maximumResponseBytes && response.body.size() > *request.maximumResponseBytes)
        return base::Expected<Response>(base::makeError(base::ErrorCode::TooLarge, "the answer is too large"));
    if (response.url.empty())
        response.url = request.url;
    return base::Expected<Response>(std::move(response));
}

} // namespace net
