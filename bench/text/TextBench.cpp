// Text object costs on user events: the font refit of a pinch step, shadow changes, and the bubble picture
// rebuilt on a slider step, each beside the plain work it is measured against; and long text laid out at a
// tenth and at all of its length, whose times should differ tenfold.
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/RenderTarget.h"
#include "text/BubbleImage.h"
#include "text/LMTextObjectView.h"
#include "text/ZZYLabel.h"

namespace {

// Repeats the sentence past 300 bytes and cuts it there. The text is plain ASCII, so the cut
// cannot split a character.
std::string longText()
{
    std::string text;
    while (text.size() < 300)
        text += "Keep calm and carry on, the quick brown fox jumps over the lazy dog. ";
    text.resize(300);
    return text;
}

// A label that notes the sizes its fit probes.
class ProbeLabel : public ZZYLabel {
public:
    using ZZYLabel::ZZYLabel;
    // Mutable because textHeight is const. Sizes are kept in probing order with repeats, so
    // replaying the list costs the same number of measures as the fit did.
    mutable std::vector<double> probes;
    double textHeight(double size) const override
    {
        probes.push_back(size);
        return ZZYLabel::textHeight(size);
    }
};

// Every text benchmark that needs an object starts from this one, laid out at 320 by 400 with the
// 300 byte text, so their setups differ only in what they change afterwards.
Ref<LMTextObjectView> textObject()
{
    auto object = LMTextObjectView::create({ 0, 0, 320, 400 });
    object->setSuperViewSize({ 360, 800 });
    object->setText(longText());
    object->setBounds({ 0, 0, 320, 400 });
    object->layoutTextContent();
    return object;
}

// The object is built once outside the loop. Each step then pays for the new bounds, the layout
// and the refit, to be read against BM_PlainMeasuresOfTheSameProbes.
void BM_RefitBothLabelsOnPinchStep(benchmark::State& state)
{
    auto object = textObject();
    double scale = 1;
    for (auto _ : state) {
        // Alternate two sizes, as a pinch moving back and forth does.
        scale = scale == 1 ? 1.05 : 1;
        object->setBounds({ 0, 0, 320 * scale, 400 * scale });
        object->layoutTextContent();
        object->refitFonts();
    }
}
BENCHMARK(BM_RefitBothLabelsOnPinchStep);

// The floor for the pinch step: records which sizes a fit tries, then times only the bare text
// measures at those sizes, without any label or view work.
void BM_PlainMeasuresOfTheSameProbes(benchmark::State& state)
{
    auto object = textObject();
    // The probes both labels make at the two sizes.
    std::vector<std::pair<double, std::vector<double>>> probesBySize;
    // The same two scales in the same order as the pinch benchmark, whose first step goes to 1.05.
    for (double scale : { 1.05, 1.0 }) {
        // The probe is the object's size less 30 each way: 306 by 390 at scale 1.05, and 290 by
        // 370 at scale 1.
        ProbeLabel probe({ 0, 0, (320 * scale) - 30, (400 * scale) - 30 });
        probe.setFont(object->lblOutlineText()->font());
        probe.setNumberOfLines(0);
        probe.setAttributedText(object->lblOutlineText()->attributedText());
        probe.adjustMinimumFontSize = 5;
        (void)probe.fittingFont();
        // The width is stored with its sizes because the replay must wrap the text at the width
        // the fit used.
        probesBySize.emplace_back(probe.bounds().width(), probe.probes);
    }
    auto string = object->lblOutlineText()->attributedText();
    size_t step = 0;
    for (auto _ : state) {
        // Even steps take the 1.05 probes and odd steps the 1.0 ones, so one iteration matches one
        // pinch step.
        auto& [width, probes] = probesBySize[step++ % 2];
        // Only one label was probed, so its list is replayed twice to account for both labels of
        // the object.
        for (int label = 0; label < 2; ++label) {
            for (double size : probes) {
                text::TextAttributes font;
                font.font = object->lblOutlineText()->font().withSize(size);
                // A fresh copy for each size, as addAttributes changes the string it is called on.
                // The font is set over the full length, and the height of 1e300 leaves only the
                // width to limit the text.
                auto measured = string;
                measured.addAttributes(font, { 0, measured.length() });
                benchmark::DoNotOptimize(text::TextLayout::boundingRect(measured, { width, 1e300 }));
            }
        }
    }
}
BENCHMARK(BM_PlainMeasuresOfTheSameProbes);

// The bitmap and the renderer are new on each call, so their creation is part of the measured
// time. DoNotOptimize keeps the finished image from being discarded as unused.
void renderObject(LMTextObjectView& object, double scale)
{
    auto bitmap = gfx::BitmapContext::create(object.bounds().size, scale).value();
    ui::LayerRenderer renderer(0, ui::RenderTarget::Picture);
    renderer.render(object.layer(), bitmap->context());
    benchmark::DoNotOptimize(bitmap->makeImage());
}

// The shadow benchmarks' text, its shadow 6 points away.
Ref<LMTextObjectView> shadowedText()
{
    auto object = textObject();
    object->setText("Shadowed words");
    object->setShadowDistance(6);
    object->updateShadow();
    return object;
}

// The baseline for the two shadow benchmarks: the same words and the same drawing, with no shadow
// set up.
void BM_RedrawWithoutShadow(benchmark::State& state)
{
    auto object = textObject();
    object->setText("Shadowed words");
    for (auto _ : state)
        renderObject(*object, 2);
}
BENCHMARK(BM_RedrawWithoutShadow);

void BM_ShadowColourAndOffsetChange(benchmark::State& state)
{
    auto object = shadowedText();
    object->setShadowRadius(20);
    // One drawing before the loop keeps the cost of the first one out of the timing. Inside the
    // loop the radius stays 20 while colour and angle change.
    renderObject(*object, 2);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        object->setShadowColor(flip ? gfx::Color(1, 0, 0) : gfx::Color(0, 0, 1));
        object->setShadowAngle(flip ? 0.5 : 1.0);
        object->updateShadow();
        renderObject(*object, 2);
    }
}
BENCHMARK(BM_ShadowColourAndOffsetChange);

