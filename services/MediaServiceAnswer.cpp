/*
 * Builds the query for a media service request and sorts its answer into an error or a readable
 * page, for the templates in the header.
 */
#include "services/MediaServiceAnswer.h"

namespace services {

LMServiceError notConfiguredError()
{
    return { LMServiceError::Kind::notConfigured, "The service is not configured" };
}

QueryParameters mediaServiceQuery(std::string keyName, std::string key, const base::Json& parameters)
{
    QueryParameters query { { std::move(keyName), std::move(key) } };
    for (const auto& [name, value] : parameters.items())
        query.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
    return query;
}

std::optional<LMServiceError> mediaServiceAnswerError(const base::Expected<base::Json>& answer)
{
    // Checked first, because value() may be read only when the transfer succeeded.
    if (!answer.hasValue())
        return LMServiceError { LMServiceError::Kind::transferFailure, answer.error().message };
    const auto& value = answer.value();
    if (!value.is_object())
        return LMServiceError { LMServiceError::Kind::noResponseValue, {} };
    if (auto* error = textMember(&value, "Error"); error && !error->empty())
        return LMServiceError { LMServiceError::Kind::responseError, *error };
    return std::nullopt;
}

} // namespace services
