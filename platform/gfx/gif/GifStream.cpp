/*
 * Reads GIF data through giflib in two steps that share no state but the caller's bytes and the
 * frame records. A scan walks the records once, stepping over compressed pixels, and notes where
 * each complete frame starts, its settings and how much data it has. Decoding then opens the same
 * bytes afresh, jumps to one record's offset and yields palette indices clipped to the canvas,
 * without compositing. Damage met while scanning ends the walk and keeps the frames before it,
 * whereas damage met while decoding fails that frame alone.
 */
#include "platform/gfx/gif/GifStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <gif_lib.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/detail/Codecs.h"

namespace gfx {

namespace {

    // Borrows the bytes, which must outlive the giflib handle reading them. position stays at or
    // below size; the subtraction in readFromMemory relies on that.
    struct MemoryInput {
        const uint8_t* data { nullptr };
        size_t size { 0 };
        size_t position { 0 };
    };

    // giflib's read callback. At the end of the data it returns fewer bytes than asked, which
    // giflib reports as a read error; that is how a file cut short shows up in the callers.
    int readFromMemory(GifFileType* gif, GifByteType* out, int length)
    {
        auto* input = static_cast<MemoryInput*>(gif->UserData);
        if (length <= 0)
            return 0;
        // With 10 bytes, position 8 and length 5, this gives 2.
        size_t count = std::min(static_cast<size_t>(length), input->size - input->position);
        std::memcpy(out, input->data + input->position, count);
        input->position += count;
        return static_cast<int>(count);
    }

    struct GifCloser {
        void operator()(GifFileType* gif) const
        {
            int error = 0;
            DGifCloseFile(gif, &error);
        }
    };
    using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

    std::string giflibMessage(int code)
    {
        const char* text = GifErrorString(code);
        // giflib returns null for codes it has no text for.
        return text ? text : "unknown giflib error " + std::to_string(code);
    }

    // Opening also reads the screen descriptor and global colour table, so input.position is then
    // at the first record. The handle keeps a pointer to input, so callers declare input before
    // the handle.
    base::Expected<GifHandle> openStream(MemoryInput& input)
    {
        int error = 0;
        GifHandle gif(DGifOpen(&input, readFromMemory, &error));
        if (!gif)
            return base::makeError(base::ErrorCode::Decode, "GIF header: " + giflibMessage(error));
        return gif;
    }

    // giflib keeps a copy of every image descriptor it meets; a long animation would grow that list for nothing.
    void dropSavedImages(GifFileType* gif)
    {
        GifFreeSavedImages(gif);
        gif->SavedImages = nullptr;
        // giflib stores the next descriptor at SavedImages[ImageCount], so the count has to drop
        // to 0 together with the list.
        gif->ImageCount = 0;
    }

    // An LZW code stands for at most 4096 pixels (the dictionary's size) and takes at least one bit (giflib
    // takes code sizes below the two that GIF allows), so no byte of data gives more than 4096 * 8 pixels.
    constexpr uint64_t kMostLzwPixelsPerByte = 4096 * 8;

    bool withinLimits(int64_t width, int64_t height)
    {
        // The sides are tested first, so the product is only formed from sides within the limit.
        // Nothing here rejects zero or negative sizes; both callers do that beforehand.
        return width <= kMaxImageDimension && height <= kMaxImageDimension && width * height <= kMaxImagePixels;
    }

    // Reads the rest of an extension; false when the file ends inside it.
    bool skipExtensionBlocks(GifFileType* gif, GifByteType* block)
    {
        // giflib hands back a null block at the terminator, so an extension already read to its
        // end passes straight through.
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                return false;
        }
        return true;
    }

    bool isLoopingApplication(const GifByteType* block)
    {
        // block[0] is the sub-block's length; requiring 11 keeps both comparisons inside the
        // block.
        if (!block || block[0] != 11)
            return false;
        return std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0;
    }

} // namespace

