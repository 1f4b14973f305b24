/*
 * Helpers for reading from FFmpeg's device inputs: opening a device, finding a stream, opening its
 * decoder, checking a generated source's options and seeing off the thread of a stopped device.
 * The stop flag goes to FFmpeg as the data of the interrupt callback, so setting it breaks off a
 * wait and lets the thread reach its end. The opened context keeps that pointer, so the flag has
 * to outlive it.
 */
#include "platform/av/detail/DeviceInputs.h"

#include <memory>

#include "platform/av/detail/FfmpegLibrary.h"
#include "platform/base/DispatchQueue.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

namespace av::detail {

namespace {

    class EndingThread {
    public:
        explicit EndingThread(std::thread thread)
            : m_thread(std::move(thread))
        {
        }
        EndingThread(const EndingThread&) = delete;
        EndingThread& operator=(const EndingThread&) = delete;
        ~EndingThread()
        {
            // Destroying a std::thread that is still joinable calls std::terminate(). After join()
            // it is not joinable and nothing is left to do.
            if (m_thread.joinable())
                m_thread.detach();
        }
        void join() { m_thread.join(); }

    private:
        std::thread m_thread;
    };

} // namespace

int stopWasRequested(void* opaque)
{
    auto* flag = static_cast<const std::atomic<bool>*>(opaque);
    return flag && flag->load(std::memory_order_acquire) ? 1 : 0;
}

void joinOnAWorker(std::thread thread)
{
    if (!thread.joinable())
        return;
    // A std::thread cannot be copied, so the job shares its owner instead; the last copy to go
    // destroys it.
    auto ending = std::make_shared<EndingThread>(std::move(thread));
    base::DispatchQueue::global().async([ending] { ending->join(); });
}

// For "size=640x480:rate=30", check gets "size" with "640x480", then "rate" with "30". An empty
// text, a trailing ":" or an empty key is malformed, while "key=" passes an empty value and
// "a=b=c" the value "b=c".
base::Expected<void> checkGeneratedOptions(std::string_view options,
    const std::function<base::Expected<void>(std::string_view key, std::string_view value)>& check,
    const base::Error& malformed)
{
    while (true) {
        auto colon = options.find(':');
        auto option = options.substr(0, colon);
        auto sign = option.find('=');
        if (sign == std::string_view::npos || sign == 0)
            return malformed;
        RETURN_IF_ERROR(check(option.substr(0, sign), option.substr(sign + 1)));
        if (colon == std::string_view::npos)
            return {};
        options = options.substr(colon + 1);
    }
}

base::Expected<InputFormatPtr> openDeviceInput(
    const std::string& format, const std::string& name, const std::atomic<bool>* stopping, const std::string& what)
{
    RETURN_IF_ERROR(loadFfmpegDevices());
    RETURN_IF_ERROR(initializeFfmpeg());
    const AVInputFormat* input = av_find_input_format(format.c_str());
    if (!input)
        return base::makeError(base::ErrorCode::Unsupported, "the device input \"" + format + "\" is not available");
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return base::makeError(base::ErrorCode::Unknown, "out of memory");
    // Set before the open, because the open itself can wait on the device.
    context->interrupt_callback = { &stopWasRequested, const_cast<std::atomic<bool>*>(stopping) };
    // Freed by FFmpeg when the open fails.
    int result = avformat_open_input(&context, name.c_str(), input, nullptr);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Io, result, what + " cannot be opened");
    return InputFormatPtr(context);
}

int firstStreamOf(const AVFormatContext& context, AVMediaType type)
{
    for (unsigned index = 0; index < context.nb_streams; ++index) {
        if (context.streams[index]->codecpar->codec_type == type)
            return static_cast<int>(index);
    }
    return -1;
}

base::Expected<CodecContextPtr> openDecoder(const AVCodecParameters& parameters, const std::string& undecodable)
{
    const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id);
    if (!decoder)
        return base::makeError(base::ErrorCode::Unsupported, undecodable);
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (!codec)
        return base::makeError(base::ErrorCode::Unknown, "out of memory");
    int result = avcodec_parameters_to_context(codec.get(), &parameters);
    // The decoder is opened with the stream's parameters already copied in; result keeps the error
    // of whichever step failed.
    if (result >= 0)
        result = avcodec_open2(codec.get(), decoder, nullptr);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Decode, result, undecodable);
    return codec;
}

} // namespace av::detail
