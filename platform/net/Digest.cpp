/*
 * Computes digests with OpenSSL's EVP functions, which are looked up in libcrypto at run time
 * instead of being linked. One macro list names the functions needed, and function() sets up their
 * loader on first use and returns one by its enum value. Digest::bytes() hashes text in one call
 * and hex() spells that result out, while Stream keeps an EVP context from its constructor through
 * the update() calls to finishHex(), which must come last.
 */
#include "platform/net/Digest.h"

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include "platform/base/Assert.h"
#include "platform/base/SharedLibraries.h"

namespace net {

namespace {

// Each name becomes one string and one enum value, in this order, so the enum value indexes the
// name: EVP_Digest is 0, EVP_md5 is 6. A function added here lands in both.
#define VANTOR_CRYPTO_FUNCTIONS(X)                                                                                     \
    X(EVP_Digest)                                                                                                      \
    X(EVP_MD_CTX_new)                                                                                                  \
    X(EVP_MD_CTX_free)                                                                                                 \
    X(EVP_DigestInit_ex)                                                                                               \
    X(EVP_DigestUpdate)                                                                                                \
    X(EVP_DigestFinal_ex)                                                                                              \
    X(EVP_md5)                                                                                                         \
    X(EVP_sha1)                                                                                                        \
    X(EVP_sha224)                                                                                                      \
    X(EVP_sha256)                                                                                                      \
    X(EVP_sha384)                                                                                                      \
    X(EVP_sha512)

#define VANTOR_CRYPTO_STRING(name) #name,
    constexpr const char* kFunctionNames[] = { VANTOR_CRYPTO_FUNCTIONS(VANTOR_CRYPTO_STRING) };
#undef VANTOR_CRYPTO_STRING

    enum class Function : size_t {
#define VANTOR_CRYPTO_ENUM(name) name,
        VANTOR_CRYPTO_FUNCTIONS(VANTOR_CRYPTO_ENUM)
#undef VANTOR_CRYPTO_ENUM
    };

#define VANTOR_STRING_OF(value) #value
// Takes a second macro step so that the argument is expanded before it is turned into text: a
// major version of 3 gives "libcrypto.so.3", where a direct # would give the macro's name.
#define VANTOR_SONAME(major) "libcrypto.so." VANTOR_STRING_OF(major)
    // Every 3.x release keeps the major version as the library's name; the headers say which one this is built for.
    constexpr const char* kLibraries[] = { VANTOR_SONAME(OPENSSL_VERSION_MAJOR) };
#undef VANTOR_SONAME
#undef VANTOR_STRING_OF

    void* function(Function which)
    {
        // Never destroyed: digests made while the process ends may still call through it.
        static const auto* functions = new base::LoadedFunctions(kLibraries, kFunctionNames, "the digest library");
        return functions->function(static_cast<size_t>(which));
    }

// The loaded function, typed as the header declares it.
#define VANTOR_CRYPTO_CALL(name) reinterpret_cast<decltype(&::name)>(function(Function::name))

    // The returned objects belong to OpenSSL and are not freed by the caller.
    const EVP_MD* messageDigest(Digest::Algorithm algorithm)
    {
        switch (algorithm) {
        case Digest::Algorithm::Md5:
            return VANTOR_CRYPTO_CALL(EVP_md5)();
        case Digest::Algorithm::Sha1:
            return VANTOR_CRYPTO_CALL(EVP_sha1)();
        case Digest::Algorithm::Sha224:
            return VANTOR_CRYPTO_CALL(EVP_sha224)();
        case Digest::Algorithm::Sha256:
            return VANTOR_CRYPTO_CALL(EVP_sha256)();
        case Digest::Algorithm::Sha384:
            return VANTOR_CRYPTO_CALL(EVP_sha384)();
        case Digest::Algorithm::Sha512:
            return VANTOR_CRYPTO_CALL(EVP_sha512)();
        }
        // Reached only by a value outside the enum, which then counts as Sha256.
        return VANTOR_CRYPTO_CALL(EVP_sha256)();
    }

} // namespace

std::string Digest::bytes(Algorithm algorithm, std::string_view input)
{
    // EVP_MAX_MD_SIZE fits the longest digest; length receives the real size, such as 16 for MD5
    // or 32 for SHA-256.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The built-in digests cannot fail on in-memory input; a failure means a broken OpenSSL install (as does a
    // library that would not load, which stops the program with its reason).
    int ok = VANTOR_CRYPTO_CALL(EVP_Digest)(
        input.data(), input.size(), digest, &length, messageDigest(algorithm), nullptr);
    VANTOR_ASSERT(ok == 1);
    // The length is passed because a digest may contain zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(digest), length);
}

namespace {

    std::string hexOf(const std::string& bytes)
    {
        static constexpr char digits[] = "0123456789abcdef";
        std::string text;
        // Unsigned matters: as a negative char, 0xaf would index before the table. Here 0xaf >> 4
        // is 10 for 'a' and 0xaf & 15 is 15 for 'f'.
        for (unsigned char byte : bytes) {
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
        return text;
    }

} // namespace

Digest::Stream::Stream(Algorithm algorithm)
    : m_context(VANTOR_CRYPTO_CALL(EVP_MD_CTX_new)())
{
    // As for one-shot digests, only a broken OpenSSL install fails here.
    VANTOR_ASSERT(m_context);
    int ok
        = VANTOR_CRYPTO_CALL(EVP_DigestInit_ex)(static_cast<EVP_MD_CTX*>(m_context), messageDigest(algorithm), nullptr);
    VANTOR_ASSERT(ok == 1);
}

Digest::Stream::~Stream()
{
    // Frees the context whether or not finishHex() was called.
    VANTOR_CRYPTO_CALL(EVP_MD_CTX_free)(static_cast<EVP_MD_CTX*>(m_context));
}

void Digest::Stream::update(std::string_view input)
{
    int ok = VANTOR_CRYPTO_CALL(EVP_DigestUpdate)(static_cast<EVP_MD_CTX*>(m_context), input.data(), input.size());
    VANTOR_ASSERT(ok == 1);
}

std::string Digest::Stream::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // This closes the context; it would need a new EVP_DigestInit_ex before more input, and none
    // is made here.
    int ok = VANTOR_CRYPTO_CALL(EVP_DigestFinal_ex)(static_cast<EVP_MD_CTX*>(m_context), digest, &length);
    VANTOR_ASSERT(ok == 1);
    return hexOf(std::string(reinterpret_cast<const char*>(digest), length));
}

#undef VANTOR_CRYPTO_CALL

std::string Digest::hex(Algorithm algorithm, std::string_view input)
{
    return hexOf(bytes(algorithm, input));
}

} // namespace net
