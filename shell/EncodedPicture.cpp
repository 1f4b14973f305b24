#include "shell/EncodedPicture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <unistd.h>

#include "platform/gfx/ImageCodecs.h"

namespace shell {

namespace {

    // Read ahead in pieces this large: few calls for a large picture, little read past a small one's end.
    constexpr std::uintmax_t kPieceBytes = 256 * 1024;
    // Enough for every header checkImageHeader finds at the start of a file (a JPEG's comes after its blocks).
    constexpr std::uintmax_t kFirstHeaderBytes = 64;
    // What cameras, phones and editors put around a picture: EXIF with its thumbnail, ICC profiles, and blocks of
    // XMP and depth maps that run to megabytes.
    constexpr std::uintmax_t kMetadataBytes = 32u << 20;
    // Twice what a PNG of 16-bit RGBA holds before compression; more than a JPEG's coefficients ever take.
    constexpr std::uintmax_t kMostBytesPerPixel = 16;

    std::uint32_t bigEndian(std::span<const std::uint8_t> bytes, std::uintmax_t at, int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | bytes[size_t(at) + size_t(i)];
        return value;
    }

    // The bytes kept for the decoder, read through one descriptor; everything read, kept or only looked at,
    // counts against the budget.
    class PictureReader {
    public:
        PictureReader(int fd, std::uintmax_t fileBytes)
            : m_fd(fd)
            , m_fileBytes(fileBytes)
        {
        }

        std::span<const std::uint8_t> kept() const
        {
            return { reinterpret_cast<const std::uint8_t*>(m_kept.data()), m_kept.size() };
        }
        std::uint8_t at(std::uintmax_t offset) const { return std::uint8_t(m_kept[size_t(offset)]); }

        // Once the header has declared the size: room for that many pixels and the metadata around them.
        void allowPixels(std::uint64_t pixels) { m_budget = kMetadataBytes + pixels * kMostBytesPerPixel; }
        // For animations, whose frames no one size bounds: the file limit checkImageHeader applies is the bound.
        void allowWholeFile() { m_budget = m_fileBytes; }

        // Keeps the file's bytes on from those kept, which are the file's first, until `count` are: false when
        // the file ends first. Reads ahead a piece at a time.
        base::Expected<bool> reach(std::uintmax_t count)
        {
            if (count <= m_kept.size())
                return true;
            std::uintmax_t needed = std::min(count, m_fileBytes) - std::min<std::uintmax_t>(m_kept.size(), m_fileBytes);
            std::uintmax_t ahead = std::max(needed, std::min(kPieceBytes, m_budget - std::min(m_budget, m_read)));
            RETURN_IF_ERROR(append(m_kept.size(), needed, ahead));
            return m_kept.size() >= count;
        }
        // Keeps `count` bytes from `offset` after those kept: false when the file ends first.
        base::Expected<bool> keep(std::uintmax_t offset, std::uintmax_t count)
        {
            std::uintmax_t there = std::min(count, m_fileBytes - std::min(offset, m_fileBytes));
            size_t before = m_kept.size();
            RETURN_IF_ERROR(append(offset, there, there));
            return m_kept.size() - before == count;
        }
        // Reads `out.size()` bytes at `offset` without keeping them: false when the file ends first.
        base::Expected<bool> peek(std::uintmax_t offset, std::span<std::uint8_t> out)
        {
            RETURN_IF_ERROR(spend(out.size()));
            ASSIGN_OR_RETURN(size_t got, readAt(offset, out.data(), out.size()));
            return got == out.size();
        }
        void truncate(std::uintmax_t size) { m_kept.resize(std::min(m_kept.size(), size_t(size))); }
        std::string take(std::uintmax_t size) &&
        {
            truncate(size);
            return std::move(m_kept);
        }

    private:
        base::Expected<void> spend(std::uintmax_t bytes)
        {
            if (m_read + bytes > m_budget)
                return base::makeError(base::ErrorCode::TooLarge, "more data than a picture of its size needs");
            m_read += bytes;
            return {};
        }

        // Appends what the file has from `offset`: `needed` bytes must be within the budget, `ahead` may be
        // more, read while at it.
        base::Expected<void> append(std::uintmax_t offset, std::uintmax_t needed, std::uintmax_t ahead)
        {
            RETURN_IF_ERROR(spend(needed));
            std::uintmax_t extra = std::min(ahead - needed, m_budget - m_read);
            extra = std::min(extra, m_fileBytes - std::min(m_fileBytes, offset + needed));
            m_read += extra;
            size_t before = m_kept.size();
            m_kept.resize(before + size_t(needed + extra));
            auto got = readAt(offset, reinterpret_cast<std::uint8_t*>(m_kept.data()) + before, size_t(needed + extra));
            m_kept.resize(before + (got.hasValue() ? got.value() : 0));
            if (!got.hasValue())
                return got.error();
            return {};
        }

