#pragma once

#include <string>
#include <string_view>

namespace net {

// Message digests as lower-case hex text, standing in for the platform's crypto digests (asset names are the
// MD5 of their bytes; cache keys hash URLs).
class Digest {
public:
    enum class Algorithm {
        Md5,
        Sha1,
        Sha224,
        Sha256,
        Sha384,
        Sha512,
    };

    static std::string hex(Algorithm, std::string_view bytes);
    // The digest itself, as raw bytes.
    static std::string bytes(Algorithm, std::string_view bytes);
    static std::string md5Hex(std::string_view bytes) { return hex(Algorithm::Md5, bytes); }
    static std::string sha256Hex(std::string_view bytes) { return hex(Algorithm::Sha256, bytes); }

    // A digest fed in pieces, for bytes hashed as they arrive: the same as hex() of the pieces joined.
    class Stream {
    public:
        explicit Stream(Algorithm);
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        void update(std::string_view bytes);
        // The digest of all the pieces; the stream takes no more after it.
        std::string finishHex();

    private:
        void* m_context;
    };
};

} // namespace net
