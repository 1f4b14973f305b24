// The canvas's exports against the tools a user would reach for: (1) the animated export of a 5 s phone-sized
// canvas with a GIF and still objects against the ffmpeg CLI encoding the same raw frames with the same
// preset and rate factor; (2) its GIF step against ffmpeg's palettegen/paletteuse on the same video, times and
// sizes, for a mostly still canvas and one moving everywhere; (3) the
// enlarged still export's PNG against `vips pngsave` of the same bitmap. The ratio counters are ours over
// the peer's time, measured in the same run.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/QuietLoopHome.h"
#include "editor/GifContentsAnimation.h"
#include "editor/LMAnimatedContent.h"
#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorHost.h"
#include "editor/LMEditorResult.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/av/Composition.h"
#include "platform/av/ExportSession.h"
#include "platform/av/VideoComposition.h"
#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/gif/GifWriter.h"
#include "platform/kit/VideoToGif.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/window/Screen.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "shell/AppData.h"

namespace {

class BenchHome {
public:
    BenchHome() { ui::Screen::main().configure(ui::Screen::Configuration::phone()); }
    const std::filesystem::path& path() const { return m_world.path(); }
    bool runUntil(const std::function<bool()>& done) { return m_world.loop().runUntil(done, 600); }
    void settle()
    {
        m_world.loop().runUntil([] { return false; }, 0.3);
    }

private:
    benchsupport::QuietLoopHome m_world;
};

class BenchHost final : public LMEditorHost {
public:
    void didFinishExport(const std::shared_ptr<LMEditorResult>& result) override { results.push_back(result); }
    void presentExportErrorAlert(const std::string& message) override { errors.push_back(message); }
    std::vector<std::shared_ptr<LMEditorResult>> results;
    std::vector<std::string> errors;
};

// A GIF photo slot: shows its first frame and plays the GIF in the export.
class BenchGifObject final : public LMImageObjectView, public LMAnimatedContent {
public:
    static Ref<BenchGifObject> make(gfx::Rect frame, std::vector<uint8_t> gif, Ref<gfx::Image> poster)
    {
        auto object = Ref<BenchGifObject>(new BenchGifObject(frame));
        object->initWithFrame();
        object->m_gif = std::move(gif);
        object->setImage(poster, std::nullopt, false);
        return object;
    }
    bool isAnimatedForExport() const override { return true; }
    std::optional<double> exportAnimationLength() const override { return 5.0; }
    void fillExportLayer(ui::Layer& layer, double) override
    {
        if (auto animation = gifContentsAnimation(m_gif))
            layer.addAnimation(animation, "contents");
    }

private:
    explicit BenchGifObject(gfx::Rect frame)
        : LMImageObjectView(frame)
    {
    }
    std::vector<uint8_t> m_gif;
};

Ref<gfx::Image> photo(int width, int height)
{
    auto bitmap = gfx::BitmapContext::create({ double(width), double(height) }, 1).valueOrFixme();
    auto& context = bitmap->context();
    for (int y = 0; y < height; y += 4) {
        double t = double(y) / height;
        context.setFillColor({ 0.2 + 0.6 * t, 0.4, 0.9 - 0.5 * t, 1 });
        context.fillRect({ 0, double(y), double(width), 4 });
    }
    for (int i = 0; i < 40; ++i) {
        context.setFillColor({ (i * 37 % 100) / 100.0, (i * 53 % 100) / 100.0, (i * 71 % 100) / 100.0, 0.6 });
        context.fillEllipseIn({ double(i * 97 % width), double(i * 61 % height), 120, 90 });
    }
    return bitmap->makeImage();
}

// 50 frames of 0.1 s: a ball crossing a 200 x 200 square, or, in full motion, bands of colour and a ball moving
// over the whole of a 200 x 300 picture, so every pixel changes in every frame.
std::pair<std::vector<uint8_t>, Ref<gfx::Image>> animatedGif(bool fullMotion)
{
    gfx::GifWriter writer;
    Ref<gfx::Image> poster;
    const double width = 200, height = fullMotion ? 300 : 200;
    for (int i = 0; i < 50; ++i) {
        auto bitmap = gfx::BitmapContext::create({ width, height }, 1, gfx::Opaque::Yes).valueOrFixme();
        auto& context = bitmap->context();
        context.setFillColor({ 1, 0.95, 0.8, 1 });
        context.fillRect({ 0, 0, width, height });
        if (fullMotion) {
            for (int y = 0; y < int(height); y += 2) {
                double phase = y / 23.0 + i / 4.0;
                context.setFillColor({ 0.5 + 0.5 * std::sin(phase), 0.5 + 0.5 * std::sin(phase * 0.7 + 2),
                    0.5 + 0.5 * std::cos(phase * 1.3), 1 });
                context.fillRect({ 0, double(y), width, 2 });
            }
        }
        context.setFillColor({ 0.9, 0.2, 0.1, 1 });
        context.fillEllipseIn({ i * 3.0, 60 + 40 * std::sin(i / 5.0), 50, 50 });
        auto image = bitmap->makeImage();
        if (!poster)
            poster = image;
        (void)writer.addFrame(image, 0.1);
    }
    return { writer.encode().valueOrFixme(), poster };
}

// A photo canvas with still stickers and a GIF slot: a small one, or one that covers the whole canvas with
// full-motion frames.
Ref<LMEditorView> animatedCanvas(const std::shared_ptr<BenchHost>& host, bool fullMotion = false)
{
    auto canvas = LMEditorView::loadFromNib({ 0, 0, 390, 600 });
    auto inputs = canvas->inputs();
    inputs.maxEditorSize = { 390, 600 };
    inputs.mEditMainVC = host;
    inputs.mEditMode = shell::LM_MODE::_PHOTO;
    inputs.image = photo(1080, 1440);
    canvas->setInputs(inputs);
    canvas->setupEditor();
    auto [gif, poster] = animatedGif(fullMotion);
    gfx::Rect area = canvas->imgView()->bounds();
    auto slot = BenchGifObject::make(
        fullMotion ? gfx::Rect { 0, 0, area.width(), area.height() } : gfx::Rect { 0, 0, 180, 180 }, gif, poster);
    slot->setCenter(fullMotion ? gfx::Point { area.midX(), area.midY() } : gfx::Point { 195, 200 });
    canvas->imgView()->addSubview(slot);
    canvas->objects().addToArrayObjects(slot);
    for (int i = 0; i < 6; ++i) {
        auto sticker = LMImageObjectView::create({ 0, 0, 110, 90 });
        sticker->setImage(photo(160, 120), std::nullopt, false);
        sticker->setCenter({ 60.0 + (i % 3) * 130, 380.0 + (i / 3) * 100 });
        sticker->setTransform(gfx::AffineTransform::makeRotation(0.1 * i));
        canvas->imgView()->addSubview(sticker);
        canvas->objects().addToArrayObjects(sticker);
    }
    return canvas;
}

double secondsOf(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// (1) and (2): our export and GIF step, and the peers on the same frames, each round; the canvas mostly still
// (argument 0) or moving everywhere (1). The GIF step's ratios are against ffmpeg with one palette for the
// clip, the faster of its two ways here; ffmpeg with a palette per frame, as ours makes, is beside it. Sizes
// are the GIFs' bytes in KB.
void BM_AnimatedExportAndGifAgainstFfmpeg(benchmark::State& state)
{
    BenchHome home;
    auto host = std::make_shared<BenchHost>();
    auto canvas = animatedCanvas(host, state.range(0) == 1);
    home.settle();
    double ours = 0, peer = 0, gifOurs = 0, gifPerFrame = 0, gifGlobal = 0;
    double gifKb = 0, gifPerFrameKb = 0, gifGlobalKb = 0;
    auto kilobytes = [](const std::filesystem::path& file) {
        std::error_code error;
        auto size = std::filesystem::file_size(file, error);
        return error ? 0.0 : double(size) / 1024;
    };
    int rounds = 0;
    for (auto _ : state) {
        host->results.clear();
        ours += secondsOf([&] {
            canvas->exporter().exportContent();
            home.runUntil([&] { return !host->results.empty() || !host->errors.empty(); });
        });
        if (host->results.empty()) {
            state.SkipWithError("the export failed");
            break;
        }
        auto video = *host->results.front()->contentURL;
        auto raw = home.path() / "frames.yuv";
        auto size = canvas->viewMainImageContainer()->bounds().size;
        std::string dims = std::to_string(int(size.width) / 2 * 2) + "x" + std::to_string(int(size.height) / 2 * 2);
        run("ffmpeg -y -i '" + video.string() + "' -f rawvideo -pix_fmt yuv420p '" + raw.string() + "'");
        peer += secondsOf([&] {
            run("ffmpeg -y -f rawvideo -pix_fmt yuv420p -s " + dims + " -r 30 -i '" + raw.string()
                + "' -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p -movflags +faststart '"
                + (home.path() / "peer.mp4").string() + "'");
        });
        gifOurs += secondsOf([&] {
            kit::VideoToGif::Request request;
            request.sourceUrl = video;
            request.destinationUrl = home.path() / "ours.gif";
            std::filesystem::remove(*request.destinationUrl);
            benchmark::DoNotOptimize(kit::VideoToGif::makeGif(request));
        });
        gifKb += kilobytes(home.path() / "ours.gif");
        gifPerFrame += secondsOf([&] {
            run("ffmpeg -y -i '" + video.string()
                + "' -vf 'fps=30,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1' -loop 0 '"
                + (home.path() / "per-frame.gif").string() + "'");
        });
        gifPerFrameKb += kilobytes(home.path() / "per-frame.gif");
        gifGlobal += secondsOf([&] {
            run("ffmpeg -y -i '" + video.string()
                + "' -vf 'fps=30,split[a][b];[a]palettegen[p];[b][p]paletteuse' -loop 0 '"
                + (home.path() / "global.gif").string() + "'");
        });
        gifGlobalKb += kilobytes(home.path() / "global.gif");
        std::filesystem::remove(video);
        ++rounds;
    }
    if (rounds) {
        state.counters["export_s"] = ours / rounds;
        state.counters["ffmpeg_encode_s"] = peer / rounds;
        state.counters["export_ratio"] = ours / peer;
        state.counters["gif_s"] = gifOurs / rounds;
        state.counters["ffmpeg_gif_s"] = gifGlobal / rounds;
        state.counters["gif_ratio"] = gifOurs / gifGlobal;
        state.counters["gif_kb"] = gifKb / rounds;
        state.counters["ffmpeg_gif_kb"] = gifGlobalKb / rounds;
        state.counters["gif_size_ratio"] = gifKb / gifGlobalKb;
        state.counters["ffmpeg_per_frame_gif_s"] = gifPerFrame / rounds;
        state.counters["ffmpeg_per_frame_gif_kb"] = gifPerFrameKb / rounds;
    }
}
BENCHMARK(BM_AnimatedExportAndGifAgainstFfmpeg)
    ->ArgName("full_motion")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The export session alone over the same length and size with a hook that draws nothing: what the
// animated export costs before any compositing.
void BM_BlankExportSessionOfTheSameSize(benchmark::State& state)
{
    BenchHome home;
    for (auto _ : state) {
        auto composition = av::Composition::create();
        composition->addMutableTrack(av::MediaType::Video)->insertEmptyTimeRange({ av::Time::zero(), av::Time(5, 1) });
        av::VideoComposition videoComposition;
        videoComposition.renderSize = { 390, 520 };
        videoComposition.instructions.push_back({ { av::Time::zero(), av::Time(5, 1) }, {}, gfx::Color::black() });
        videoComposition.compositingHook = [](gfx::GraphicsContext&, const gfx::Image&, av::Time) {};
        auto session = av::ExportSession::create(composition, av::ExportSession::Preset::MediumQuality);
        auto output = home.path() / "blank.mp4";
        std::filesystem::remove(output);
        session->setOutputUrl(output);
        session->setShouldOptimizeForNetworkUse(true);
        session->setVideoComposition(videoComposition);
        bool done = false;
        session->exportAsynchronously([&] { base::DispatchQueue::main().async([&] { done = true; }); });
        home.runUntil([&] { return done; });
    }
}
BENCHMARK(BM_BlankExportSessionOfTheSameSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// (3) The enlarged still export (a 2000-pixel design) and vips writing the same bitmap as PNG.
void BM_EnlargedStillExportAgainstVips(benchmark::State& state)
{
    BenchHome home;
    auto host = std::make_shared<BenchHost>();
    auto canvas = animatedCanvas(host);
    // The GIF slot stays on the canvas as a still picture.
    canvas->objects().removeFromArrayObjects(*canvas->objects().arrayObjects().front());
    auto inputs = canvas->inputs();
    inputs.designItem = base::Json { { "item", { { "AllowCustom", true } } } };
    inputs.mEditMode = shell::LM_MODE::_DESIGN;
    canvas->setInputs(inputs);
    // Content 3000 pixels wide, in the same proportions: the export is drawn at its widest.
    canvas->updateCanvasLayout(3000, 3000 * canvas->heightReal() / canvas->widthReal());
    home.settle();
    double ours = 0, peer = 0, encode = 0;
    int rounds = 0;
    for (auto _ : state) {
        host->results.clear();
        Ref<gfx::Image> image;
        ours += secondsOf([&] {
            canvas->exporter().exportContent();
            if (!host->results.empty())
                image = host->results.front()->image;
        });
        if (!image) {
            state.SkipWithError("the export failed");
            break;
        }
        // The export's PNG of that bitmap, and vips writing the same bitmap (handed over as raw pixels, so
        // only its PNG write is timed) at the same compression level.
        std::vector<uint8_t> png;
        encode += secondsOf([&] { png = gfx::encodePng(*image).valueOrFixme(); });
        auto raw = home.path() / "still.v";
        auto source = home.path() / "still-source.png";
        FILE* file = std::fopen(source.c_str(), "wb");
        std::fwrite(png.data(), 1, png.size(), file);
        std::fclose(file);
        run("vips copy '" + source.string() + "' '" + raw.string() + "'");
        peer += secondsOf([&] {
            run("vips pngsave '" + raw.string() + "' '" + (home.path() / "vips.png").string() + "' --compression 6");
        });
        ++rounds;
    }
    if (rounds) {
        state.counters["still_export_s"] = ours / rounds;
        state.counters["png_encode_s"] = encode / rounds;
        state.counters["vips_pngsave_s"] = peer / rounds;
        state.counters["png_ratio"] = encode / peer;
    }
}
BENCHMARK(BM_EnlargedStillExportAgainstVips)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