        // Fewer bytes than asked only at the end of the file.
        base::Expected<size_t> readAt(std::uintmax_t offset, std::uint8_t* out, size_t count) const
        {
            size_t filled = 0;
            while (filled < count) {
                ssize_t n = ::pread(m_fd, out + filled, count - filled, off_t(offset + filled));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return base::makeError(base::ErrorCode::Io, std::strerror(errno));
                if (n == 0)
                    break;
                filled += size_t(n);
            }
            return filled;
        }

        int m_fd;
        std::uintmax_t m_fileBytes;
        std::uintmax_t m_budget { kMetadataBytes };
        std::uintmax_t m_read { 0 };
        std::string m_kept;
    };

    // Critical chunks (an upper-case first letter) make the picture; of the others the decoder takes the
    // transparency, and the colour chunks stay with the pixels they describe. Text, times and animation frames
    // are left unread.
    bool keepsChunk(std::span<const std::uint8_t> type)
    {
        if (!(type[0] & 0x20))
            return true;
        for (const char* name : { "tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT" }) {
            if (std::memcmp(type.data(), name, 4) == 0)
                return true;
        }
        return false;
    }

    // The signature, then the chunks kept, up to IEND or the first bytes that cannot start a chunk.
    base::Expected<void> keepPng(PictureReader& reader)
    {
        // The header was checked: it declares its width and height at 16.
        reader.allowPixels(std::uint64_t(bigEndian(reader.kept(), 16, 4)) * bigEndian(reader.kept(), 20, 4));
        reader.truncate(8);
        std::uintmax_t at = 8;
        while (true) {
            std::array<std::uint8_t, 8> header {};
            ASSIGN_OR_RETURN(bool whole, reader.peek(at, header));
            std::span<const std::uint8_t> type { header.data() + 4, 4 };
            if (!whole || !std::all_of(type.begin(), type.end(), [](std::uint8_t c) {
                    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
                }))
                return {};
            std::uintmax_t length = bigEndian(header, 0, 4);
            if (keepsChunk(type)) {
                ASSIGN_OR_RETURN(whole, reader.keep(at, 12 + length));
                if (!whole)
                    return {};
            }
            if (std::memcmp(type.data(), "IEND", 4) == 0)
                return {};
            at += 12 + length;
        }
    }

    // Past a scan's entropy-coded data: to the first marker that is not a stuffed zero or a restart.
    base::Expected<std::uintmax_t> afterScanData(PictureReader& reader, std::uintmax_t at)
    {
        while (true) {
            ASSIGN_OR_RETURN(bool more, reader.reach(at + 2));
            auto kept = reader.kept();
            if (!more)
                return kept.size();
            auto* found = static_cast<const std::uint8_t*>(std::memchr(kept.data() + at, 0xFF, kept.size() - 1 - at));
            if (!found) {
                at = kept.size() - 1;
                continue;
            }
            at = std::uintmax_t(found - kept.data());
            std::uint8_t next = kept[size_t(at) + 1];
            if (next != 0x00 && (next < 0xD0 || next > 0xD7))
                return at;
            at += 2;
        }
    }

