#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"

namespace shell {

// A JSON document fetched from the web, such as a project or a text template, as fetchJsonDocument hands it
// over.
struct FetchedJsonDocument {
    // Every status arrives here; the caller decides whether an error page counts.
    int status { 0 };
    // The body read as JSON, or why it is none (an empty body included).
    base::Expected<base::Json> json;
    bool bodyIsEmpty { false };

    bool isSuccess() const { return status >= 200 && status < 300; }
};

// Template documents name their pictures by address; the few they carry inline fit well within this.
inline constexpr std::size_t kMaximumJsonDocumentBytes = 16 * 1024 * 1024;
// The whole exchange, however steadily bytes arrive.
inline constexpr double kJsonDocumentTimeoutSeconds = 60;

// Fetches the document at `url` through the shared session, at most kMaximumJsonDocumentBytes within
// kJsonDocumentTimeoutSeconds, and reads it off the main thread. `done` runs on the main queue, and is
// released there, with the document or the transfer's failure (refused, timed out, too large). Main thread.
void fetchJsonDocument(const std::string& url, std::function<void(base::Expected<FetchedJsonDocument>)> done);

} // namespace shell
