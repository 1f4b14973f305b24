/*
 * Turns bytes into a message digest and writes digests as text. One table, infoOf, gives both the
 * algorithm and the byte length of a hash type, so the two stay in step. The hashed method joins
 * the parts: it checks the text as UTF-8, takes the raw digest and encodes it.
 */
#include "services/LMDigest.h"

#include "platform/base/Strings.h"
#include "platform/net/Digest.h"

namespace services {

namespace {

    struct HashInfo {
        net::Digest::Algorithm algorithm;
        std::size_t length;
    };

    // What each hash type computes with, and how many bytes it gives.
    HashInfo infoOf(HashType kind)
    {
        switch (kind) {
        case HashType::md5:
            return { net::Digest::Algorithm::Md5, 16 };
        case HashType::sha1:
            return { net::Digest::Algorithm::Sha1, 20 };
        case HashType::sha224:
            return { net::Digest::Algorithm::Sha224, 28 };
        case HashType::sha256:
            return { net::Digest::Algorithm::Sha256, 32 };
        case HashType::sha384:
            return { net::Digest::Algorithm::Sha384, 48 };
        case HashType::sha512:
            return { net::Digest::Algorithm::Sha512, 64 };
        }
        return { net::Digest::Algorithm::Md5, 0 };
    }

    // The top bits of a lead byte give the sequence length: 0xC3 >> 5 is 6, so it starts two
    // bytes. A continuation byte in the lead position matches no case, gives 0 and fails. Empty
    // text passes.
    bool isUtf8(std::string_view text)
    {
        std::size_t i = 0;
        while (i < text.size()) {
            auto c = static_cast<unsigned char>(text[i]);
            std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
            // This check comes before the inner loop reads ahead, so a sequence cut off at the end
            // does not read past the text.
            if (n == 0 || i + n > text.size())
                return false;
            for (std::size_t k = 1; k < n; ++k) {
                if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                    return false;
            }
            i += n;
        }
        return true;
    }

} // namespace

std::size_t LMDigest::length(HashType kind)
{
    return infoOf(kind).length;
}

std::string LMDigest::digest(std::string_view bytes, HashType kind)
{
    return net::Digest::bytes(infoOf(kind).algorithm, bytes);
}

std::string LMDigest::hexString(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The byte must be unsigned, or values from 0x80 up could give a negative index; 0xAF gives
    // digits 10 and 15, "af".
    for (unsigned char byte : bytes) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

std::optional<std::string> LMDigest::hashed(std::string_view text, HashType kind, HashOutputType output)
{
    if (!isUtf8(text))
        return std::nullopt;
    auto raw = digest(text, kind);
    return output == HashOutputType::hex ? hexString(raw) : base::base64Encode(raw);
}

} // namespace services
