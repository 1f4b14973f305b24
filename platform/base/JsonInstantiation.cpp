/*
 * Compiles the ordered JSON type's members once, for the other files to link against.
 */
#include "platform/base/Json.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;
