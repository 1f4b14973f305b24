// The collage panel's spacing slider dragged over a 20-cell collage in the editing screen: each tick is what a
// touch move does (the slider tells the panel, the panel sets the collage's spacing, the next layout pass lays
// the cells out again from the geometry kept for the layout). Read in the same run against one parse of the same
// layout SVG, against turning that SVG into cell geometry (parse, drawing size, layer tree), and against one
// displayed frame (16.7 ms at 60 Hz).
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/BenchCanvas.h"
#include "bench/support/EditScreenWindow.h"
#include "catalogues/screens/CatalogueScreens.h"
#include "catalogues/screens/LMEditCollageVC.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMEditorView.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "editor/screens/EditorScreens.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/SvgDocument.h"
#include "platform/host/HeadlessHost.h"
#include "platform/kit/RangeSlider.h"
#include "platform/kit/SvgLayerTree.h"
#include "platform/ui/Layer.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "tests/support/ViewById.h"

namespace {

// A collage editing screen on the layout, its cells holding photos, with the collage panel on its tool stack.
class CollageEditorScene {
public:
    CollageEditorScene()
    {
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
        m_window.hooks.add(registerCatalogueScreens());
        m_editor = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
        m_editor->canvasInputs.mEditMode = shell::LM_MODE::_COLLAGE;
        m_editor->canvasInputs.dicCollageInfo = base::Json { { "SVG_DATA", benchsupport::twentyCellLayout() },
            { "SVG_EDIT_LAYOUT", true }, { "HasBackground", false } };
        m_window.navigation->pushViewController(m_editor, false);
        m_window.host->settle();
        m_window.advance(1);
        auto canvas = m_editor->editorView();
        collage = canvas ? LMEditorViewCollage::collageViewOf(*canvas) : nullptr;
        panel = dynamic_cast<LMEditCollageVC*>(m_editor->navBottomTool()->topViewController());
        if (!collage || !panel || collage->arrayMaskViews().size() != 20)
            std::abort();
        benchsupport::fillCollageCells(*collage);
        m_window.host->settle();
    }

    CollageView* collage { nullptr };
    LMEditCollageVC* panel { nullptr };

private:
    benchsupport::EditScreenWindow m_window;
    Ref<LMEditMainVC> m_editor;
};

void BM_CollagePanelSpacingSliderTick(benchmark::State& state)
{
    CollageEditorScene scene;
    auto& slider = testing_support::viewById<kit::RangeSlider>(*scene.panel, "spacingSlider");
    int step = 0;
    for (auto _ : state) {
        double value = (step++ % 100) / 100.0;
        scene.panel->rangeSliderDidChange(slider, 0, value);
        scene.collage->layoutIfNeeded();
        benchmark::DoNotOptimize(scene.collage->layer().sublayers().data());
    }
    state.counters["cells"] = double(scene.collage->arrayMaskViews().size());
    state.counters["frame_ms"] = 1000.0 / 60;
}
BENCHMARK(BM_CollagePanelSpacingSliderTick)->Unit(benchmark::kMicrosecond);

// One parse of the layout SVG.
void BM_CollagePanelLayoutParse(benchmark::State& state)
{
    benchsupport::parseTwentyCellLayout(state);
}
BENCHMARK(BM_CollagePanelLayoutParse)->Unit(benchmark::kMicrosecond);

// The layout SVG turned into cell geometry: parsed, drawn at the collage's size and made into layers, which a
// tick no longer does.
void BM_CollagePanelLayoutParseToGeometry(benchmark::State& state)
{
    base::ManualClock clock { 100 };
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop mainLoop { loop };
    auto svg = benchsupport::twentyCellLayout();
    for (auto _ : state) {
        auto document = gfx::SvgDocument::parse(std::string_view(svg)).value();
        document->setSize({ 390, 312 });
        auto root = kit::makeLayerTree(document->layerTree());
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(BM_CollagePanelLayoutParseToGeometry)->Unit(benchmark::kMicrosecond);

} // namespace
