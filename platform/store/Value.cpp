/*
 * Reads a variant-held SQL value either as one requested type, giving an empty optional on a
 * mismatch, or as display text; the Boolean read and the fallback of the double read both go
 * through the integer read.
 */
#include "platform/store/Value.h"

#include <cstdio>

namespace store {

namespace {

    // The stored value when it has exactly that type.
    template<typename T, typename Storage> std::optional<T> held(const Storage& storage)
    {
        if (auto* value = std::get_if<T>(&storage))
            return *value;
        return std::nullopt;
    }

} // namespace

std::optional<std::int64_t> Value::asInt64() const
{
    return held<std::int64_t>(m_storage);
}

std::optional<double> Value::asDouble() const
{
    if (auto real = held<double>(m_storage))
        return real;
    // An integer beyond 2^53 in magnitude may be rounded here, since a double has 53 bits of
    // precision.
    if (auto integer = asInt64())
        return static_cast<double>(*integer);
    return std::nullopt;
}

std::optional<bool> Value::asBool() const
{
    if (auto integer = asInt64())
        return *integer != 0;
    return std::nullopt;
}

std::optional<std::string> Value::asText() const
{
    return held<std::string>(m_storage);
}

std::optional<Blob> Value::asBlob() const
{
    return held<Blob>(m_storage);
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
        // Seventeen significant digits keep any two different finite doubles apart, at the price
        // of 0.1 printing as 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.17g", std::get<double>(m_storage));
        return buffer;
    }
    case Type::Text:
        return "'" + std::get<std::string>(m_storage) + "'";
    case Type::Blob: {
        static constexpr char digits[] = "0123456789abcdef";
        std::string text = "x'";
        for (std::uint8_t byte : std::get<Blob>(m_storage)) {
            // High half first: byte 0x2f gives '2' (0x2f >> 4 is 2), then 'f' (0x2f & 15 is 15).
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
        return text + "'";
    }
    }
    return {};
}

} // namespace store
