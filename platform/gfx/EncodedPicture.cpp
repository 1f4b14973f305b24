#include "platform/gfx/EncodedPicture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <unistd.h>
#include <vector>

#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/detail/EncodedPictureNeeds.h"

namespace gfx {

namespace {

    // A walk reads the file a piece this large at a time: a few calls for a file of many small blocks, little
    // read past a small picture's end.
    constexpr std::uintmax_t kPieceBytes = 1u << 20;
    // A look at a few bytes reads this far ahead: past many small blocks, not far into a large one it jumps.
    constexpr std::uintmax_t kLookAheadBytes = 64u << 10;
    // A walk of many blocks takes a new piece when the one it has holds fewer than this many bytes from where it
    // is: enough for any marker or block length.
    constexpr std::uintmax_t kLeastPieceBytes = 16;
    // Enough for every header checkImageHeader finds at the start of a file (a JPEG's comes after its blocks).
    constexpr std::uintmax_t kFirstHeaderBytes = 64;
    // What cameras, phones and editors put around a picture: EXIF with its thumbnail, ICC profiles, and blocks of
    // XMP and depth maps that run to megabytes.
    constexpr std::uintmax_t kMetadataBytes = 32u << 20;
    // Chunks, markers, extensions: an 800 MB PNG cut into the usual 8 KB chunks has a hundred thousand; a file of
    // millions of empty ones is no picture, and each costs its decoder a step.
    constexpr std::uintmax_t kMostBlocks = 1u << 20;

    base::Error tooLarge(std::string message)
    {
        return base::makeError(base::ErrorCode::TooLarge, std::move(message));
    }

    // Walks a file through one descriptor, a piece at a time, and keeps the bytes meant for the decoder. What a
    // walk passes over counts against what the picture may hold: its data against what its declared size can
    // need, everything else against the metadata any picture carries, and each block against a count.
    class PictureReader {
    public:
        PictureReader(int fd, std::uintmax_t fileBytes)
            : m_fd(fd)
            , m_fileBytes(fileBytes)
        {
        }

        std::uintmax_t fileBytes() const { return m_fileBytes; }

        // Up to `count` of the file's bytes from `offset`, fewer only where the file ends; the view holds until the
        // next call. The bytes are read, with some ahead, when they are not all in the piece read last.
        base::Expected<std::span<const std::uint8_t>> look(std::uintmax_t offset, std::uintmax_t count)
        {
            count = std::min(count, available(offset));
            RETURN_IF_ERROR(have(offset, count, std::max(count, kLookAheadBytes)));
            return std::span<const std::uint8_t>(m_window).subspan(size_t(offset - m_windowStart), size_t(count));
        }

        // The file's bytes from `offset` to the end of the piece read last, or of a new piece read from there when
        // that one holds only a few of them: a few bytes or none only where the file ends. For walks that take what
        // comes, a piece at a time.
        base::Expected<std::span<const std::uint8_t>> piece(std::uintmax_t offset)
        {
            RETURN_IF_ERROR(have(offset, std::min(kLeastPieceBytes, available(offset)), kPieceBytes));
            return std::span<const std::uint8_t>(m_window).subspan(size_t(offset - m_windowStart));
        }

        // Adds `count` bytes from `offset` to those kept: false when the file ends first (what it has is kept).
        base::Expected<bool> keep(std::uintmax_t offset, std::uintmax_t count)
        {
            std::uintmax_t there = std::min(count, m_fileBytes - std::min(offset, m_fileBytes));
            size_t before = m_kept.size();
            m_kept.resize(before + size_t(there));
            auto got = readAt(offset, reinterpret_cast<std::uint8_t*>(m_kept.data()) + before, size_t(there));
            m_kept.resize(before + (got.hasValue() ? got.value() : 0));
            if (!got.hasValue())
                return got.error();
            return got.value() == count;
        }

