/*
 * Compares digests with published values, then checks that feeding a stream in pieces changes
 * nothing. The one-shot functions are tested first because the stream test takes their result as
 * the expected one. A stream is used in one order: built for an algorithm, updated any number of
 * times, then finished once for its hex text.
 */
#include "platform/net/Digest.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using net::Digest;

TEST(DigestTest, KnownVectors)
{
    struct Case {
        const char* name;
        Digest::Algorithm algorithm;
        std::string input;
        const char* hex;
    };
    // The input with a zero byte is built with an explicit length of 3; from the bare literal the
    // string would end after "a".
    const Case cases[] = {
        { "md5 of nothing", Digest::Algorithm::Md5, "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "md5 of abc", Digest::Algorithm::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "md5 keeps zero bytes", Digest::Algorithm::Md5, std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b" },
        { "sha1 of abc", Digest::Algorithm::Sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { "sha224 of abc", Digest::Algorithm::Sha224, "abc",
            "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7" },
        { "sha256 of abc", Digest::Algorithm::Sha256, "abc",
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "sha384 of abc", Digest::Algorithm::Sha384, "abc",
            "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7" },
        { "sha512 of abc", Digest::Algorithm::Sha512, "abc",
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
            "454d4423643ce80e2a9ac94fa54ca49f" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected text is lower case and compared exactly, so upper-case digits would fail
        // too.
        EXPECT_EQ(Digest::hex(c.algorithm, c.input), c.hex);
    }
    EXPECT_EQ(Digest::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

// Fed in pieces of any size, including empty ones and none at all, a stream gives the digest of the pieces joined.
TEST(DigestTest, AStreamGivesTheDigestOfItsPiecesJoined)
{
    // The alphabet repeats every 26 bytes, which does not divide 64, so neighbouring 64-byte
    // blocks differ and swapping them would change the digest.
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += char('a' + i % 26);
    struct Case {
        const char* name;
        // Offsets into the text where one piece ends and the next begins. They must not decrease
        // or pass 1000, since cut - from is unsigned and substr throws beyond the end; a repeated
        // offset gives an empty piece.
        std::vector<size_t> cuts;
    };
    // The second case feeds pieces of 63, 1, 1, 63, 1, 62 and 809 bytes, the third 0, 0, 10, 0,
    // 990 and 0.
    const Case cases[] = {
        { "in one piece", {} },
        { "at every 64-byte block edge and beside it", { 63, 64, 65, 128, 129, 191 } },
        { "with empty pieces", { 0, 0, 10, 10, 1000 } },
    };
    for (auto algorithm : { Digest::Algorithm::Sha256, Digest::Algorithm::Md5 }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Digest::Stream stream(algorithm);
            size_t from = 0;
            for (size_t cut : c.cuts) {
                stream.update(std::string_view(text).substr(from, cut - from));
                from = cut;
            }
            // The rest after the last cut: the whole text when there are no cuts, nothing when the
            // last one is 1000.
            stream.update(std::string_view(text).substr(from));
            EXPECT_EQ(stream.finishHex(), Digest::hex(algorithm, text));
        }
    }
    EXPECT_EQ(Digest::Stream(Digest::Algorithm::Sha256).finishHex(), Digest::sha256Hex(""));
}

} // namespace
