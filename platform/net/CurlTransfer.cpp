/*
 * Turns a Request into a configured libcurl easy handle, and what libcurl reports back into a
 * Response or an error. create() checks the address, then configure() sets the options and gives
 * libcurl this object as the context of three static callbacks. These collect headers and body in
 * m_response while the transfer runs, and set a flag saying why before they stop it. finish()
 * reads those flags before libcurl's own code; it is for after the transfer ends, and once only,
 * because it moves the response out.
 */
#include "platform/net/CurlTransfer.h"

#include <algorithm>
#include <cstdlib>
#include <curl/curl.h>
#include <type_traits>

#include "platform/base/Url.h"
#include "platform/net/WebUrl.h"

namespace net {

namespace {

    // Both loops test for empty first, so text made only of blanks ends as an empty string. On a
    // header line this also drops the closing CR LF.
    std::string trimmed(std::string_view text)
    {
        auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (!text.empty() && isSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back()))
            text.remove_suffix(1);
        return std::string(text);
    }

    base::ErrorCode errorCodeFor(CURLcode code)
    {
        switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return base::ErrorCode::Timeout;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return base::ErrorCode::InvalidArgument;
        case CURLE_FILESIZE_EXCEEDED:
            return base::ErrorCode::TooLarge;
        // libcurl reads an upload file while sending, so a file that was readable in
        // configureForm() can still fail here.
        case CURLE_READ_ERROR:
            return base::ErrorCode::Io;
        default:
            return base::ErrorCode::Network;
        }
    }

    // The progress callback is declared without libcurl's types in the header.
    static_assert(std::is_same_v<curl_off_t, std::int64_t>);

} // namespace

base::Expected<std::unique_ptr<CurlTransfer>> CurlTransfer::create(
    const Request& request, const TransferDefaults& defaults)
{
    RETURN_IF_ERROR(validateWebUrl(request.url));
    // What the app cannot read it cannot tell apart from an address it answers itself, so it is not sent.
    if (!base::Url::parse(request.url))
        return base::makeError(base::ErrorCode::InvalidArgument, "malformed URL");
    auto transfer = std::unique_ptr<CurlTransfer>(new CurlTransfer);
    transfer->m_easy = curl_easy_init();
    if (!transfer->m_easy)
        return base::makeError(base::ErrorCode::Unknown, "could not create a transfer");
    RETURN_IF_ERROR(transfer->configure(request, defaults));
    return transfer;
}

CurlTransfer::~CurlTransfer()
{
    // The handle goes first because it still points at the form, the header list, the error buffer
    // and the request body. The null checks serve a transfer whose setup stopped early.
    if (m_easy)
        curl_easy_cleanup(m_easy);
    if (m_mime)
        curl_mime_free(m_mime);
    if (m_headerList)
        curl_slist_free_all(m_headerList);
}

