/*
 * Converts one stored JSON value to text, a truth value or a number, with the textual form as the
 * fallback for the other two, so "yes" and "2.5" work as strings too.
 */
#include "platform/cloud/RemoteConfigValue.h"

#include <cstdlib>

#include "platform/base/Strings.h"

namespace cloud {

std::string RemoteConfigValue::stringValue() const
{
    if (!m_value)
        return {};
    if (m_value->is_string())
        return m_value->get<std::string>();
    if (m_value->is_number() || m_value->is_boolean())
        return base::dumpCompact(*m_value);
    return {};
}

bool RemoteConfigValue::boolValue() const
{
    if (m_value && m_value->is_boolean())
        return m_value->get<bool>();
    // Numbers pass through here as text, so 1 is true and 2 is false.
    std::string text = base::asciiLowercased(stringValue());
    return text == "true" || text == "yes" || text == "1";
}

double RemoteConfigValue::numberValue() const
{
    if (m_value && m_value->is_number())
        return m_value->get<double>();
    std::string text = stringValue();
    if (text.empty())
        return 0;
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    // Trailing characters void the whole number: "12" gives 12, "12px" gives 0.
    return end && *end == '\0' ? number : 0;
}

} // namespace cloud