        // The data the next part of the picture (the whole of a still, one frame of an animation) may hold.
        void allowData(detail::PictureNeed need)
        {
            m_need = std::move(need);
            m_data = 0;
        }
        base::Expected<void> spendData(std::uintmax_t bytes)
        {
            m_data += bytes;
            if (m_data > m_need.bytes)
                return tooLarge(
                    "more data than the " + std::to_string(m_need.bytes) + " bytes " + m_need.what + " can need");
            return {};
        }
        base::Expected<void> spendMetadata(std::uintmax_t bytes)
        {
            m_metadata += bytes;
            if (m_metadata > kMetadataBytes)
                return tooLarge(
                    "more than the " + std::to_string(kMetadataBytes) + " bytes of metadata a picture holds");
            return {};
        }
        base::Expected<void> countBlock()
        {
            if (++m_blocks > kMostBlocks)
                return tooLarge("more than the " + std::to_string(kMostBlocks) + " blocks a picture is made of");
            return {};
        }

        std::string take() && { return std::move(m_kept); }

    private:
        std::uintmax_t available(std::uintmax_t offset) const { return m_fileBytes - std::min(offset, m_fileBytes); }

        // Reads `ahead` bytes from `offset` (as many as the file has) unless the piece read last holds `count`.
        base::Expected<void> have(std::uintmax_t offset, std::uintmax_t count, std::uintmax_t ahead)
        {
            if (offset >= m_windowStart && offset + count <= m_windowStart + m_window.size())
                return {};
            m_window.resize(size_t(std::min(ahead, available(offset))));
            ASSIGN_OR_RETURN(size_t got, readAt(offset, m_window.data(), m_window.size()));
            m_window.resize(got);
            m_windowStart = offset;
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
        std::vector<std::uint8_t> m_window;
        std::uintmax_t m_windowStart { 0 };
        // Nothing is data until a header says what the picture needs.
        detail::PictureNeed m_need { 0, "a picture of no declared size" };
        std::uintmax_t m_data { 0 };
        std::uintmax_t m_metadata { 0 };
        std::uintmax_t m_blocks { 0 };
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

    // The signature, then the chunks kept, up to IEND or the first bytes that cannot start a chunk. A chunk is
    // judged by its length before it is read.
    base::Expected<void> keepPng(PictureReader& reader, std::span<const std::uint8_t> head)
    {
        // The header was checked: it lies within the first bytes.
        reader.allowData(detail::pngNeed(head));
        RETURN_IF_ERROR(reader.keep(0, 8));
        std::uintmax_t at = 8;
        while (true) {
            ASSIGN_OR_RETURN(auto header, reader.look(at, 8));
            if (header.size() < 8)
                return {};
            auto type = header.subspan(4, 4);
            if (!std::all_of(
                    type.begin(), type.end(), [](std::uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }))
                return {};
            std::uintmax_t length = detail::bigEndian(header, 0, 4);
            bool data = std::memcmp(type.data(), "IDAT", 4) == 0;
            bool end = std::memcmp(type.data(), "IEND", 4) == 0;
            RETURN_IF_ERROR(reader.countBlock());
            if (data) {
                RETURN_IF_ERROR(reader.spendData(length));
                RETURN_IF_ERROR(reader.spendMetadata(12));
            } else {
                // A chunk left unread costs its header alone.
                RETURN_IF_ERROR(reader.spendMetadata(keepsChunk(type) ? 12 + length : 12));
            }
            if (data || keepsChunk(type)) {
                ASSIGN_OR_RETURN(bool whole, reader.keep(at, 12 + length));
                if (!whole)
                    return {};
            }
            if (end)
                return {};
            at += 12 + length;
        }
    }

    // Past a scan's entropy-coded data: to the first marker that is not a stuffed zero or a restart, or to the
    // end of the file.
    base::Expected<std::uintmax_t> afterScanData(PictureReader& reader, std::uintmax_t at)
    {
        while (true) {
            ASSIGN_OR_RETURN(auto piece, reader.piece(at));
            if (piece.size() < 2) {
                RETURN_IF_ERROR(reader.spendData(piece.size()));
                return at + piece.size();
            }
            // A marker's second byte must be in the piece too.
            auto* found = static_cast<const std::uint8_t*>(std::memchr(piece.data(), 0xFF, piece.size() - 1));
            std::uintmax_t passed = found ? std::uintmax_t(found - piece.data()) : piece.size() - 1;
            if (found && found[1] != 0x00 && (found[1] < 0xD0 || found[1] > 0xD7)) {
                RETURN_IF_ERROR(reader.spendData(passed));
                return at + passed;
            }
            if (found)
                passed += 2;
            RETURN_IF_ERROR(reader.spendData(passed));
            at += passed;
        }
    }

    bool isFrameHeader(std::uint8_t marker)
    {
        return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    }

    // Where the JPEG's end-of-image marker ends, its blocks walked by their lengths and its scans' data to the
    // marker after them. A file that ends first is refused: its decoder takes no picture cut short, and so nothing
    // the walk passed over is read again only to be refused.
    base::Expected<std::uintmax_t> jpegEnd(PictureReader& reader)
    {
        auto cutShort = [] {
            return base::makeError(base::ErrorCode::Decode, "JPEG: the file ends before the picture's end marker");
        };
        std::uintmax_t at = 2;
        bool checked = false;
        while (true) {
            ASSIGN_OR_RETURN(auto piece, reader.piece(at));
            if (piece.size() < 2)
                return cutShort();
            // Fill bytes before a marker, and stray ones, which the decoder skips: a run of them is passed at
            // once, so a file padded with megabytes of them costs a search, not a step a byte.
            if (piece[0] != 0xFF || piece[1] == 0xFF) {
                auto* found = static_cast<const std::uint8_t*>(std::memchr(piece.data() + 1, 0xFF, piece.size() - 1));
                std::uintmax_t passed = found ? std::uintmax_t(found - piece.data()) : piece.size();
                RETURN_IF_ERROR(reader.spendMetadata(passed));
                at += passed;
                continue;
            }
            std::uint8_t marker = piece[1];
            at += 2;
            RETURN_IF_ERROR(reader.countBlock());
            if (marker == 0xD9)
                return at;
            if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
                continue;
            ASSIGN_OR_RETURN(auto segment, reader.look(at, 2));
            if (segment.size() < 2)
                return cutShort();
            std::uintmax_t length = detail::bigEndian(segment, 0, 2);
            if (length < 2)
                return base::makeError(base::ErrorCode::Decode, "JPEG: damaged block");
            RETURN_IF_ERROR(reader.spendMetadata(length));
            if (!checked && (isFrameHeader(marker) || marker == 0xDA)) {
                ASSIGN_OR_RETURN(segment, reader.look(at, length));
                if (segment.size() < length)
                    return cutShort();
                // Before any of the picture's data is read, the header alone as checkImageHeader takes it; image
                // data with no frame header before it fails here.
                std::vector<std::uint8_t> header { 0xFF, 0xD8, 0xFF, marker };
                header.insert(header.end(), segment.begin(), segment.end());
                RETURN_IF_ERROR(checkImageHeader(header, reader.fileBytes()));
                reader.allowData(detail::jpegNeed(segment));
                checked = true;
            }
            at += length;
            if (marker == 0xDA) {
                ASSIGN_OR_RETURN(at, afterScanData(reader, at));
            }
        }
    }

    // Past a run of GIF sub-blocks and the empty one that ends it, each counted as data or metadata: false when the
    // file ends first. Walked a piece at a time.
    base::Expected<bool> skipSubBlocks(PictureReader& reader, std::uintmax_t& at, bool data)
    {
        while (true) {
            ASSIGN_OR_RETURN(auto piece, reader.piece(at));
            if (piece.empty())
                return false;
            size_t passed = 0;
            bool ended = false;
            while (passed < piece.size()) {
                std::uint8_t size = piece[passed];
                passed += 1 + size;
                if (size == 0) {
                    ended = true;
                    break;
                }
            }
            RETURN_IF_ERROR(data ? reader.spendData(passed) : reader.spendMetadata(passed));
            at += passed;
            if (ended)
                return true;
        }
    }

    // Where the GIF's trailer ends, or where its blocks stop.
    base::Expected<std::uintmax_t> gifEnd(PictureReader& reader, std::span<const std::uint8_t> head)
    {
        auto colourTable
            = [](std::uint8_t flags) -> std::uintmax_t { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0; };
        if (head.size() < 13)
            return head.size();
        std::uintmax_t at = 13 + colourTable(head[10]);
        RETURN_IF_ERROR(reader.spendMetadata(at));
        while (true) {
            ASSIGN_OR_RETURN(auto record, reader.look(at, 10));
            if (record.empty())
                return at;
            bool data = false;
            switch (record[0]) {
            case 0x3B:
                return at + 1;
            case 0x21:
                // The label, then its data.
                RETURN_IF_ERROR(reader.spendMetadata(2));
                at += 2;
                break;
            case 0x2C: {
                if (record.size() < 10)
                    return reader.fileBytes();
                // The descriptor, its colour table and the LZW code size, then the data.
                reader.allowData(
                    detail::gifFrameNeed(detail::littleEndian(record, 5, 2), detail::littleEndian(record, 7, 2)));
                std::uintmax_t descriptor = 11 + colourTable(record[9]);
                RETURN_IF_ERROR(reader.spendMetadata(descriptor));
                at += descriptor;
                data = true;
                break;
            }
            default:
                return at;
            }
            RETURN_IF_ERROR(reader.countBlock());
            ASSIGN_OR_RETURN(bool more, skipSubBlocks(reader, at, data));
            if (!more)
                return reader.fileBytes();
        }
    }

    // Where the WebP's RIFF container ends, its chunks walked by their lengths without reading them: the picture's
    // data (a frame of an animation) counted against what its size can need, the rest as metadata. A still whose
    // container is larger than its canvas can need with any metadata is refused before anything more is read.
    base::Expected<std::uintmax_t> webpEnd(PictureReader& reader, std::span<const std::uint8_t> head)
    {
        // The RIFF header gives the size of what follows it, padded to an even count.
        std::uintmax_t riff = detail::littleEndian(head, 4, 4);
        std::uintmax_t end = 8 + riff + (riff & 1);
        auto canvas = detail::webpCanvas(head);
        if (!canvas.animated) {
            reader.allowData(canvas.need);
            if (end > 12 + kMetadataBytes + canvas.need.bytes)
                return tooLarge(std::to_string(end) + " bytes, more than " + canvas.need.what + " can need");
        }
        std::uintmax_t at = 12;
        while (at < end) {
            ASSIGN_OR_RETURN(auto chunk, reader.look(at, 24));
            if (chunk.size() < 8)
                break;
            RETURN_IF_ERROR(reader.countBlock());
            std::uintmax_t size = detail::littleEndian(chunk, 4, 4);
            std::uintmax_t padded = size + (size & 1);
            auto is = [&](const char* name) { return std::memcmp(chunk.data(), name, 4) == 0; };
            if (canvas.animated && is("ANMF") && chunk.size() >= 20) {
                // The frame's place, then its size less one in 24 bits each, then its chunks.
                reader.allowData(detail::webpFrameNeed(
                    detail::littleEndian(chunk, 14, 3) + 1, detail::littleEndian(chunk, 17, 3) + 1));
                RETURN_IF_ERROR(reader.spendData(padded));
            } else if (!canvas.animated && (is("VP8 ") || is("VP8L") || is("ALPH"))) {
                RETURN_IF_ERROR(reader.spendData(padded));
            } else {
                RETURN_IF_ERROR(reader.spendMetadata(8 + padded));
            }
            at += 8 + padded;
        }
        return end;
    }

} // namespace

base::Expected<std::string> readEncodedPicture(int fd, std::uintmax_t fileBytes)
{
    PictureReader reader(fd, fileBytes);
    ASSIGN_OR_RETURN(auto first, reader.look(0, kFirstHeaderBytes));
    std::vector<std::uint8_t> head(first.begin(), first.end());
    auto format = sniffImageFormat(head);
    // A JPEG's frame header comes after its other blocks: the walk checks it when it gets there.
    if (format != ImageFormat::Jpeg)
        RETURN_IF_ERROR(checkImageHeader(head, fileBytes));
    std::uintmax_t end = 0;
    switch (format) {
    case ImageFormat::Png:
        RETURN_IF_ERROR(keepPng(reader, head));
        return std::move(reader).take();
    case ImageFormat::Jpeg: {
        ASSIGN_OR_RETURN(end, jpegEnd(reader));
        break;
    }
    case ImageFormat::Gif: {
        ASSIGN_OR_RETURN(end, gifEnd(reader, head));
        break;
    }
    case ImageFormat::Webp: {
        ASSIGN_OR_RETURN(end, webpEnd(reader, head));
        break;
    }
    case ImageFormat::Unknown:
        break;
    }
    // The walk read the file in pieces without keeping them; what the decoder gets is read once, whole.
    RETURN_IF_ERROR(reader.keep(0, end));
    return std::move(reader).take();
}

} // namespace gfx
