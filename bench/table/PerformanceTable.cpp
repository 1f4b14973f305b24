// The performance table: each hot path measured against its floor (one read and one write of the same bytes
// on every thread of the pool) or its best peer, all in this one run, printed as ours / peer or floor / ratio
// against the goal. Peers: libvips in-process (the vips-peer program built next to this one) and the ffmpeg
// CLI (its CPU time and peak memory from the kernel's accounting of the child). Figures on a shared machine
// are noisy; every timing is the best of a few runs.
//
//   bench_table                 the whole table
//   (VANTOR_TABLE_ROWS=filters,png,share,frames,scroll,cutout,road,objects,effects,stickers,gif,h264,video,launch picks
//   rows)
//   bench_table
//   --video-to-gif SOURCE DESTINATION FPS|clip   (used by the table itself, in a child process, so that
//                               its peak memory is the conversion's alone; "clip" asks for no rate, as the app)
//   bench_table --measure COMMAND...   (runs COMMAND, prints its peak memory and CPU time)
//   bench_table --road-encodes PHOTO W H THUMB_W THUMB_H VIDEO_W VIDEO_H FRAMES FPS OUTPUT   (the road's
//                               decode and encodes alone, run by the table under --measure)
//   bench_table --many-objects-design COUNT HOME FOLDER   (the many-objects row's design, written by a child)
//   bench_table --png-encode    (the PNG row's encode alone, for a child with another VANTOR_THREADS)
//   bench_table --gif-encode RAW DESTINATION   (the GIF row's encode as a whole process, as its peer runs)
//   bench_table --h264-encode RAW DESTINATION  (the H.264 row's encode as a whole process, as its peer runs)

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/table/TableSupport.h"
#include "platform/base/ThreadPool.h"

using namespace table;

// Runs a command as a child of this small, freshly started process and prints the child's peak memory and
// CPU time. A child spawned straight from the table would be charged the table's own peak: the kernel keeps
// the larger of the parent's and the child's high-water mark across the exec.
int measureMain(char** command)
{
    pid_t pid = fork();
    if (pid == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    if (pid < 0)
        return 1;
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("peak_mb=%.1f cpu_ms=%.1f\n", double(usage.ru_maxrss) / 1024.0, cpu);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--video-to-gif")
        return videoToGifMain(argv[2], argv[3], argv[4]);
    if (argc >= 3 && std::string(argv[1]) == "--measure")
        return measureMain(argv + 2);
    if (argc == 4 && std::string(argv[1]) == "--gif-encode")
        return gifEncodeMain(argv[2], argv[3]);
    if (argc == 12 && std::string(argv[1]) == "--road-encodes")
        return roadEncodesMain(argv + 2);
    if (argc == 4 && std::string(argv[1]) == "--h264-encode")
        return h264EncodeMain(argv[2], argv[3]);
    if (argc == 5 && std::string(argv[1]) == "--many-objects-design")
        return manyObjectsDesignMain(argv + 2);
    if (argc == 2 && std::string(argv[1]) == "--png-encode")
        return pngEncodeMain();
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::printf("Performance table: %zu pool threads, parallel work on %zu threads (the caller among them); best "
                "of several runs each; on a shared machine the figures are noisy.\n",
        base::ThreadPool::shared().threadCount(), base::parallelForThreadCount());
    // VANTOR_TABLE_ROWS picks rows (filters,png,share,frames,scroll,slide,cutout,road,model,objects,effects,stickers,
    // gif,h264,video,launch); all by default.
    const char* only = std::getenv("VANTOR_TABLE_ROWS");
    auto wanted = [only](const char* row) { return !only || std::strstr(only, row); };
    printHeader();
    if (wanted("filters"))
        filterRows();
    if (wanted("png"))
        pngRow(self);
    if (wanted("share"))
        shareRows();
    if (wanted("frames"))
        frameRows();
    if (wanted("scroll"))
        scrollRows();
    if (wanted("slide"))
        slideRows();
    if (wanted("cutout"))
        cutoutRows();
    if (wanted("road"))
        roadRow(self);
    if (wanted("model"))
        modelCostRow(self);
    if (wanted("objects"))
        manyObjectsRow(self);
    if (wanted("effects"))
        effectStepsRow(self);
    if (wanted("stickers"))
        stickerBrowserRow();
    if (wanted("launch"))
        launchRow();
    if (haveFfmpeg()) {
        if (wanted("gif"))
            gifRow(self);
        if (wanted("h264"))
            h264Row();
        if (wanted("video"))
            videoToGifRow(self);
    } else {
        std::printf("ffmpeg is not installed: the GIF, video and H.264 rows have no peer\n");
    }
    std::error_code ignored;
    std::filesystem::remove_all(workFolder(), ignored);
    return 0;
}
