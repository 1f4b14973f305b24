#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Expected.h"
#include "platform/net/Progress.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"

struct curl_slist;
struct curl_mime;

namespace net {

// What a Session applies to requests that leave a setting open.
struct TransferDefaults {
    double timeoutSeconds { 60 };
    std::optional<double> resourceTimeoutSeconds;
    std::size_t maximumResponseBytes { 0 };
    std::string userAgent;
};

// One libcurl easy handle set up from a Request, collecting the answer as it arrives. Used by the session's
// worker (inside curl multi) and by synchronous requests; one thread at a time.
class CurlTransfer {
public:
    // Fails with InvalidArgument for URLs that are not well-formed http or https addresses (validateWebUrl) or
    // that the app's own URL parser refuses, and with Io for form files that cannot be read.
    static base::Expected<std::unique_ptr<CurlTransfer>> create(const Request&, const TransferDefaults&);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // The CURL easy handle.
    void* handle() const { return m_easy; }

    // Called from inside the transfer whenever the counts change; returning false aborts it.
    using ProgressCallback = std::function<bool(Progress upload, Progress download)>;
    void setProgressCallback(ProgressCallback);

    // The answer, or the reason there is none, once libcurl reports the transfer done with this code.
    base::Expected<Response> finish(int curlCode);

    // The longest the transfer may sit without bytes moving; 0 for no limit.
    double idleTimeoutSeconds() const { return m_idleTimeoutSeconds; }

private:
    CurlTransfer() = default;
    base::Expected<void> configure(const Request&, const TransferDefaults&);
    base::Expected<void> configureForm(const MultipartForm&);

    static std::size_t didReceiveBody(char*, std::size_t, std::size_t, void*);
    static std::size_t didReceiveHeader(char*, std::size_t, std::size_t, void*);
    static int didProgress(void*, std::int64_t, std::int64_t, std::int64_t, std::int64_t);

    void* m_easy { nullptr };
    curl_slist* m_headerList { nullptr };
    curl_mime* m_mime { nullptr };
    std::string m_requestBody;
    std::size_t m_maximumResponseBytes { 0 };
    bool m_exceededLimit { false };
    bool m_abortedByProgress { false };
    bool m_timedOut { false };
    // Redirects of a request that carries own data stay within its origin (see mayFollowRedirect).
    bool m_carriesOwnData { false };
    bool m_refusedRedirect { false };
    // The status of the answer whose headers are arriving.
    int m_headerStatus { 0 };
    double m_idleTimeoutSeconds { 0 };
    std::chrono::steady_clock::time_point m_lastActivity;
    Response m_response;
    ProgressCallback m_progress;
    Progress m_lastUpload;
    Progress m_lastDownload;
    std::unique_ptr<char[]> m_errorBuffer;
};

} // namespace net
