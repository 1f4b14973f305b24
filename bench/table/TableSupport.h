#pragma once

// What every row of the performance table shares: timing, child processes, the peers and the printed table.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace av {
class AssetWriter;
class AssetWriterInput;
}

namespace table {

constexpr size_t kWidth = 4032;
constexpr size_t kHeight = 3024;

double nowMs();
// This process's CPU time so far.
double cpuMs();

struct Timing {
    double wallMs { 0 };
    double cpuMs { 0 };
};

// Best wall time of `runs` runs, with the CPU time of that run.
Timing best(int runs, const std::function<void()>& body);

struct ChildResult {
    bool ok { false };
    double wallMs { 0 };
    double cpuMs { 0 };
    double peakMegabytes { 0 };
    std::string output;
};

// Runs a program (found on PATH) with extra environment entries, its standard output captured.
ChildResult runChild(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {});
// The best wall time of `runs` runs of a whole process, with that run's CPU; not ok when no run succeeded.
ChildResult bestChild(const std::vector<std::string>& arguments, int runs = 3);
// A command run under `self --measure` (this program, freshly started), its CPU time and peak memory its own.
ChildResult measured(
    const std::string& self, std::vector<std::string> command, const std::vector<std::string>& environment = {});
// The number after "NAME=" in a peer's output.
std::optional<double> field(const std::string& text, const std::string& name);
// The libvips peer program, when it was built (VIPS_CONCURRENCY=N in the environment sets its threads).
std::optional<ChildResult> vipsPeer(
    const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {});
bool haveFfmpeg();

// A folder for the rows' files, removed when the table ends.
std::filesystem::path workFolder();
// An H.264 writer at `output` (an old file removed) set as the app's video saves set it (crf 23, veryfast), its
// session started at time zero; nothing when it cannot start.
struct StartedVideo {
    std::shared_ptr<av::AssetWriter> writer;
    std::shared_ptr<av::AssetWriterInput> input;
};
std::optional<StartedVideo> startVideo(const std::filesystem::path& output, int width, int height);
std::vector<uint8_t> readFile(const std::filesystem::path&);

void printHeader();
void printRow(const std::string& work, const std::string& ours, const std::string& peer, double ratio,
    const std::string& goal, bool met);
std::string format(const char* pattern, double value);

// The rows, one function a group.
void filterRows();
void pngRow(const std::string& self);
void gifRow(const std::string& self);
void h264Row();
// The whole program launched headless to the home's first frame, as it runs and pinned to two cores.
void launchRow();
void videoToGifRow(const std::string& self);
// Runs the editor benchmark program as a child (when it was built).
void shareRows();
// A text animation's frame against a whole-window repaint, and the sticker pack's scroll, from the same child.
void frameRows();
// The sticker browser on a home of 1,000 projects against one of 10, whole processes.
void stickerBrowserRow();
// The benchmark programs the table runs as children (when they were built).
enum class BenchProgram { Shell, Editor };
// A frame measured by `benchmark` of a benchmark program against a whole-window copy and a plain cairo repaint of the
// same screen, as it runs and pinned to two cores.
void frameAgainstRepaintRows(const std::string& work, BenchProgram, const std::string& benchmark);
// CPU per frame of the plain cairo peer (run after `prefix`, as taskset) drawing the scene a benchmark wrote; none
// without the peer.
std::optional<double> cairoRepaintFloor(
    const std::filesystem::path& scene, const std::vector<std::string>& prefix = {});
// The offline home's scroll frame against its floors, as it runs and pinned to two cores.
void scrollRows();
// The editor sliding for its panel against its floors, as it runs and pinned to two cores.
void slideRows();
// The on-device cut-out's warm lift against the model's own pass, the model's cold first pass, and the first Auto
// after the chooser's preload against a warm one, as it runs and pinned to two cores.
void cutoutRows();
// The road a person takes through the whole program, against its encodes alone.
void roadRow(const std::string& self);
// Roads without a cut-out through the whole program with the cut-out model installed, against the same without it.
void modelCostRow(const std::string& self);
// A design of many objects opened from the projects tab by the whole program, against a vector editor rendering
// the same design.
void manyObjectsRow(const std::string& self);
// A photo edit whose stored effect has many steps opened by the whole program, against the same edit without one.
void effectStepsRow(const std::string& self);
// Writes that design (COUNT HOME FOLDER): the project into HOME, the SVG file and its pictures into FOLDER.
int manyObjectsDesignMain(char** arguments);
// The road's encodes alone, for a child process whose CPU and peak are theirs alone.
int roadEncodesMain(char** arguments);
// The video to GIF conversion on its own, for a child process whose peak memory is then the conversion's.
int videoToGifMain(const char* source, const char* destination, const char* fps);
// The GIF row's encode on its own, in a child process as the peer is.
int gifEncodeMain(const char* source, const char* destination);
// The H.264 row's encode as a whole process reading the raw frames from the file, as its peer does.
int h264EncodeMain(const char* raw, const char* destination);
// The PNG row's encode on its own, for a child process with a pool of another size.
int pngEncodeMain();

} // namespace table
