/*
 * Defines the FFmpeg functions the module calls as forwarders, so that calling code needs no
 * link-time dependency on FFmpeg and a missing library becomes an Error instead of a failed
 * program start. The function list gives the names to look up, loadFfmpeg() loads the libraries,
 * and each forwarder then fetches its address from the shared table and calls it with the type the
 * FFmpeg header declares. Capture devices have a table and a loader of their own, built on top of
 * the main one. A loader must have succeeded before a forwarder of its table is called, since most
 * of the forwarded signatures have no way to report a failed load.
 */
#include "platform/av/detail/FfmpegLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/av/detail/Ffmpeg.h"

extern "C" {
#include <libavdevice/avdevice.h>
}
#include "platform/base/SharedLibraries.h"

// Every FFmpeg function the module calls: each is defined below as a forwarder into the loaded libraries,
// so calling code reads as plain FFmpeg. A function newly called needs a line here and a forwarder.
#define VANTOR_FFMPEG_FUNCTIONS(X)                                                                                     \
    X(av_audio_fifo_alloc)                                                                                             \
    X(av_audio_fifo_free)                                                                                              \
    X(av_audio_fifo_read)                                                                                              \
    X(av_audio_fifo_size)                                                                                              \
    X(av_audio_fifo_write)                                                                                             \
    X(av_buffer_create)                                                                                                \
    X(av_channel_layout_copy)                                                                                          \
    X(av_channel_layout_default)                                                                                       \
    X(av_channel_layout_uninit)                                                                                        \
    X(av_d2q)                                                                                                          \
    X(av_dict_free)                                                                                                    \
    X(av_dict_set)                                                                                                     \
    X(av_find_input_format)                                                                                            \
    X(av_frame_alloc)                                                                                                  \
    X(av_frame_free)                                                                                                   \
    X(av_frame_get_buffer)                                                                                             \
    X(av_frame_make_writable)                                                                                          \
    X(av_interleaved_write_frame)                                                                                      \
    X(av_log_set_level)                                                                                                \
    X(av_opt_set)                                                                                                      \
    X(av_opt_set_double)                                                                                               \
    X(av_opt_set_int)                                                                                                  \
    X(av_packet_alloc)                                                                                                 \
    X(av_packet_free)                                                                                                  \
    X(av_packet_move_ref)                                                                                              \
    X(av_packet_rescale_ts)                                                                                            \
    X(av_packet_unref)                                                                                                 \
    X(av_read_frame)                                                                                                   \
    X(av_rescale_q)                                                                                                    \
    X(av_rescale_q_rnd)                                                                                                \
    X(av_seek_frame)                                                                                                   \
    X(av_stream_get_side_data)                                                                                         \
    X(av_stream_new_side_data)                                                                                         \
    X(av_strerror)                                                                                                     \
    X(av_write_trailer)                                                                                                \
    X(avcodec_alloc_context3)                                                                                          \
    X(avcodec_find_decoder)                                                                                            \
    X(avcodec_find_encoder)                                                                                            \
    X(avcodec_find_encoder_by_name)                                                                                    \
    X(avcodec_flush_buffers)                                                                                           \
    X(avcodec_free_context)                                                                                            \
    X(avcodec_open2)                                                                                                   \
    X(avcodec_parameters_from_context)                                                                                 \
    X(avcodec_parameters_to_context)                                                                                   \
    X(avcodec_receive_frame)                                                                                           \
    X(avcodec_receive_packet)                                                                                          \
    X(avcodec_send_frame)                                                                                              \
    X(avcodec_send_packet)                                                                                             \
    X(avformat_alloc_context)                                                                                          \
    X(avformat_alloc_output_context2)                                                                                  \
    X(avformat_close_input)                                                                                            \
    X(avformat_find_stream_info)                                                                                       \
    X(avformat_free_context)                                                                                           \
    X(avformat_index_get_entries_count)                                                                                \
    X(avformat_index_get_entry)                                                                                        \
    X(avformat_new_stream)                                                                                             \
    X(avformat_open_input)                                                                                             \
    X(avformat_seek_file)                                                                                              \
    X(avformat_write_header)                                                                                           \
    X(avio_closep)                                                                                                     \
    X(avio_open)                                                                                                       \
    X(avio_size)                                                                                                       \
    X(swr_alloc_set_opts2)                                                                                             \
    X(swr_convert)                                                                                                     \
    X(swr_free)                                                                                                        \
    X(swr_get_out_samples)                                                                                             \
    X(swr_init)                                                                                                        \
    X(swr_set_matrix)                                                                                                  \
    X(sws_alloc_context)                                                                                               \
    X(sws_freeContext)                                                                                                 \
    X(sws_getCoefficients)                                                                                             \
    X(sws_init_context)                                                                                                \
    X(sws_scale)                                                                                                       \
    X(sws_scale_frame)                                                                                                 \
    X(sws_setColorspaceDetails)

