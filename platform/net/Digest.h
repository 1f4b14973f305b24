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
};

} // namespace net
