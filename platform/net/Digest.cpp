#include "platform/net/Digest.h"

#include <openssl/evp.h>

#include "platform/base/Assert.h"

namespace net {

namespace {

    const EVP_MD* messageDigest(Digest::Algorithm algorithm)
    {
        switch (algorithm) {
        case Digest::Algorithm::Md5:
            return EVP_md5();
        case Digest::Algorithm::Sha1:
            return EVP_sha1();
        case Digest::Algorithm::Sha224:
            return EVP_sha224();
        case Digest::Algorithm::Sha256:
            return EVP_sha256();
        case Digest::Algorithm::Sha384:
            return EVP_sha384();
        case Digest::Algorithm::Sha512:
            return EVP_sha512();
        }
        return EVP_sha256();
    }

} // namespace

std::string Digest::bytes(Algorithm algorithm, std::string_view input)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The built-in digests cannot fail on in-memory input; a failure means a broken OpenSSL install.
    int ok = EVP_Digest(input.data(), input.size(), digest, &length, messageDigest(algorithm), nullptr);
    VANTOR_ASSERT(ok == 1);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string Digest::hex(Algorithm algorithm, std::string_view input)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes(algorithm, input)) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace net