base::Expected<void> CurlTransfer::configure(const Request& request, const TransferDefaults& defaults)
{
    CURL* easy = m_easy;
    // libcurl keeps only the pointer, so the buffer has to live as long as the handle. It starts
    // empty so that finish() can tell whether a message was written.
    m_errorBuffer = std::make_unique<char[]>(CURL_ERROR_SIZE);
    m_errorBuffer[0] = '\0';
    m_maximumResponseBytes = request.maximumResponseBytes.value_or(defaults.maximumResponseBytes);
    m_idleTimeoutSeconds = std::max(0.0, request.timeoutSeconds.value_or(defaults.timeoutSeconds));
    m_lastActivity = std::chrono::steady_clock::now();
    m_carriesOwnData = carriesOwnData(request);
    auto resourceTimeout
        = request.resourceTimeoutSeconds ? request.resourceTimeoutSeconds : defaults.resourceTimeoutSeconds;

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer.get());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // Connecting gets the idle limit as well. The value is raised to at least 1 ms because libcurl
    // reads 0 as its default: 0.0004 s gives 0.4, cut to 0, then 1.
    if (m_idleTimeoutSeconds > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, static_cast<long>(m_idleTimeoutSeconds * 1000)));
    // This limits the whole transfer, however busy it is. Here 0 would mean no limit at all, hence
    // the same minimum.
    if (resourceTimeout && *resourceTimeout > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(*resourceTimeout * 1000)));
    if (m_maximumResponseBytes > 0)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_maximumResponseBytes));
    if (!defaults.userAgent.empty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, defaults.userAgent.c_str());

    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::didReceiveBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::didReceiveHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::didProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // Progress calls are off by default, and without them neither the idle limit nor cancelling
    // through the progress callback would work.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    const std::string& method = request.method;
    if (request.form) {
        RETURN_IF_ERROR(configureForm(*request.form));
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        // Tells libcurl to expect no body. Sending HEAD as a custom method would leave it waiting
        // for the bytes that Content-Length announces.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        // A POST gets its body set even when empty, since that option is what makes it a POST. A
        // DELETE without a body changes just the method word; with one it goes out as a POST
        // renamed DELETE.
        if (method == "POST" || !request.body.empty()) {
            // libcurl does not copy POSTFIELDS, so the body is kept in a member that has to stay
            // unchanged while the handle is in use. The explicit size lets bodies contain zero
            // bytes.
            m_requestBody = request.body;
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_requestBody.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_requestBody.c_str());
        }
    }

    for (const auto& [name, value] : request.headers.fields()) {
        // "Name;" is libcurl's way to send a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        m_headerList = curl_slist_append(m_headerList, line.c_str());
    }
    // Without this libcurl waits for a "100 Continue" before larger bodies, a second lost on servers that
    // never send one.
    m_headerList = curl_slist_append(m_headerList, "Expect:");
    // The list is not copied either; the destructor frees it after the handle.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headerList);
    return {};
}

base::Expected<void> CurlTransfer::configureForm(const MultipartForm& form)
{
    m_mime = curl_mime_init(m_easy);
    for (const auto& part : form.parts()) {
        curl_mimepart* mimePart = curl_mime_addpart(m_mime);
        curl_mime_name(mimePart, part.name.c_str());
        if (part.path) {
            if (curl_mime_filedata(mimePart, part.path->c_str()) != CURLE_OK)
                return base::makeError(base::ErrorCode::Io, "cannot read the file to upload", part.path->string());
        } else {
            curl_mime_data(mimePart, part.data.data(), part.data.size());
        }
        // Has to follow curl_mime_filedata(), which sets the file's own base name as the name to
        // send; a given name replaces it.
        if (part.fileName)
            curl_mime_filename(mimePart, part.fileName->c_str());
        if (!part.contentType.empty())
            curl_mime_type(mimePart, part.contentType.c_str());
    }
    curl_easy_setopt(m_easy, CURLOPT_MIMEPOST, m_mime);
    return {};
}

void CurlTransfer::setProgressCallback(ProgressCallback callback)
{
    m_progress = std::move(callback);
}

std::size_t CurlTransfer::didReceiveBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* transfer = static_cast<CurlTransfer*>(context);
    std::size_t bytes = size * count;
    auto& body = transfer->m_response.body;
    // Answers without a Content-Length get past CURLOPT_MAXFILESIZE, so the limit is also kept here.
    if (transfer->m_maximumResponseBytes > 0 && body.size() + bytes > transfer->m_maximumResponseBytes) {
        // Returning fewer bytes than were given makes libcurl stop with a write error, which
        // finish() turns into TooLarge through this flag. With a limit of 10 and 8 bytes held, 2
        // more are kept and 3 more are refused.
        transfer->m_exceededLimit = true;
        return 0;
    }
    body.append(data, bytes);
    return bytes;
}

