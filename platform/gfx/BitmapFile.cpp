// The bitmap file, all little-endian: 8 bytes of signature, then version, width, height and flags (4 bytes
// each), the source's byte count and modification time in nanoseconds (8 bytes each), the checksum of the 40
// bytes before it and of the pixels (8 bytes), then the pixels: Cairo ARGB32 rows with no padding.

#include "platform/gfx/BitmapFile.h"

#include <array>
#include <bit>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include <cairo.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace gfx {

static_assert(std::endian::native == std::endian::little, "bitmap files are written in the machine's byte order");

namespace {

    // Starts with a byte no text has and holds a line end of each kind, so a file mangled as text fails at once.
    constexpr std::array<std::uint8_t, 8> kSignature { 0x89, 'V', 'B', 'M', '\r', '\n', 0x1A, '\n' };
    // readHeader refuses any other number, so raising it with a change of layout makes older files
    // fail rather than be misread.
    constexpr std::uint32_t kVersion = 1;
    constexpr std::uint32_t kHasAlpha = 1;
    // 8 bytes of signature, four 4-byte fields and two 8-byte ones: 8 + 16 + 16 = 40.
    constexpr size_t kChecksumOffset = 40;

    // The decoded header, not its image in the file: fields are stored and loaded one by one at
    // fixed offsets, so padding in the struct does not matter.
    struct Header {
        std::uint32_t version;
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t flags;
        FileStamp source;
        std::uint64_t checksum;
    };

    template<typename T> T load(const std::uint8_t* bytes)
    {
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    // T comes from the argument, so the type of a Header field decides how many bytes are written;
    // widening one would run into the next offset.
    template<typename T> void store(std::uint8_t* bytes, T value)
    {
        std::memcpy(bytes, &value, sizeof value);
    }

    // Position-weighted sums (Fletcher's, in four lanes so that the loop vectorises): a changed, dropped or moved
    // word changes them. It guards against damage, not against a forger; a reader spends about a tenth of a
    // millisecond on a cell where inflating a PNG took one and a half.
    class Checksum {
    public:
        // Words go to the four lanes in turn, and those left over go to lane 0: the 40 header
        // bytes are 10 words, two rounds and two left. Each call starts again at lane 0, so writer
        // and reader must split the data into the same calls. Bytes after the last full word are
        // not summed; the calls here pass multiples of 4.
        void add(std::span<const std::uint8_t> bytes)
        {
            // In locals: the bytes could alias members, which would keep the loop from being vectorised.
            auto sums = m_sums;
            auto weighted = m_weighted;
            size_t words = bytes.size() / 4;
            size_t i = 0;
            for (; i + 4 <= words; i += 4) {
                for (size_t lane = 0; lane < 4; ++lane) {
                    sums[lane] += load<std::uint32_t>(bytes.data() + (i + lane) * 4);
                    // Adding the running sum counts earlier words more often: 5 then 7 gives 5 +
                    // 12 = 17, while 7 then 5 gives 7 + 12 = 19, though both sum to 12.
                    weighted[lane] += sums[lane];
                }
            }
            for (; i < words; ++i) {
                sums[0] += load<std::uint32_t>(bytes.data() + i * 4);
                weighted[0] += sums[0];
            }
            m_sums = sums;
            m_weighted = weighted;
        }
        std::uint64_t value() const
        {
            std::uint64_t value = 0;
            // Each lane's result feeds the next, so the order of the lanes counts as well; the
            // rotation puts the low bits of the two sums in different halves.
            for (size_t lane = 0; lane < 4; ++lane)
                value = (value ^ m_sums[lane] ^ std::rotl(m_weighted[lane], 32)) * 0x9E3779B97F4A7C15ULL;
            return value;
        }

    private:
        std::array<std::uint64_t, 4> m_sums {};
        std::array<std::uint64_t, 4> m_weighted {};
    };

    // Leaves the checksum's own bytes alone: it can be computed only once the 40 bytes before it
    // are in place.
    void writeHeader(std::uint8_t* out, const Header& header)
    {
        std::memcpy(out, kSignature.data(), kSignature.size());
        store(out + 8, header.version);
        store(out + 12, header.width);
        store(out + 16, header.height);
        store(out + 20, header.flags);
        store(out + 24, header.source.bytes);
        store(out + 32, header.source.modifiedNanoseconds);
    }

    // The fixed-extent span makes each offset valid. Only what the header shows by itself is
    // judged here; the stamp, the size limit and the checksum are left to the caller.
    base::Expected<Header> readHeader(std::span<const std::uint8_t, kBitmapFileHeaderBytes> bytes)
    {
        if (std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0)
            return base::makeError(base::ErrorCode::Decode, "no bitmap file");
        Header header {};
        header.version = load<std::uint32_t>(bytes.data() + 8);
        header.width = load<std::uint32_t>(bytes.data() + 12);
        header.height = load<std::uint32_t>(bytes.data() + 16);
        header.flags = load<std::uint32_t>(bytes.data() + 20);
        header.source.bytes = load<std::uint64_t>(bytes.data() + 24);
        header.source.modifiedNanoseconds = load<std::int64_t>(bytes.data() + 32);
        header.checksum = load<std::uint64_t>(bytes.data() + kChecksumOffset);
        if (header.version != kVersion || (header.flags & ~kHasAlpha) != 0 || header.width == 0 || header.height == 0)
            return base::makeError(base::ErrorCode::Decode, "a damaged bitmap file header");
        return header;
    }

    // Closes the descriptor on whichever return path is taken, so it is built only once the open
    // has succeeded.
    struct ClosingFile {
        int fd;
        ~ClosingFile() { ::close(fd); }
    };

} // namespace

base::Expected<FileStamp> fileStampOf(const std::filesystem::path& file)
{
    struct stat status { };
    // lstat looks at a link itself, so a symbolic link is refused below as not regular.
    if (::lstat(file.c_str(), &status) != 0)
        return base::makeError(base::ErrorCode::NotFound, "no such file", file.string());
    if (!S_ISREG(status.st_mode))
        return base::makeError(base::ErrorCode::Unsupported, "not a regular file", file.string());
    return FileStamp { std::uint64_t(status.st_size),
        std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec };
}

std::vector<std::uint8_t> encodeBitmapFile(const Ref<Image>& shown, FileStamp source)
{
    auto upright = scaledToFit(shown, 0);
    const Image& image = *upright;
    // Kept for the rest of the function, since `surface` is a bare pointer taken from it.
    auto held = image.heldSurface();
    cairo_surface_t* surface = held.get();
    int width = image.pixelWidth();
    int height = image.pixelHeight();
    size_t rowBytes = size_t(width) * 4;
    std::vector<std::uint8_t> out(kBitmapFileHeaderBytes + rowBytes * size_t(height));
    writeHeader(out.data(),
        { kVersion, std::uint32_t(width), std::uint32_t(height), image.hasAlpha() ? kHasAlpha : 0, source, 0 });
    const std::uint8_t* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + kBitmapFileHeaderBytes + rowBytes * size_t(y), pixels + size_t(y) * stride, rowBytes);
    // Comes last, over the finished header and pixels but not the checksum's own 8 bytes, in the
    // same two parts the reader uses.
    Checksum checksum;
    checksum.add({ out.data(), kChecksumOffset });
    checksum.add({ out.data() + kBitmapFileHeaderBytes, out.size() - kBitmapFileHeaderBytes });
    store(out.data() + kChecksumOffset, checksum.value());
    return out;
}

