#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace cloud {

// Where a configuration value came from: nowhere (Static, the empty value), the bundle's defaults, or the
// activated values of this device.
enum class RemoteConfigSource {
    Static,
    Default,
    Remote,
};

// One configuration value, read in the form the caller needs. A value type.
class RemoteConfigValue {
public:
    RemoteConfigValue() = default;
    RemoteConfigValue(base::Json value, RemoteConfigSource source)
        : m_value(std::move(value))
        , m_source(source)
    {
    }

    RemoteConfigSource source() const { return m_source; }
    // Text as is; numbers and Booleans in their JSON spelling; anything else, or no value, is "".
    std::string stringValue() const;
    // true, or the texts "true", "yes", "1" (any case); everything else is false.
    bool boolValue() const;
    // A number, or text that is a number; otherwise 0.
    double numberValue() const;
    const std::optional<base::Json>& jsonValue() const { return m_value; }

private:
    std::optional<base::Json> m_value;
    RemoteConfigSource m_source { RemoteConfigSource::Static };
};

} // namespace cloud
