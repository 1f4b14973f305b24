#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace services {

enum class HashType {
    md5,
    sha1,
    sha224,
    sha256,
    sha384,
    sha512,
};

enum class HashOutputType {
    hex,
    base64,
};

// Message digests of byte buffers and their text forms; uploaded images are named by the MD5 of their
// bytes. Any thread.
class LMDigest {
public:
    LMDigest() = delete;

    static std::size_t length(HashType);
    // The raw digest, length(kind) bytes.
    static std::string digest(std::string_view bytes, HashType);
    // Two lower-case hexadecimal digits per byte.
    static std::string hexString(std::string_view bytes);
    // The digest of the text's bytes as hex or standard Base64; nothing for text that is not UTF-8.
    static std::optional<std::string> hashed(std::string_view text, HashType, HashOutputType);
};

} // namespace services