    // Where the JPEG's end-of-image marker ends, its blocks walked by their lengths and its scans' data to the
    // marker after them.
    base::Expected<std::uintmax_t> jpegEnd(PictureReader& reader, std::uintmax_t fileBytes)
    {
        std::uintmax_t at = 2;
        bool checked = false;
        while (true) {
            ASSIGN_OR_RETURN(bool more, reader.reach(at + 2));
            if (!more)
                return reader.kept().size();
            // Fill bytes before a marker, and stray ones, which the decoder skips: a run of them is passed at
            // once, so a file padded with megabytes of them costs a search, not a step a byte.
            if (reader.at(at) != 0xFF) {
                auto kept = reader.kept();
                auto* found = static_cast<const std::uint8_t*>(std::memchr(kept.data() + at, 0xFF, kept.size() - at));
                at = found ? std::uintmax_t(found - kept.data()) : kept.size();
                continue;
            }
            if (reader.at(at + 1) == 0xFF) {
                ++at;
                continue;
            }
            std::uint8_t marker = reader.at(at + 1);
            at += 2;
            if (marker == 0xD9)
                return at;
            if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
                continue;
            ASSIGN_OR_RETURN(more, reader.reach(at + 2));
            std::uintmax_t length = more ? bigEndian(reader.kept(), at, 2) : 0;
            if (length < 2)
                return reader.kept().size();
            ASSIGN_OR_RETURN(more, reader.reach(at + length));
            if (!more)
                return reader.kept().size();
            bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (!checked && (frameHeader || marker == 0xDA)) {
                // Before any of the picture's data is read; image data with no frame header before it fails here.
                RETURN_IF_ERROR(gfx::checkImageHeader(reader.kept(), fileBytes));
                reader.allowPixels(
                    std::uint64_t(bigEndian(reader.kept(), at + 3, 2)) * bigEndian(reader.kept(), at + 5, 2));
                checked = true;
            }
            at += length;
            if (marker == 0xDA) {
                ASSIGN_OR_RETURN(at, afterScanData(reader, at));
            }
        }
    }

    // Past a run of GIF sub-blocks and the empty one that ends it: false when the file ends first.
    base::Expected<bool> skipSubBlocks(PictureReader& reader, std::uintmax_t& at)
    {
        while (true) {
            ASSIGN_OR_RETURN(bool more, reader.reach(at + 1));
            if (!more)
                return false;
            std::uint8_t size = reader.at(at);
            at += 1 + size;
            if (size == 0)
                return true;
        }
    }

    // Where the GIF's trailer ends, or where its blocks stop.
    base::Expected<std::uintmax_t> gifEnd(PictureReader& reader)
    {
        auto colourTable
            = [](std::uint8_t flags) -> std::uintmax_t { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0; };
        reader.allowWholeFile();
        ASSIGN_OR_RETURN(bool more, reader.reach(13));
        if (!more)
            return reader.kept().size();
        std::uintmax_t at = 13 + colourTable(reader.at(10));
        while (true) {
            ASSIGN_OR_RETURN(more, reader.reach(at + 1));
            if (!more)
                return reader.kept().size();
            switch (reader.at(at)) {
            case 0x3B:
                return at + 1;
            case 0x21:
                // The label, then its data.
                at += 2;
                break;
            case 0x2C: {
                ASSIGN_OR_RETURN(more, reader.reach(at + 10));
                if (!more)
                    return reader.kept().size();
                // The descriptor, its colour table and the LZW code size, then the data.
                at += 11 + colourTable(reader.at(at + 9));
                break;
            }
            default:
                return at;
            }
            ASSIGN_OR_RETURN(more, skipSubBlocks(reader, at));
            if (!more)
                return reader.kept().size();
        }
    }

} // namespace

base::Expected<std::string> readEncodedPicture(int fd, std::uintmax_t fileBytes)
{
    PictureReader reader(fd, fileBytes);
    RETURN_IF_ERROR(reader.reach(kFirstHeaderBytes));
    auto format = gfx::sniffImageFormat(reader.kept());
    // A JPEG's frame header comes after its other blocks: the walk checks it when it gets there.
    if (format != gfx::ImageFormat::Jpeg)
        RETURN_IF_ERROR(gfx::checkImageHeader(reader.kept(), fileBytes));
    std::uintmax_t end = 0;
    switch (format) {
    case gfx::ImageFormat::Png:
        RETURN_IF_ERROR(keepPng(reader));
        end = reader.kept().size();
        break;
    case gfx::ImageFormat::Jpeg: {
        ASSIGN_OR_RETURN(end, jpegEnd(reader, fileBytes));
        break;
    }
    case gfx::ImageFormat::Gif: {
        ASSIGN_OR_RETURN(end, gifEnd(reader));
        break;
    }
    case gfx::ImageFormat::Webp: {
        // The RIFF header gives the size of what follows it, padded to an even count.
        auto bytes = reader.kept();
        std::uintmax_t riff = std::uintmax_t(bytes[4]) | std::uintmax_t(bytes[5]) << 8 | std::uintmax_t(bytes[6]) << 16
            | std::uintmax_t(bytes[7]) << 24;
        end = 8 + riff + (riff & 1);
        reader.allowWholeFile();
        RETURN_IF_ERROR(reader.reach(end));
        break;
    }
    case gfx::ImageFormat::Unknown:
        break;
    }
    return std::move(reader).take(end);
}

} // namespace shell
