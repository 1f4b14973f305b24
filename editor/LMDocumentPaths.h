#pragma once

#include <optional>
#include <string>
#include <string_view>

// Checks on the references of project documents, which come from files and from the web and are never
// trusted.

// A "data/" reference names exactly one file of the project's "data" folder: "data/" and one name, without
// "/", "\", NUL or a name of "." or "..".
bool isProjectDataReference(std::string_view reference);
// A web address of the maker's own web service ("http..." on its domain), which the web form keeps as the
// image's source.
bool isMakersWebAddress(std::string_view address);
// The maker's web domain, a setting.
inline constexpr std::string_view kMakersWebDomain = "orvane.com";
