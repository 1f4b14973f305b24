/*
 * Converts colours between project-document JSON and gfx::Color, leaving parsing and formatting to
 * shell and normalising only the integers it reads.
 */
#include "editor/DocumentColors.h"

#include <cstdint>

#include "shell/HexColor.h"

gfx::Color colorFromDocumentValue(const base::Json* value)
{
    if (value && value->is_number_integer()) {
        std::int64_t number = 0;
        // Masked before the cast, so a value beyond the int64 range keeps its low 24 bits instead
        // of turning negative and reading as black.
        if (value->is_number_unsigned())
            number = static_cast<std::int64_t>(value->get<std::uint64_t>() & 0xFFFFFF);
        else
            number = std::max<std::int64_t>(0, value->get<std::int64_t>()) & 0xFFFFFF;
        base::Json masked = number;
        return shell::colorFromJsonValue(&masked);
    }
    return shell::colorFromJsonValue(value);
}

base::Json documentColorValue(const std::optional<gfx::Color>& color, bool isLocal)
{
    if (!color)
        return 0;
    if (isLocal)
        return shell::hexString(*color);
    return shell::rgbIntValue(*color);
}