bool GifStream::hasGifSignature(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 6
        && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

base::Expected<GifStructure> GifStream::scan(std::span<const uint8_t> bytes)
{
    if (!hasGifSignature(bytes))
        return base::makeError(base::ErrorCode::Decode, "not GIF data");
    MemoryInput input { bytes.data(), bytes.size(), 0 };
    ASSIGN_OR_RETURN(GifHandle gif, openStream(input));

    GifStructure structure;
    structure.canvasSize = { gif->SWidth, gif->SHeight };
    if (structure.canvasSize.isEmpty())
        return base::makeError(base::ErrorCode::Decode, "GIF canvas has no area");
    if (!withinLimits(gif->SWidth, gif->SHeight))
        return base::makeError(
            base::ErrorCode::TooLarge, "GIF canvas " + structure.canvasSize.toString() + " is too large");
    RETURN_IF_ERROR(detail::checkAnimationCanvas("GIF", structure.canvasSize, bytes.size()));

    // A graphic control extension precedes the image it applies to, so its settings wait here
    // until the next descriptor takes them.
    GifFrameRecord pending;
    bool done = false;
    while (!done) {
        // Taken before the record type is read, so the offset points at the type byte, which
        // decodeFrame reads again.
        size_t recordStart = input.position;
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            break;
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
                done = true;
                // This break leaves only the switch; done is what ends the walk.
                break;
            }
            GifFrameRecord record = pending;
            pending = {};
            record.offset = recordStart;
            const GifImageDesc& desc = gif->Image;
            record.rect = { desc.Left, desc.Top, desc.Width, desc.Height };
            record.interlaced = desc.Interlace;
            dropSavedImages(gif.get());

            // Step over the compressed data without decoding it; decodeFrame() does that on demand.
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR) {
                done = true;
                break;
            }
            bool complete = true;
            while (block) {
                // Adds payload only, without the length bytes: sub-blocks of 255 and 40 give 295.
                // decodeFrame weighs this sum against the frame's size.
                record.dataBytes += block[0];
                if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) {
                    complete = false;
                    break;
                }
            }
            if (!complete) {
                done = true;
                break;
            }
            structure.frames.push_back(record);
            break;
        }
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
                done = true;
                break;
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                    pending.hasControlExtension = true;
                    pending.delayCentiseconds = control.DelayTime;
                    // The field has three bits, so 4 to 7 can occur; they are taken as 3.
                    pending.disposal = static_cast<GifDisposal>(std::clamp(control.DisposalMode, 0, 3));
                    if (control.TransparentColor != NO_TRANSPARENT_COLOR)
                        pending.transparentIndex = static_cast<uint8_t>(control.TransparentColor);
                    else
                        pending.transparentIndex.reset();
                }
            } else if (code == APPLICATION_EXT_FUNC_CODE && isLoopingApplication(block)) {
                // The loop count is in the sub-block after the identifier.
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
                    done = true;
                    break;
                }
                // The length test covers the bytes up to block[3]. The count is little-endian:
                // 0x2C, 0x01 reads as 300.
                if (block && block[0] >= 3 && block[1] == 1)
                    structure.loopCount = block[2] | (block[3] << 8);
            }
            // The remaining sub-blocks must be consumed, or the next record type would be read
            // from the middle of this extension.
            if (!skipExtensionBlocks(gif.get(), block))
                done = true;
            break;
        }
        case TERMINATE_RECORD_TYPE:
        default:
            done = true;
            break;
        }
    }

    if (structure.frames.empty())
        return base::makeError(base::ErrorCode::Decode, "GIF has no complete frame");
    return structure;
}

