/*
 * Defines the libcurl functions themselves as thin forwarders, so code that includes the ordinary
 * curl header links against these and reaches a library opened at run time. One list of names
 * drives the table of loaded functions, and each forwarder looks up its entry there and calls it
 * with the type the curl header declares. loadCurl must have succeeded before a forwarder is used.
 * Functions with fixed parameters share one macro, while the variadic ones first unpack their
 * argument, because C++ cannot pass an ellipsis on to another function.
 */
#include "platform/net/CurlLibrary.h"

#include <cstdarg>
#include <mutex>

// The forwarders below take the variadic functions' arguments themselves, so libcurl's type-checking macros
// must not stand in for their names.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "platform/base/SharedLibraries.h"

// Every libcurl function the module calls: each is defined below as a forwarder into the loaded library, so
// calling code reads as plain libcurl. A function newly called needs a line here and a forwarder.
#define VANTOR_CURL_FUNCTIONS(X)                                                                                       \
    X(curl_easy_cleanup)                                                                                               \
    X(curl_easy_getinfo)                                                                                               \
    X(curl_easy_init)                                                                                                  \
    X(curl_easy_perform)                                                                                               \
    X(curl_easy_setopt)                                                                                                \
    X(curl_easy_strerror)                                                                                              \
    X(curl_free)                                                                                                       \
    X(curl_global_init)                                                                                                \
    X(curl_mime_addpart)                                                                                               \
    X(curl_mime_data)                                                                                                  \
    X(curl_mime_filedata)                                                                                              \
    X(curl_mime_filename)                                                                                              \
    X(curl_mime_free)                                                                                                  \
    X(curl_mime_init)                                                                                                  \
    X(curl_mime_name)                                                                                                  \
    X(curl_mime_type)                                                                                                  \
    X(curl_multi_add_handle)                                                                                           \
    X(curl_multi_cleanup)                                                                                              \
    X(curl_multi_info_read)                                                                                            \
    X(curl_multi_init)                                                                                                 \
    X(curl_multi_perform)                                                                                              \
    X(curl_multi_poll)                                                                                                 \
    X(curl_multi_remove_handle)                                                                                        \
    X(curl_multi_setopt)                                                                                               \
    X(curl_multi_wakeup)                                                                                               \
    X(curl_slist_append)                                                                                               \
    X(curl_slist_free_all)                                                                                             \
    X(curl_url)                                                                                                        \
    X(curl_url_cleanup)                                                                                                \
    X(curl_url_get)                                                                                                    \
    X(curl_url_set)                                                                                                    \
    X(curl_url_strerror)

namespace net {

namespace {

    // Turns the list into the Function values and kFunctionNames used below. A forwarder whose
    // name is not in the list does not compile, since its Function value is missing.
    VANTOR_DECLARE_LOADED_FUNCTIONS(VANTOR_CURL_FUNCTIONS);

    // libcurl has kept this name for every release of its interface since 7.16.
    constexpr const char* kLibraries[] = { "libcurl.so.4" };

    // The one table shared by loadCurl and all the forwarders. It is built on first use, and the
    // language makes that initialisation safe when several threads arrive together.
    const base::LoadedFunctions& loaded()
    {
        // Never destroyed: transfers abandoned at exit may still call through it.
        static const auto* functions = new base::LoadedFunctions(kLibraries, kFunctionNames, "the network library");
        return *functions;
    }

} // namespace

base::Expected<void> loadCurl()
{
    // Loading comes first because curl_global_init below is itself a forwarder and needs the
    // opened library. On failure the function leaves here, with the once flag untouched.
    RETURN_IF_ERROR(loaded().load());
    static std::once_flag once;
    // Threads that arrive while the initialisation is running wait for it to finish, so none of
    // them returns to start a transfer on a half-initialised library.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return {};
}

} // namespace net

// Contains the return statement, so nothing after it in a forwarder runs; in void functions it
// returns a void expression, which C++ allows. decltype takes the signature from the curl header,
// so a wrong argument is a compile error although the looked-up pointer is untyped. The call has
// to go through that pointer: calling the function by its name would enter the same forwarder
// again without end.
#define VANTOR_CURL_FORWARD(name, ...)                                                                                 \
    return reinterpret_cast<decltype(&::name)>(net::loaded().function(net::Function::name))(__VA_ARGS__)

