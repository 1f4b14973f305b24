/*
 * Sends a web API request and reduces whatever comes back to one pair, a success flag and a JSON
 * value. requestJSON checks the address, puts the parameters into the query or the body, adds the
 * token and sends; handleJSONResponse then parses the answer on the answer queue, and the pair is
 * posted to the main queue. request sits on top and replaces the flag with a test of the value's
 * shape. A refused address takes a shorter path: the completion runs at once, inside the call, and
 * no task is returned.
 */
#include "services/LMAPIHelper.h"

#include <cmath>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"
#include "platform/net/UrlEncoding.h"
#include "services/ServiceRequest.h"
#include "services/WebServiceEnvironment.h"

namespace services {

namespace {

    // Strings go without their JSON quotes and booleans become 1 or 0; what no earlier test takes,
    // such as an integer, null or a nested array, goes as its JSON text.
    std::string formValue(const base::Json& value)
    {
        if (value.is_string())
            return value.get<std::string>();
        if (value.is_boolean())
            return value.get<bool>() ? "1" : "0";
        if (value.is_number_float()) {
            // Whole numbers read as integers ("480", not "480.0"), as the service expects.
            double number = value.get<double>();
            // The size test guards the cast, since converting a double outside the 64-bit range is
            // undefined. 480.0 gives "480"; 0.5 fails the trunc test and 1e15 the size test, so
            // both go to shortestDescription.
            if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
                return std::to_string(static_cast<std::int64_t>(number));
            return base::shortestDescription(number);
        }
        return value.dump();
    }

    net::QueryItems formItems(const base::Json& parameters)
    {
        net::QueryItems items;
        if (!parameters.is_object())
            return items;
        for (const auto& [key, value] : parameters.items())
            items.emplace_back(key, formValue(value));
        return items;
    }

} // namespace

std::string LMAPIHelper::apiURL(std::string_view path)
{
    return apiURL(WebServiceEnvironment::current(), path);
}

std::string LMAPIHelper::apiURL(const WebServiceEnvironment& environment, std::string_view path)
{
    auto base = environment.configuredHost(config::kApiBaseUrl);
    if (!base)
        return {};
    // No separator is put in, so the path has to bring its own leading slash.
    return *base + std::string(path);
}

Ref<net::DataTask> LMAPIHelper::requestJSON(const std::string& url, const std::string& method,
    const std::optional<base::Json>& parameters, bool withToken, LMParameterEncoding encoding,
    JSONCompletion completion)
{
    return requestJSON(
        WebServiceEnvironment::current(), url, method, parameters, withToken, encoding, std::move(completion));
}

Ref<net::DataTask> LMAPIHelper::requestJSON(const WebServiceEnvironment& environment, const std::string& url,
    const std::string& method, const std::optional<base::Json>& parameters, bool withToken,
    LMParameterEncoding encoding, JSONCompletion completion)
{
    auto address = escapeIllegalUrlCharacters(url);
    if (url.empty() || !isAcceptableServiceUrl(address)) {
        if (completion)
            completion(false, base::Json(kInvalidURL));
        return nullptr;
    }
    net::Request request;
    request.method = method;
    request.url = address;
    // A JSON null counts as no parameters. With JSON encoding the parameters go into the body
    // whatever the method, GET included.
    if (parameters && !parameters->is_null()) {
        if (encoding == LMParameterEncoding::JSON) {
            request.body = base::dumpCompact(*parameters);
            request.headers.set("Content-Type", "application/json");
        } else if (method == "GET" || method == "HEAD" || method == "DELETE") {
            auto query = net::formEncode(formItems(*parameters));
            // An address that already has a query is extended: "/a?app=x" with {"n": 5.0} becomes
            // "/a?app=x&n=5". Without items nothing is added, so no bare "?" is left at the end.
            if (!query.empty())
                request.url += (request.url.find('?') == std::string::npos ? "?" : "&") + query;
        } else {
            request.body = net::formEncode(formItems(*parameters));
            request.headers.set("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
        }
    }
    if (withToken)
        request.headers.set("Authorization", "Bearer " + environment.accessToken().value_or(""));
    prepareServiceRequest(request, environment);
    // The answer is parsed where it arrives, off the main thread; only the value goes to the main queue, and the
    // completion with it, so that what it holds is released there.
    return environment.httpSession().send(
        std::move(request),
        [completion = std::move(completion)](base::Expected<net::Response> answer) mutable {
            // Moving the completion out of the handler's callback is sound only because
            // handleJSONResponse calls it exactly once. The value is copied into the block, as the
            // parsed document ends with the handler.
            handleJSONResponse(answer, [&completion](bool success, const base::Json& value) {
                base::DispatchQueue::main().async([completion = std::move(completion), success, value] {
                    if (completion)
                        completion(success, value);
                });
            });
        },
        &answerQueue());
}

void LMAPIHelper::request(const std::string& url, const std::string& method,
    const std::optional<base::Json>& parameters, bool withToken, LMParameterEncoding encoding, LMResultType type,
    JSONCompletion completion)
{
    // The frame's own flag is dropped. A failure arrives as a JSON string, which is neither an
    // array nor an object, so the shape test turns it down as well.
    requestJSON(url, method, parameters, withToken, encoding, [type, completion](bool, const base::Json& value) {
        if (completion)
            completion(matchesResultType(value, type), value);
    });
}

bool LMAPIHelper::matchesResultType(const base::Json& value, LMResultType type)
{
    switch (type) {
    case LMResultType::JSONArray:
        return value.is_array();
    case LMResultType::StringArray:
        return base::isArrayOfStrings(value);
    case LMResultType::Dictionary:
        return value.is_object();
    }
    return false;
}

void LMAPIHelper::handleJSONResponse(const base::Expected<net::Response>& answer, const JSONCompletion& completion)
{
    auto finish = [&completion](bool success, const base::Json& value) {
        if (completion)
            completion(success, value);
    };
    // Without an answer there is no body to parse, so the error's message becomes the value. The
    // HTTP status is not looked at here: an error page holding valid JSON goes on like any other
    // answer.
    if (!answer.hasValue()) {
        finish(false, base::Json(answer.error().message));
        return;
    }
    const auto& body = answer.value().body;
    auto parsed = base::parseJsonWithError(body);
    if (!parsed.hasValue()) {
        // Only the body: the address may carry keys and the headers a token.
        if (!body.empty())
            base::log("LMAPI Request Failed: ", bodyExcerpt(body));
        finish(false, base::Json("The data couldn't be read because it isn't in the correct format."));
        return;
    }
    const auto& value = parsed.value();
    if (value.is_null()) {
        finish(false, base::Json("Error"));
        return;
    }
    // {"Error": "x"} is a failure with the value "x", while an "Error" that is no string leaves
    // the whole object a success.
    if (value.is_object() && !value.empty()) {
        if (auto* error = base::member(value, "Error"); error && error->is_string()) {
            finish(false, *error);
            return;
        }
    }
    finish(true, value);
}

std::string LMAPIHelper::searchKey(const std::string& tag)
{
    return base::trimmingWhitespaceAndNewlines(base::lowercased(tag));
}

} // namespace services