base::Expected<GifIndexedFrame> GifStream::decodeFrame(
    std::span<const uint8_t> bytes, const GifFrameRecord& record, IntSize canvasSize)
{
    if (record.rect.isEmpty() || !withinLimits(record.rect.width, record.rect.height))
        return base::makeError(
            base::ErrorCode::Decode, "GIF frame size " + record.rect.size().toString() + " is not usable");
    if (record.offset >= bytes.size())
        return base::makeError(base::ErrorCode::InvalidArgument, "GIF frame offset outside the data");

    MemoryInput input { bytes.data(), bytes.size(), 0 };
    ASSIGN_OR_RETURN(GifHandle gif, openStream(input));
    // Opening has already loaded the global colour table, so moving the read position is enough to
    // skip the earlier frames.
    input.position = record.offset;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR || type != IMAGE_DESC_RECORD_TYPE
        || DGifGetImageDesc(gif.get()) == GIF_ERROR)
        return base::makeError(base::ErrorCode::Decode, "GIF frame descriptor: " + giflibMessage(gif->Error));

    // A frame's own table takes precedence over the global one.
    const ColorMapObject* colors = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    if (!colors)
        return base::makeError(base::ErrorCode::Decode, "GIF frame has no colour table");

    GifIndexedFrame frame;
    int colorCount = std::clamp(colors->ColorCount, 0, 256);
    // The transparent entry and those past the table's end keep the values GifIndexedFrame starts
    // with.
    for (int i = 0; i < colorCount; ++i) {
        if (record.transparentIndex && *record.transparentIndex == i)
            continue;
        const GifColorType& c = colors->Colors[i];
        frame.palette[i] = 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | uint32_t(c.Blue);
        frame.opaque[i] = true;
    }

    frame.rect = record.rect.intersection({ 0, 0, canvasSize.width, canvasSize.height });
    // A frame wholly off the canvas is valid and comes back with an empty rectangle and no
    // indices.
    if (frame.rect.isEmpty()) {
        frame.rect = {};
        return frame;
    }
    // Rows above the canvas are decoded too before the first one that shows.
    int64_t decodedPixels = int64_t(record.rect.width) * (frame.rect.maxY() - record.rect.y);
    // Interlaced rows arrive out of order, so the whole frame is counted.
    if (record.interlaced)
        decodedPixels = int64_t(record.rect.width) * record.rect.height;
    // Tested before the index buffer is allocated. An interlaced 1000 by 1000 frame with 20 bytes
    // of data fails, as 20 * 32768 is 655360 pixels; 31 bytes would pass.
    if (uint64_t(decodedPixels) > uint64_t(record.dataBytes) * kMostLzwPixelsPerByte)
        return base::makeError(base::ErrorCode::Decode,
            "GIF frame " + record.rect.size().toString() + " is larger than its " + std::to_string(record.dataBytes)
                + " bytes of data can fill");
    frame.indices.assign(static_cast<size_t>(frame.rect.width) * frame.rect.height, 0);

    // Interlaced frames arrive in four passes; stop as soon as every row inside the canvas has arrived.
    static constexpr int passStart[] = { 0, 4, 2, 1 };
    // Ten rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    static constexpr int passStep[] = { 8, 8, 4, 2 };
    int passes = record.interlaced ? 4 : 1;
    int rowsInside = frame.rect.height;
    // Holds a full unclipped row, since giflib decodes pixels in sequence and columns off the
    // canvas cannot be skipped.
    std::vector<GifByteType> line(static_cast<size_t>(record.rect.width));
    int clipLeft = frame.rect.x - record.rect.x;
    for (int pass = 0; pass < passes && rowsInside > 0; ++pass) {
        int start = record.interlaced ? passStart[pass] : 0;
        int step = record.interlaced ? passStep[pass] : 1;
        for (int row = start; row < record.rect.height && rowsInside > 0; row += step) {
            if (DGifGetLine(gif.get(), line.data(), record.rect.width) == GIF_ERROR)
                return base::makeError(base::ErrorCode::Decode, "GIF frame data: " + giflibMessage(gif->Error));
            int canvasRow = record.rect.y + row;
            // Rows outside the canvas still had to be decoded to reach later ones, but do not
            // count towards rowsInside.
            if (canvasRow < frame.rect.y || canvasRow >= frame.rect.maxY())
                continue;
            // A frame 100 wide at x 40 on a canvas 80 wide copies the first 40 columns of the
            // line.
            std::memcpy(frame.indices.data() + static_cast<size_t>(canvasRow - frame.rect.y) * frame.rect.width,
                line.data() + clipLeft, static_cast<size_t>(frame.rect.width));
            --rowsInside;
        }
    }
    return frame;
}

} // namespace gfx
