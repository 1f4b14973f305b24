#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class LMObjectView;

// Fetches an object's content from the web (at most maxBytes) with the canvas's loading indicator shown.
// `arrived` runs on the main queue while the object lives, with whether the transfer succeeded and its body;
// it hides the indicator. An address that does not parse hides it at once and nothing is sent.
void fetchObjectContent(LMObjectView&, const std::string& address, std::size_t maxBytes,
    std::function<void(LMObjectView&, bool success, std::optional<std::string> data)> arrived);
