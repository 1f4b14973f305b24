/*
 * Tests references by their text alone, without touching the disk or the network.
 */
#include "editor/LMDocumentPaths.h"

#include "platform/base/Url.h"

bool isProjectDataReference(std::string_view reference)
{
    constexpr std::string_view prefix = "data/";
    if (!reference.starts_with(prefix))
        return false;
    auto name = reference.substr(prefix.size());
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit length keeps the NUL in the set.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool isMakersWebAddress(std::string_view address)
{
    if (!address.starts_with("http"))
        return false;
    auto url = base::Url::parse(address);
    if (!url)
        return false;
    auto host = url->host().value_or("");
    // The added dot rejects hosts that merely end in the same letters.
    return host == kMakersWebDomain || host.ends_with("." + std::string(kMakersWebDomain));
}