namespace av::detail {

namespace {

    // The Function enumerators and kFunctionNames used below both come from the one list, which
    // keeps a forwarder's index and the looked-up name in step.
    VANTOR_DECLARE_LOADED_FUNCTIONS(VANTOR_FFMPEG_FUNCTIONS);

// The library name is turned into text as written, while AV_STRINGIFY expands the version macro
// first: major N of avutil gives "libavutil.so.N". Tying the name to the headers matters because
// struct layouts may differ between major versions, and calling code reads those structs directly.
#define VANTOR_SONAME(library, major) "lib" #library ".so." AV_STRINGIFY(major)
    // The major versions of the headers the build was configured with; dependencies first.
    constexpr const char* kLibraries[] = {
        VANTOR_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),
        VANTOR_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
        VANTOR_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),
        VANTOR_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
        VANTOR_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
    };
#undef VANTOR_SONAME

    // The one table behind all forwarders but the device one. It is built at the first call, and
    // the language makes that construction happen once even when several threads arrive together.
    const base::LoadedFunctions& loaded()
    {
        // Never destroyed: work abandoned at exit may still call through it.
        static const auto* functions
            = new base::LoadedFunctions(kLibraries, kFunctionNames, "the media libraries (FFmpeg)");
        return *functions;
    }

    // The device inputs are a library of their own: a machine without it still plays and writes movies.
    constexpr const char* kDeviceLibraries[] = { "libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR) };
    // The forwarder for this function asks for index 0, its position here, so a name added to this
    // array belongs after it.
    constexpr const char* kDeviceFunctionNames[] = { "avdevice_register_all" };

    // A separate table lets this library fail to load without making loadFfmpeg() fail.
    const base::LoadedFunctions& loadedDevices()
    {
        // Left undestroyed for the same reason as the table in loaded().
        static const auto* functions
            = new base::LoadedFunctions(kDeviceLibraries, kDeviceFunctionNames, "the capture devices (FFmpeg)");
        return *functions;
    }

} // namespace

// There is no once flag here, so each initializeFfmpeg() call reaches load() and gets its result,
// failure included.
base::Expected<void> loadFfmpeg()
{
    return loaded().load();
}

// Has to succeed before device input formats are looked up by name, as they become known to FFmpeg
// only through the registration below.
base::Expected<void> loadFfmpegDevices()
{
    // libavdevice itself depends on the main FFmpeg libraries, so they come first, and their
    // failure is the one reported.
    RETURN_IF_ERROR(loadFfmpeg());
    // Returning here leaves the once flag untouched, so a later call that does load the library
    // still registers the devices.
    RETURN_IF_ERROR(loadedDevices().load());
    // Registering twice is harmless, but once is enough.
    static std::once_flag once;
    // The call goes to the forwarder at the end, which reads the device table; that is why the
    // load above must come first.
    std::call_once(once, [] { avdevice_register_all(); });
    return {};
}

} // namespace av::detail

// The cast takes its type from the header's own declaration, so arguments and result are checked
// as in a direct call. The leading :: picks the global function, and the qualified av::detail
// names are needed because the forwarders stand outside the namespace. One macro serves void
// functions too, since C++ allows returning a void expression from them.
#define VANTOR_FFMPEG_FORWARD(name, ...)                                                                               \
    return reinterpret_cast<decltype(&::name)>(av::detail::loaded().function(av::detail::Function::name))(__VA_ARGS__)