void BM_ShadowReblurAtLargestRadius(benchmark::State& state)
{
    auto object = shadowedText();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        // Alternating 50 and 49.5 gives each iteration a radius different from the last, so a
        // picture blurred for the previous radius does not fit the new one.
        object->setShadowRadius(flip ? 50 : 49.5);
        renderObject(*object, 2);
    }
}
BENCHMARK(BM_ShadowReblurAtLargestRadius);

void BM_BubbleRedrawOnSliderStep(benchmark::State& state)
{
    double width = 1;
    for (auto _ : state) {
        // The width switches between 1.5 and 1, so no step asks for the same bubble as the step
        // before it.
        width = width == 1 ? 1.5 : 1;
        benchmark::DoNotOptimize(
            bubble_image::makeBubbleImage(LM_BUBBLE_TYPE::thought, gfx::Color::white(), gfx::Color::black(), width, 3));
    }
}
BENCHMARK(BM_BubbleRedrawOnSliderStep);

// The floor for the bubble redraw: the template is filled once, outside the loop, with the same
// white, black and 1.5 that a slider step uses, leaving only the SVG rendering to be timed. The
// span points into `text`, which therefore has to outlive the loop.
void BM_RenderFilledTemplate(benchmark::State& state)
{
    auto text
        = bubble_image::fillTemplate(*bubble_image::templateText(LM_BUBBLE_TYPE::thought), "#FFFFFF", "#000000", "1.5");
    for (auto _ : state) {
        benchmark::DoNotOptimize(gfx::renderSvg(
            std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), { 900, 750 }, 4096 * 4096));
    }
}
BENCHMARK(BM_RenderFilledTemplate);

