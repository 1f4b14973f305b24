#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Forward.h"
#include "platform/base/Json.h"
#include "platform/base/Url.h"

namespace net {
struct Request;
}

namespace services {

struct WebServiceEnvironment;

using QueryParameters = std::vector<std::pair<std::string, std::string>>;
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// A GET to an outside service: the parameters go into the query, each value encoded; the answer body (at
// most the environment's maximumAnswerBytes) is read as JSON (bare values allowed) whatever its status, off
// the main thread, and handed over on the main queue. The error's message never repeats the address (it
// may carry a key). Main thread.
void sendServiceRequest(const std::string& url, const QueryParameters&, const HeaderFields&,
    std::function<void(base::Expected<base::Json>)>);

// What every request to the web services shares: the answer comes from the server, never the cache, and is
// capped at the environment's maximumAnswerBytes; the environment's time-outs apply unless `timeouts` is None
// (uploads, which take as long as their file needs).
enum class ServiceTimeouts {
    Apply,
    None,
};
void prepareServiceRequest(net::Request&, const WebServiceEnvironment&, ServiceTimeouts = ServiceTimeouts::Apply);

// Where the web clients read their answers before handing them to the main queue: one serial queue, so
// completions keep the order in which the answers came.
base::DispatchQueue& answerQueue();

// The start of an answer body for a log line: at most a few hundred bytes, cut between characters, with the
// whole size noted when cut; empty when that start is not UTF-8 text.
std::string bodyExcerpt(std::string_view body);

// The value's text form read as a floating-point number; 0 for none and for anything else.
double cgFloatValue(const base::Json* value);

// The services' answers read member by member: the member `key` when it is an object / a string, else null
// (also for a null `object`).
const base::Json* objectMember(const base::Json* object, std::string_view key);
const std::string* textMember(const base::Json* object, std::string_view key);
// A non-empty text parsed as an address; nullopt for none, empty or malformed text.
std::optional<base::Url> urlOf(const std::string* text);

} // namespace services