extern "C" {

// This and the following definitions must repeat the header's parameter types exactly: with C
// linkage the name cannot be overloaded, so a mismatch is a compile error rather than a second
// function.
AVAudioFifo* av_audio_fifo_alloc(enum AVSampleFormat sample_fmt, int channels, int nb_samples)
{
    VANTOR_FFMPEG_FORWARD(av_audio_fifo_alloc, sample_fmt, channels, nb_samples);
}

void av_audio_fifo_free(AVAudioFifo* af)
{
    VANTOR_FFMPEG_FORWARD(av_audio_fifo_free, af);
}

// Samples are counted per channel, and the result may be fewer than asked for when the fifo holds
// less.
int av_audio_fifo_read(AVAudioFifo* af, void** data, int nb_samples)
{
    VANTOR_FFMPEG_FORWARD(av_audio_fifo_read, af, data, nb_samples);
}

int av_audio_fifo_size(AVAudioFifo* af)
{
    VANTOR_FFMPEG_FORWARD(av_audio_fifo_size, af);
}

// The fifo grows when the samples do not fit, so a full one is no error; a negative result means
// that growing failed.
int av_audio_fifo_write(AVAudioFifo* af, void** data, int nb_samples)
{
    VANTOR_FFMPEG_FORWARD(av_audio_fifo_write, af, data, nb_samples);
}

// The parameter called free hides the C function of that name inside this body; it is only passed
// on. FFmpeg calls it when the last reference goes, but if creation fails and gives null, the data
// is still the caller's.
AVBufferRef* av_buffer_create(
    uint8_t* data, size_t size, void (*free)(void* opaque, uint8_t* data), void* opaque, int flags)
{
    VANTOR_FFMPEG_FORWARD(av_buffer_create, data, size, free, opaque, flags);
}

// What dst held is released first, so dst must be a valid or zeroed layout, not uninitialized
// memory.
int av_channel_layout_copy(AVChannelLayout* dst, const AVChannelLayout* src)
{
    VANTOR_FFMPEG_FORWARD(av_channel_layout_copy, dst, src);
}

void av_channel_layout_default(AVChannelLayout* ch_layout, int nb_channels)
{
    VANTOR_FFMPEG_FORWARD(av_channel_layout_default, ch_layout, nb_channels);
}

void av_channel_layout_uninit(AVChannelLayout* channel_layout)
{
    VANTOR_FFMPEG_FORWARD(av_channel_layout_uninit, channel_layout);
}

// max bounds both numerator and denominator: 0.04 with a max of 100 gives 1/25.
AVRational av_d2q(double d, int max)
{
    VANTOR_FFMPEG_FORWARD(av_d2q, d, max);
}

void av_dict_free(AVDictionary** m)
{
    VANTOR_FFMPEG_FORWARD(av_dict_free, m);
}

// The dictionary is created at the first entry, so *pm may start as null, and a null value removes
// the key. The caller later releases it with av_dict_free.
int av_dict_set(AVDictionary** pm, const char* key, const char* value, int flags)
{
    VANTOR_FFMPEG_FORWARD(av_dict_set, pm, key, value, flags);
}

// Gives null for an unknown name, which includes the capture devices until loadFfmpegDevices() has
// registered them.
const AVInputFormat* av_find_input_format(const char* short_name)
{
    VANTOR_FFMPEG_FORWARD(av_find_input_format, short_name);
}

// The frame comes without picture or sample memory; makeFrame() wraps it so that FrameDeleter
// frees it.
AVFrame* av_frame_alloc()
{
    VANTOR_FFMPEG_FORWARD(av_frame_alloc);
}

// Takes the pointer's address to null it afterwards. FrameDeleter passes the address of its own
// parameter, so there only the copy is nulled.
void av_frame_free(AVFrame** frame)
{
    VANTOR_FFMPEG_FORWARD(av_frame_free, frame);
}

// The format and the dimensions, or the sample count and channel layout, have to be set on the
// frame beforehand, as the sizes are worked out from them.
int av_frame_get_buffer(AVFrame* frame, int align)
{
    VANTOR_FFMPEG_FORWARD(av_frame_get_buffer, frame, align);
}

// A frame whose buffers are shared gets new ones with the contents copied, so data pointers taken
// before this call may no longer be the frame's.
int av_frame_make_writable(AVFrame* frame)
{
    VANTOR_FFMPEG_FORWARD(av_frame_make_writable, frame);
}

// Takes over the reference of a reference-counted packet, even on failure, so the caller is left
// with a blank one.
int av_interleaved_write_frame(AVFormatContext* s, AVPacket* pkt)
{
    VANTOR_FFMPEG_FORWARD(av_interleaved_write_frame, s, pkt);
}

// The level holds for the whole process, which is why initializeFfmpeg() sets it just once.
void av_log_set_level(int level)
{
    VANTOR_FFMPEG_FORWARD(av_log_set_level, level);
}

int av_opt_set(void* obj, const char* name, const char* val, int search_flags)
{
    VANTOR_FFMPEG_FORWARD(av_opt_set, obj, name, val, search_flags);
}

int av_opt_set_double(void* obj, const char* name, double val, int search_flags)
{
    VANTOR_FFMPEG_FORWARD(av_opt_set_double, obj, name, val, search_flags);
}

int av_opt_set_int(void* obj, const char* name, int64_t val, int search_flags)
{
    VANTOR_FFMPEG_FORWARD(av_opt_set_int, obj, name, val, search_flags);
}

AVPacket* av_packet_alloc()
{
    VANTOR_FFMPEG_FORWARD(av_packet_alloc);
}

void av_packet_free(AVPacket** pkt)
{
    VANTOR_FFMPEG_FORWARD(av_packet_free, pkt);
}

// Overwrites dst without releasing it, so dst must be blank or hold nothing owned; src is blank
// afterwards.
void av_packet_move_ref(AVPacket* dst, AVPacket* src)
{
    VANTOR_FFMPEG_FORWARD(av_packet_move_ref, dst, src);
}

// Converts the timestamps and the duration together and leaves unset timestamps unset.
void av_packet_rescale_ts(AVPacket* pkt, AVRational tb_src, AVRational tb_dst)
{
    VANTOR_FFMPEG_FORWARD(av_packet_rescale_ts, pkt, tb_src, tb_dst);
}

// DeviceReading calls this for skipped and for decoded packets alike, because av_read_frame fills
// a packet without releasing what it held, and the old data would leak.
void av_packet_unref(AVPacket* pkt)
{
    VANTOR_FFMPEG_FORWARD(av_packet_unref, pkt);
}

// Not every negative result is a failure: DeviceReading tries again on AVERROR(EAGAIN) and reports
// AVERROR_EOF as the source's end.
int av_read_frame(AVFormatContext* s, AVPacket* pkt)
{
    VANTOR_FFMPEG_FORWARD(av_read_frame, s, pkt);
}

// Rounds to the nearest tick, halves away from zero: 3 ticks of 1/2 s are 4.5 ticks of 1/3 s and
// give 5.
int64_t av_rescale_q(int64_t a, AVRational bq, AVRational cq)
{
    VANTOR_FFMPEG_FORWARD(av_rescale_q, a, bq, cq);
}

// rnd may carry AV_ROUND_PASS_MINMAX on top of a rounding mode, as timestampFromTime() does, hence
// its cast to the enum there.
int64_t av_rescale_q_rnd(int64_t a, AVRational bq, AVRational cq, enum AVRounding rnd)
{
    VANTOR_FFMPEG_FORWARD(av_rescale_q_rnd, a, bq, cq, rnd);
}

// The timestamp is in the stream's time base, or in AV_TIME_BASE units when stream_index is -1.
// Decoders know nothing of the jump and need avcodec_flush_buffers.
int av_seek_frame(AVFormatContext* s, int stream_index, int64_t timestamp, int flags)
{
    VANTOR_FFMPEG_FORWARD(av_seek_frame, s, stream_index, timestamp, flags);
}

// The bytes belong to the stream and must not be freed; null means it has none of that type.
uint8_t* av_stream_get_side_data(const AVStream* stream, enum AVPacketSideDataType type, size_t* size)
{
    VANTOR_FFMPEG_FORWARD(av_stream_get_side_data, stream, type, size);
}

// The returned memory is the stream's, and the caller fills it in.
uint8_t* av_stream_new_side_data(AVStream* stream, enum AVPacketSideDataType type, size_t size)
{
    VANTOR_FFMPEG_FORWARD(av_stream_new_side_data, stream, type, size);
}

// Writes a generic text for a code it does not know, so ffmpegError() can ignore the result and
// still have a description.
int av_strerror(int errnum, char* errbuf, size_t errbuf_size)
{
    VANTOR_FFMPEG_FORWARD(av_strerror, errnum, errbuf, errbuf_size);
}

// Belongs after a successful avformat_write_header, and before the output is closed, as it may
// still write buffered packets.
int av_write_trailer(AVFormatContext* s)
{
    VANTOR_FFMPEG_FORWARD(av_write_trailer, s);
}

AVCodecContext* avcodec_alloc_context3(const AVCodec* codec)
{
    VANTOR_FFMPEG_FORWARD(avcodec_alloc_context3, codec);
}

const AVCodec* avcodec_find_decoder(enum AVCodecID id)
{
    VANTOR_FFMPEG_FORWARD(avcodec_find_decoder, id);
}

const AVCodec* avcodec_find_encoder(enum AVCodecID id)
{
    VANTOR_FFMPEG_FORWARD(avcodec_find_encoder, id);
}

const AVCodec* avcodec_find_encoder_by_name(const char* name)
{
    VANTOR_FFMPEG_FORWARD(avcodec_find_encoder_by_name, name);
}

// Needed after a seek, or the decoder would go on from reference frames and delayed output of the
// old position.
void avcodec_flush_buffers(AVCodecContext* avctx)
{
    VANTOR_FFMPEG_FORWARD(avcodec_flush_buffers, avctx);
}

void avcodec_free_context(AVCodecContext** avctx)
{
    VANTOR_FFMPEG_FORWARD(avcodec_free_context, avctx);
}

// Options the codec recognizes are taken out of the dictionary; what remains was not understood
// and is still the caller's to free.
int avcodec_open2(AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options)
{
    VANTOR_FFMPEG_FORWARD(avcodec_open2, avctx, codec, options);
}

int avcodec_parameters_from_context(AVCodecParameters* par, const AVCodecContext* codec)
{
    VANTOR_FFMPEG_FORWARD(avcodec_parameters_from_context, par, codec);
}

int avcodec_parameters_to_context(AVCodecContext* codec, const AVCodecParameters* par)
{
    VANTOR_FFMPEG_FORWARD(avcodec_parameters_to_context, codec, par);
}

// AVERROR(EAGAIN) asks for another packet and AVERROR_EOF means fully drained, so DeviceReading's
// inner loop treats neither as a decoding failure.
int avcodec_receive_frame(AVCodecContext* avctx, AVFrame* frame)
{
    VANTOR_FFMPEG_FORWARD(avcodec_receive_frame, avctx, frame);
}

int avcodec_receive_packet(AVCodecContext* avctx, AVPacket* avpkt)
{
    VANTOR_FFMPEG_FORWARD(avcodec_receive_packet, avctx, avpkt);
}

// A null frame starts draining: the encoder then gives out its delayed packets and accepts no more
// input.
int avcodec_send_frame(AVCodecContext* avctx, const AVFrame* frame)
{
    VANTOR_FFMPEG_FORWARD(avcodec_send_frame, avctx, frame);
}

// The packet stays the caller's whatever the result, so DeviceReading can release it right after
// sending.
int avcodec_send_packet(AVCodecContext* avctx, const AVPacket* avpkt)
{
    VANTOR_FFMPEG_FORWARD(avcodec_send_packet, avctx, avpkt);
}

AVFormatContext* avformat_alloc_context()
{
    VANTOR_FFMPEG_FORWARD(avformat_alloc_context);
}

int avformat_alloc_output_context2(
    AVFormatContext** ctx, const AVOutputFormat* oformat, const char* format_name, const char* filename)
{
    VANTOR_FFMPEG_FORWARD(avformat_alloc_output_context2, ctx, oformat, format_name, filename);
}

// For contexts opened as inputs, which is what InputFormatPtr owns; an output context is released
// with avformat_free_context instead.
void avformat_close_input(AVFormatContext** s)
{
    VANTOR_FFMPEG_FORWARD(avformat_close_input, s);
}

int avformat_find_stream_info(AVFormatContext* ic, AVDictionary** options)
{
    VANTOR_FFMPEG_FORWARD(avformat_find_stream_info, ic, options);
}

void avformat_free_context(AVFormatContext* s)
{
    VANTOR_FFMPEG_FORWARD(avformat_free_context, s);
}

int avformat_index_get_entries_count(const AVStream* st)
{
    VANTOR_FFMPEG_FORWARD(avformat_index_get_entries_count, st);
}

// Gives null for an index out of range. The entry lies in the stream's own index, so the pointer
// should not be kept across calls that read or seek.
const AVIndexEntry* avformat_index_get_entry(AVStream* st, int idx)
{
    VANTOR_FFMPEG_FORWARD(avformat_index_get_entry, st, idx);
}

AVStream* avformat_new_stream(AVFormatContext* s, const AVCodec* c)
{
    VANTOR_FFMPEG_FORWARD(avformat_new_stream, s, c);
}

// On failure a context passed in through ps is freed and the pointer nulled, so the caller must
// not free it again.
int avformat_open_input(AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options)
{
    VANTOR_FFMPEG_FORWARD(avformat_open_input, ps, url, fmt, options);
}

// Seeks as near to ts as it can within min_ts and max_ts, so ts has to lie between them.
int avformat_seek_file(AVFormatContext* s, int stream_index, int64_t min_ts, int64_t ts, int64_t max_ts, int flags)
{
    VANTOR_FFMPEG_FORWARD(avformat_seek_file, s, stream_index, min_ts, ts, max_ts, flags);
}

// The muxer may change a stream's time base here, so packet timestamps must be rescaled to the one
// found after this call.
int avformat_write_header(AVFormatContext* s, AVDictionary** options)
{
    VANTOR_FFMPEG_FORWARD(avformat_write_header, s, options);
}

int avio_closep(AVIOContext** s)
{
    VANTOR_FFMPEG_FORWARD(avio_closep, s);
}

int avio_open(AVIOContext** s, const char* url, int flags)
{
    VANTOR_FFMPEG_FORWARD(avio_open, s, url, flags);
}

// Negative when the size cannot be told, so check the result before using it as a length.
int64_t avio_size(AVIOContext* s)
{
    VANTOR_FFMPEG_FORWARD(avio_size, s);
}

// Only configures the resampler, creating it if *ps is null. keepMonoLevel() fits between this and
// swr_init.
int swr_alloc_set_opts2(struct SwrContext** ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt,
    int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate,
    int log_offset, void* log_ctx)
{
    VANTOR_FFMPEG_FORWARD(swr_alloc_set_opts2, ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout,
        in_sample_fmt, in_sample_rate, log_offset, log_ctx);
}

// Counts are per channel. Samples that do not fit in out are kept inside the resampler, and a null
// input with a zero count draws out what is left.
int swr_convert(struct SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count)
{
    VANTOR_FFMPEG_FORWARD(swr_convert, s, out, out_count, in, in_count);
}

void swr_free(struct SwrContext** s)
{
    VANTOR_FFMPEG_FORWARD(swr_free, s);
}

// An upper bound for sizing the output buffer, with samples still held inside counted in;
// swr_convert tells the real number.
int swr_get_out_samples(struct SwrContext* s, int in_samples)
{
    VANTOR_FFMPEG_FORWARD(swr_get_out_samples, s, in_samples);
}

int swr_init(struct SwrContext* s)
{
    VANTOR_FFMPEG_FORWARD(swr_init, s);
}

// The weight of input i in output o is matrix[o * stride + i], which is why a single input needs a
// stride of 1.
int swr_set_matrix(struct SwrContext* s, const double* matrix, int stride)
{
    VANTOR_FFMPEG_FORWARD(swr_set_matrix, s, matrix, stride);
}

struct SwsContext* sws_alloc_context()
{
    VANTOR_FFMPEG_FORWARD(sws_alloc_context);
}

void sws_freeContext(struct SwsContext* swsContext)
{
    VANTOR_FFMPEG_FORWARD(sws_freeContext, swsContext);
}

// Points to the library's own table of four numbers, in the form sws_setColorspaceDetails takes;
// it is not to be freed.
const int* sws_getCoefficients(int colorspace)
{
    VANTOR_FFMPEG_FORWARD(sws_getCoefficients, colorspace);
}

// Comes after the sizes and formats have been set as options on the context from
// sws_alloc_context.
int sws_init_context(struct SwsContext* sws_context, SwsFilter* srcFilter, SwsFilter* dstFilter)
{
    VANTOR_FFMPEG_FORWARD(sws_init_context, sws_context, srcFilter, dstFilter);
}

int sws_scale(struct SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
    int srcSliceH, uint8_t* const dst[], const int dstStride[])
{
    VANTOR_FFMPEG_FORWARD(sws_scale, c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride);
}

int sws_scale_frame(struct SwsContext* c, AVFrame* dst, const AVFrame* src)
{
    VANTOR_FFMPEG_FORWARD(sws_scale_frame, c, dst, src);
}

// A range of 1 is full and 0 is limited. The last three are 16.16 fixed point, so 0, 65536 and
// 65536 leave the picture's levels as they are.
int sws_setColorspaceDetails(struct SwsContext* c, const int inv_table[4], int srcRange, const int table[4],
    int dstRange, int brightness, int contrast, int saturation)
{
    VANTOR_FFMPEG_FORWARD(
        sws_setColorspaceDetails, c, inv_table, srcRange, table, dstRange, brightness, contrast, saturation);
}

// Written out rather than through the macro, which looks only in the main table; this name is in
// the device table, at index 0.
void avdevice_register_all()
{
    reinterpret_cast<decltype(&::avdevice_register_all)>(av::detail::loadedDevices().function(0))();
}

} // extern "C"
