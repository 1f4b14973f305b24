#pragma once

// The FFmpeg headers and owning handles for their objects, for the av module's sources only.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string_view>

#include "platform/av/Time.h"
#include "platform/base/Error.h"
#include "platform/base/Expected.h"

namespace av::detail {

struct InputFormatDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct SwrDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct AudioFifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

// Loads FFmpeg (on first use) and quiets its logging; called by everything that opens a file or codec.
base::Expected<void> initializeFfmpeg();

// Before swr_init: mono goes to every output channel at full level, as a copy, rather than at the 3 dB
// lower level the resampler uses by default.
void keepMonoLevel(SwrContext*, int inputChannels, int outputChannels);

FramePtr makeFrame();
PacketPtr makePacket();

// An Error whose message is `what` followed by FFmpeg's description of the code.
base::Error ffmpegError(base::ErrorCode, int code, std::string_view what);

// Timestamps in a stream's time base as media times and back (rounded to the nearest tick).
Time timeFromTimestamp(int64_t timestamp, AVRational timeBase);
int64_t timestampFromTime(Time, AVRational timeBase);

} // namespace av::detail