// The first SVG with text each of four new threads draws, as each worker of the pool does with the home's
// canvas size tiles at launch: process CPU per round.
void BM_FirstSvgTextOfFourThreads(benchmark::State& state)
{
    const std::string tile = R"(<svg xmlns="http://www.w3.org/2000/svg" width="180" height="180">)"
                             R"(<rect x="10" y="10" width="160" height="160" rx="8" fill="none" stroke="#888"/>)"
                             R"(<text x="90" y="95" text-anchor="middle" font-family="sans-serif" font-weight="bold" )"
                             R"(font-size="12">1080x1080</text></svg>)";
    for (auto _ : state) {
        // New threads every round, because a thread that had already drawn text would no longer be
        // making its first drawing. They borrow `tile` by reference, which holds since all are
        // joined within the round.
        std::vector<std::thread> threads;
        for (int thread = 0; thread < 4; ++thread) {
            threads.emplace_back([&] {
                benchmark::DoNotOptimize(
                    gfx::renderSvg(std::span(reinterpret_cast<const uint8_t*>(tile.data()), tile.size()), {}, 1 << 20));
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
}
// The main thread mostly waits in join, so its own CPU time would miss the work. The process's CPU
// time includes the four threads.
BENCHMARK(BM_FirstSvgTextOfFourThreads)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One word of range(0) letters, wrapped at 300 points: broken between its letters on every line.
std::string oneLongWord(size_t letters)
{
    std::string word;
    // The letters run from a to z and start over, so index 26 is an a again. Without a space there
    // is no word boundary to wrap at.
    for (size_t i = 0; i < letters; ++i)
        word += static_cast<char>('a' + i % 26);
    return word;
}

// The string is prepared before the loop and a new layout is built in every iteration. From 1,000
// to 10,000 letters the time should grow about tenfold if the cost is linear.
void BM_LayOutOneLongWord(benchmark::State& state)
{
    text::TextAttributes attributes;
    attributes.font = text::Font::systemFont(30);
    text::AttributedString string(oneLongWord(static_cast<size_t>(state.range(0))), attributes);
    text::TextContainer container;
    container.size = { 300, text::TextContainer::kUnlimitedExtent };
    for (auto _ : state)
        benchmark::DoNotOptimize(text::TextLayout(string, container).usedRect());
}
BENCHMARK(BM_LayOutOneLongWord)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A text object given the long word, its fonts fitted and drawn, as opening a design with it does.
void BM_TextObjectOfOneLongWord(benchmark::State& state)
{
    auto word = oneLongWord(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // A new object each time, so the timing also contains its creation and the first layout
        // with the 300 byte text.
        auto object = textObject();
        object->setText(word);
        object->refitFonts();
        renderObject(*object, 2);
    }
}
BENCHMARK(BM_TextObjectOfOneLongWord)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One letter carrying range(0) combining acute accents.
void BM_LayOutLetterWithManyMarks(benchmark::State& state)
{
    std::string text = "a";
    // These two bytes are the UTF-8 form of U+0301, so 1,000 marks make a string of 2,001 bytes
    // that still has a single base letter.
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "\xCC\x81";
    text::TextAttributes attributes;
    attributes.font = text::Font::systemFont(30);
    text::AttributedString string(text, attributes);
    text::TextContainer container;
    container.size = { 300, text::TextContainer::kUnlimitedExtent };
    for (auto _ : state)
        benchmark::DoNotOptimize(text::TextLayout(string, container).usedRect());
}
BENCHMARK(BM_LayOutLetterWithManyMarks)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Members are constructed in the order they are declared, so `clock` has to stay above `loop`,
// which is built from it. The constructor body runs after both and can hand out the finished loop.
struct Setup {
    Setup()
    {
        text::FontRegistry::the().registerBundleFonts(base::Bundle::main().resourcePath());
        base::RunLoop::setMain(&loop);
    }
    base::ManualClock clock { 0 };
    base::RunLoop loop { clock };
};
// Built during static initialisation, so the fonts and the main run loop are in place before any
// benchmark body runs. It lives until the program exits, as the registered loop pointer requires.
const Setup kSetup;

} // namespace