namespace {

// The one argument after an option, passed on as the type libcurl reads for the option's range (the same
// ranges serve easy and multi options).
template<typename Result, typename Handle, typename Option>
Result forwardOption(void* target, Handle* handle, Option option, va_list arguments)
{
    using Call = Result (*)(Handle*, Option, ...);
    // The pointer type keeps the ellipsis because some platforms pass variadic arguments
    // differently from fixed ones, and libcurl's own function is variadic.
    auto call = reinterpret_cast<Call>(target);
    // The tests run upwards through the ranges, each relying on the earlier ones having taken the
    // lower numbers. Plain numbers come first: CURLOPT_TIMEOUT_MS is 155, below 10000, and is read
    // as a long. Callers must therefore pass a real long, since reading an int as one is
    // undefined.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        return call(handle, option, va_arg(arguments, long));
    // Strings, lists, handles and user data: CURLOPT_URL is 10002, so its char pointer travels as
    // void*.
    if (option < CURLOPTTYPE_FUNCTIONPOINT)
        return call(handle, option, va_arg(arguments, void*));
    // Callbacks: CURLOPT_WRITEFUNCTION is 20011. The generic function pointer type only carries
    // the address; libcurl converts it back to the callback's own type before calling it.
    if (option < CURLOPTTYPE_OFF_T)
        return call(handle, option, va_arg(arguments, void (*)()));
    // Large sizes and offsets, such as CURLOPT_INFILESIZE_LARGE at 30115. They have a branch of
    // their own because long is only 32 bits wide on some platforms, where reading one would cut
    // the value.
    if (option < CURLOPTTYPE_BLOB)
        return call(handle, option, va_arg(arguments, curl_off_t));
    // What remains from 40000 up are blobs, passed as a pointer to a curl_blob structure.
    return call(handle, option, va_arg(arguments, void*));
}

} // namespace

extern "C" {

void curl_easy_cleanup(CURL* curl)
{
    VANTOR_CURL_FORWARD(curl_easy_cleanup, curl);
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    // Every piece of information is written through a pointer.
    va_list arguments;
    va_start(arguments, info);
    void* destination = va_arg(arguments, void*);
    // Has to come before the forwarding macro, which returns from the function.
    va_end(arguments);
    // The header's type for this function is variadic, so the destination goes out again as a
    // variadic argument.
    VANTOR_CURL_FORWARD(curl_easy_getinfo, curl, info, destination);
}

CURL* curl_easy_init()
{
    VANTOR_CURL_FORWARD(curl_easy_init);
}

CURLcode curl_easy_perform(CURL* curl)
{
    VANTOR_CURL_FORWARD(curl_easy_perform, curl);
}

// Takes exactly one argument after the option and leaves the choice of its type to forwardOption.
// Reading none or several would not match how libcurl reads them.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    va_list arguments;
    va_start(arguments, option);
    // Held in a variable rather than returned at once, so that va_end runs first.
    CURLcode code
        = forwardOption<CURLcode>(net::loaded().function(net::Function::curl_easy_setopt), curl, option, arguments);
    va_end(arguments);
    return code;
}

const char* curl_easy_strerror(CURLcode code)
{
    VANTOR_CURL_FORWARD(curl_easy_strerror, code);
}

// Strings that libcurl allocates, such as those from curl_url_get, go back through this to the
// loaded library's own allocator; the program's free may not match it.
void curl_free(void* p)
{
    VANTOR_CURL_FORWARD(curl_free, p);
}

CURLcode curl_global_init(long flags)
{
    VANTOR_CURL_FORWARD(curl_global_init, flags);
}

curl_mimepart* curl_mime_addpart(curl_mime* mime)
{
    VANTOR_CURL_FORWARD(curl_mime_addpart, mime);
}

// The size is passed separately, so the data may contain zero bytes.
CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t datasize)
{
    VANTOR_CURL_FORWARD(curl_mime_data, part, data, datasize);
}

CURLcode curl_mime_filedata(curl_mimepart* part, const char* filename)
{
    VANTOR_CURL_FORWARD(curl_mime_filedata, part, filename);
}

