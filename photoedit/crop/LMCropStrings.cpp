/*
 * Hands each key back unchanged as the text to show.
 */
#include "photoedit/crop/LMCropStrings.h"

std::string LMCropLocalizedString(std::string_view key)
{
    return std::string(key);
}
