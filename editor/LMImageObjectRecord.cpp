/*
 * Gives an empty record and an empty web domain whatever the object holds; reading a record or
 * receiving a picture changes no state.
 */
#include "editor/LMImageObjectView.h"

base::Json LMImageObjectView::toDictionary(const std::string&, bool)
{
    // FIXME: the record writer.
    return base::Json::object();
}

void LMImageObjectView::restore(const std::string&, const base::Json&, bool, double)
{
    // FIXME: the record reader.
}

std::string LMImageObjectView::makerWebDomain()
{
    return {};
}

void LMImageObjectView::applyDownloadedImage(std::optional<std::string>, const std::string&)
{
}