CURLcode curl_mime_filename(curl_mimepart* part, const char* filename)
{
    VANTOR_CURL_FORWARD(curl_mime_filename, part, filename);
}

void curl_mime_free(curl_mime* mime)
{
    VANTOR_CURL_FORWARD(curl_mime_free, mime);
}

curl_mime* curl_mime_init(CURL* easy)
{
    VANTOR_CURL_FORWARD(curl_mime_init, easy);
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name)
{
    VANTOR_CURL_FORWARD(curl_mime_name, part, name);
}

CURLcode curl_mime_type(curl_mimepart* part, const char* mimetype)
{
    VANTOR_CURL_FORWARD(curl_mime_type, part, mimetype);
}

CURLMcode curl_multi_add_handle(CURLM* multi_handle, CURL* curl_handle)
{
    VANTOR_CURL_FORWARD(curl_multi_add_handle, multi_handle, curl_handle);
}

CURLMcode curl_multi_cleanup(CURLM* multi_handle)
{
    VANTOR_CURL_FORWARD(curl_multi_cleanup, multi_handle);
}

CURLMsg* curl_multi_info_read(CURLM* multi_handle, int* msgs_in_queue)
{
    VANTOR_CURL_FORWARD(curl_multi_info_read, multi_handle, msgs_in_queue);
}

CURLM* curl_multi_init()
{
    VANTOR_CURL_FORWARD(curl_multi_init);
}

CURLMcode curl_multi_perform(CURLM* multi_handle, int* running_handles)
{
    VANTOR_CURL_FORWARD(curl_multi_perform, multi_handle, running_handles);
}

CURLMcode curl_multi_poll(
    CURLM* multi_handle, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int* ret)
{
    VANTOR_CURL_FORWARD(curl_multi_poll, multi_handle, extra_fds, extra_nfds, timeout_ms, ret);
}

CURLMcode curl_multi_remove_handle(CURLM* multi_handle, CURL* curl_handle)
{
    VANTOR_CURL_FORWARD(curl_multi_remove_handle, multi_handle, curl_handle);
}

// Multi options number their types in the same ranges, so they share the helper:
// CURLMOPT_MAXCONNECTS is 6 and is read as a long, CURLMOPT_SOCKETFUNCTION is 20001 and is read as
// a function pointer.
CURLMcode curl_multi_setopt(CURLM* multi_handle, CURLMoption option, ...)
{
    va_list arguments;
    va_start(arguments, option);
    CURLMcode code = forwardOption<CURLMcode>(
        net::loaded().function(net::Function::curl_multi_setopt), multi_handle, option, arguments);
    va_end(arguments);
    return code;
}

// Meant to be called from a thread other than the one waiting in curl_multi_poll, so the lookup in
// the shared table can happen on several threads at once.
CURLMcode curl_multi_wakeup(CURLM* multi_handle)
{
    VANTOR_CURL_FORWARD(curl_multi_wakeup, multi_handle);
}

// The result is the list to keep using. When it is null the old list is unchanged and still has to
// be freed, so callers should not overwrite their only pointer to it unchecked.
struct curl_slist* curl_slist_append(struct curl_slist* list, const char* data)
{
    VANTOR_CURL_FORWARD(curl_slist_append, list, data);
}

void curl_slist_free_all(struct curl_slist* list)
{
    VANTOR_CURL_FORWARD(curl_slist_free_all, list);
}

CURLU* curl_url()
{
    VANTOR_CURL_FORWARD(curl_url);
}

void curl_url_cleanup(CURLU* handle)
{
    VANTOR_CURL_FORWARD(curl_url_cleanup, handle);
}

// On success the string stored in part belongs to the caller, who releases it with curl_free.
CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags)
{
    VANTOR_CURL_FORWARD(curl_url_get, handle, what, part, flags);
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags)
{
    VANTOR_CURL_FORWARD(curl_url_set, handle, what, part, flags);
}

// Address functions have an error type of their own, so their codes need this function and not
// curl_easy_strerror.
const char* curl_url_strerror(CURLUcode code)
{
    VANTOR_CURL_FORWARD(curl_url_strerror, code);
}

} // extern "C"
