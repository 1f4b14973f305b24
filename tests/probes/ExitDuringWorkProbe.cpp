// Starts work on the shared pool that opens a video and keeps calling into the media libraries, waits until the
// tasks are inside them, then returns from main as a program does when the user quits while the photo chooser
// loads thumbnails or an export runs.
// Exits 0 when the end of the process is orderly; a task that outlives what it uses crashes it instead.
// Usage: exit_during_work_probe VIDEO

#include <atomic>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>

#include "platform/av/Asset.h"
#include "platform/av/detail/Ffmpeg.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/ThreadPool.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: exit_during_work_probe VIDEO" << std::endl;
        return 2;
    }
    std::string video = argv[1];
    // Shared with the tasks, which may outlive main's frame.
    struct Started {
        std::mutex mutex;
        std::condition_variable changed;
        size_t count = 0;
    };
    auto started = std::make_shared<Started>();
    size_t tasks = base::ThreadPool::shared().threadCount() * 2;
    for (size_t i = 0; i < tasks; ++i) {
        base::DispatchQueue::global().async([video, started] {
            if (!av::Asset::open(video).hasValue())
                std::abort();
            {
                std::lock_guard lock(started->mutex);
                ++started->count;
                started->changed.notify_all();
            }
            // Calls into the libraries back to back, long enough that the process is ending while most tasks
            // run, short enough to wait for.
            for (int round = 0; round < 50000; ++round) {
                AVFrame* frame = av_frame_alloc();
                av_frame_free(&frame);
                AVAudioFifo* fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 1024);
                av_audio_fifo_free(fifo);
            }
        });
    }
    std::unique_lock lock(started->mutex);
    started->changed.wait(lock, [&] { return started->count >= base::ThreadPool::shared().threadCount(); });
    lock.unlock();
    return base::endProcess(0);
}