std::size_t CurlTransfer::didReceiveHeader(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* transfer = static_cast<CurlTransfer*>(context);
    std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    // Each answer of a redirect chain (and each "100 Continue") starts with a status line; only the last
    // answer's headers count.
    if (line.starts_with("HTTP/")) {
        transfer->m_response.headers.clear();
        transfer->m_response.body.clear();
        auto space = line.find(' ');
        // For "HTTP/1.1 302 Found" the space is at 8 and the three characters from 9 give 302. A
        // line without a space gives 0, which the redirect check below does not match.
        transfer->m_headerStatus
            = space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
        return bytes;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return bytes;
    auto name = trimmed(line.substr(0, colon));
    auto value = trimmed(line.substr(colon + 1));
    // libcurl follows a redirect once the answer is in; whether it may is decided here, before anything is sent
    // on. Returning less than was given ends the transfer.
    int status = transfer->m_headerStatus;
    if (status >= 300 && status < 400 && status != 304 && HttpHeaders::namesMatch(name, "Location")) {
        char* current = nullptr;
        // The effective address is the one that gave this answer, so in a chain each hop is judged
        // against the one before it.
        curl_easy_getinfo(transfer->m_easy, CURLINFO_EFFECTIVE_URL, &current);
        auto target = current ? resolveRedirect(current, value) : std::nullopt;
        if (!target || !mayFollowRedirect(transfer->m_carriesOwnData, current, *target)) {
            transfer->m_refusedRedirect = true;
            return 0;
        }
    }
    transfer->m_response.headers.add(name, value);
    return bytes;
}

int CurlTransfer::didProgress(void* context, std::int64_t downloadTotal, std::int64_t downloadNow,
    std::int64_t uploadTotal, std::int64_t uploadNow)
{
    auto* transfer = static_cast<CurlTransfer*>(context);
    Progress upload { uploadNow, uploadTotal };
    Progress download { downloadNow, downloadTotal };
    auto now = std::chrono::steady_clock::now();
    // With a limit of 60, a report with unchanged counts 59 s after the last change lets the
    // transfer go on, and one at 60 s ends it.
    if (upload == transfer->m_lastUpload && download == transfer->m_lastDownload) {
        // libcurl calls this while a transfer waits too, which is where a stalled one is noticed.
        double idle = std::chrono::duration<double>(now - transfer->m_lastActivity).count();
        if (transfer->m_idleTimeoutSeconds > 0 && idle >= transfer->m_idleTimeoutSeconds) {
            transfer->m_timedOut = true;
            return 1;
        }
        return 0;
    }
    transfer->m_lastActivity = now;
    transfer->m_lastUpload = upload;
    transfer->m_lastDownload = download;
    if (!transfer->m_progress || transfer->m_progress(upload, download))
        return 0;
    transfer->m_abortedByProgress = true;
    return 1;
}

base::Expected<Response> CurlTransfer::finish(int curlCode)
{
    auto code = static_cast<CURLcode>(curlCode);
    // The flags come first because a transfer stopped by a callback ends with a general libcurl
    // code, a write error or an abort, that errorCodeFor() would call Network.
    if (m_timedOut)
        return base::makeError(base::ErrorCode::Timeout, "The request timed out.");
    if (m_abortedByProgress)
        return base::makeError(base::ErrorCode::Cancelled, "cancelled");
    // The message names no address: either may carry a key.
    if (m_refusedRedirect)
        return base::makeError(
            base::ErrorCode::PermissionDenied, "a redirect to another origin or to plain http was not followed");
    if (m_exceededLimit || code == CURLE_FILESIZE_EXCEEDED) {
        return base::makeError(base::ErrorCode::TooLarge,
            "the answer is larger than the limit of " + std::to_string(m_maximumResponseBytes) + " bytes");
    }
    if (code != CURLE_OK) {
        std::string message = m_errorBuffer[0] ? m_errorBuffer.get() : curl_easy_strerror(code);
        return base::makeError(errorCodeFor(code), message);
    }
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    char* effectiveUrl = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &effectiveUrl);
    m_response.statusCode = static_cast<int>(status);
    m_response.url = effectiveUrl ? effectiveUrl : "";
    return std::move(m_response);
}

} // namespace net
