#include "editor/DocumentFields.h"

#include "shell/AppUtils.h"

namespace document_fields {

double number(const base::Json& record, std::string_view key)
{
    return shell::AppUtils::cgFloatValue(base::member(record, key));
}

std::optional<double> numberIfNumber(const base::Json& record, std::string_view key)
{
    auto* value = base::member(record, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

bool flag(const base::Json& record, std::string_view key)
{
    auto* value = base::member(record, key);
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<bool> optionalBool(const base::Json& record, std::string_view key)
{
    auto* value = base::member(record, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<std::string> optionalString(const base::Json& record, std::string_view key)
{
    auto* value = base::member(record, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

}
