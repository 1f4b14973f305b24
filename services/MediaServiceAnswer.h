#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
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

} // namespace services