base::Expected<Ref<Image>> readBitmapFile(const std::filesystem::path& path, FileStamp source, int maximumSide)
{
    return readBitmapFileAt(AT_FDCWD, path, source, maximumSide);
}

// Checks run from cheap to costly: file type, header, stamp, side and exact length must pass
// before memory for the pixels is allocated, and the checksum before an image is returned. As with
// openat, an absolute path makes `folder` irrelevant.
base::Expected<Ref<Image>> readBitmapFileAt(
    int folder, const std::filesystem::path& path, FileStamp source, int maximumSide)
{
    // Not following a link, not waiting on a pipe.
    int fd = ::openat(folder, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return base::makeError(
            errno == ENOENT ? base::ErrorCode::NotFound : base::ErrorCode::Unsupported, "cannot open", path.string());
    }
    ClosingFile closing { fd };
    struct stat status { };
    // Asked of the open descriptor, so the answer concerns the very file that is read, even when
    // the path is replaced meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return base::makeError(base::ErrorCode::Unsupported, "not a regular file", path.string());
    std::array<std::uint8_t, kBitmapFileHeaderBytes> head {};
    if (::pread(fd, head.data(), head.size(), 0) != ssize_t(head.size()))
        return base::makeError(base::ErrorCode::Decode, "a bitmap file ends early", path.string());
    auto header = readHeader(head);
    if (!header.hasValue())
        return base::makeError(header.error().code, header.error().message, path.string());
    if (header.value().source != source)
        return base::makeError(base::ErrorCode::InvalidArgument, "drawn from another version", path.string());
    // Compared while unsigned: 0xFFFFFFFF would turn into -1 as an int and slip under the limit.
    if (header.value().width > std::uint32_t(maximumSide) || header.value().height > std::uint32_t(maximumSide))
        return base::makeError(base::ErrorCode::TooLarge, "larger than asked for", path.string());
    int width = int(header.value().width);
    int height = int(header.value().height);
    size_t pixelBytes = size_t(width) * 4 * size_t(height);
    // A picture of 256 by 100 has 256 * 4 * 100 = 102400 pixel bytes, plus the 48 of the header; a
    // longer file is refused like a shorter one.
    if (std::uint64_t(status.st_size) != kBitmapFileHeaderBytes + pixelBytes)
        return base::makeError(base::ErrorCode::Decode, "a bitmap file of the wrong length", path.string());

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // The pixels arrive in one unpadded read, so a stride wider than width * 4 would put the rows
    // in the wrong places.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_stride(surface) != width * 4) {
        cairo_surface_destroy(surface);
        return base::makeError(base::ErrorCode::TooLarge, "cannot allocate the image", path.string());
    }
    // Straight into the image's pixels: they are drawn as they are.
    std::uint8_t* pixels = cairo_image_surface_get_data(surface);
    Checksum checksum;
    checksum.add({ head.data(), kChecksumOffset });
    bool whole = ::pread(fd, pixels, pixelBytes, off_t(kBitmapFileHeaderBytes)) == ssize_t(pixelBytes);
    if (whole)
        checksum.add({ pixels, pixelBytes });
    // No image owns the surface yet, so a failure here has to release it by hand.
    if (!whole || checksum.value() != header.value().checksum) {
        cairo_surface_destroy(surface);
        return base::makeError(base::ErrorCode::Decode, "a damaged bitmap file", path.string());
    }
    cairo_surface_mark_dirty(surface);
    return Image::adoptSurface(surface, 1, ImageOrientation::Up, (header.value().flags & kHasAlpha) != 0);
}

} // namespace gfx
