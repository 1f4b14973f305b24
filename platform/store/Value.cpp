#include "platform/store/Value.h"

#include <cstdio>

namespace store {

std::optional<std::int64_t> Value::asInt64() const
{
    if (auto* integer = std::get_if<std::int64_t>(&m_storage))
        return *integer;
    return std::nullopt;
}

std::optional<double> Value::asDouble() const
{
    if (auto* real = std::get_if<double>(&m_storage))
        return *real;
    if (auto* integer = std::get_if<std::int64_t>(&m_storage))
        return static_cast<double>(*integer);
    return std::nullopt;
}

std::optional<bool> Value::asBool() const
{
    if (auto* integer = std::get_if<std::int64_t>(&m_storage))
        return *integer != 0;
    return std::nullopt;
}

std::optional<std::string> Value::asText() const
{
    if (auto* text = std::get_if<std::string>(&m_storage))
        return *text;
    return std::nullopt;
}

std::optional<Blob> Value::asBlob() const
{
    if (auto* blob = std::get_if<Blob>(&m_storage))
        return *blob;
    return std::nullopt;
}

std::string Value::toString() const
{
    switch (type()) {
    case Type::Null:
        return "NULL";
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(m_storage));
    case Type::Real: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", std::get<double>(m_storage));
        return buffer;
    }
    case Type::Text:
        return "'" + std::get<std::string>(m_storage) + "'";
    case Type::Blob: {
        static constexpr char digits[] = "0123456789abcdef";
        std::string text = "x'";
        for (std::uint8_t byte : std::get<Blob>(m_storage)) {
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
        return text + "'";
    }
    }
    return {};
}

} // namespace store
