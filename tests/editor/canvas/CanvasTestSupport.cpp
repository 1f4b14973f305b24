/*
 * Builds the surroundings the canvas tests run in and takes them down again. The constructor puts
 * the shared singletons into a known state and installs fresh project stores. The helpers that
 * return a ready canvas start from makeCanvas, fill in the inputs for their case and call
 * setupEditor last, so setup sees the finished inputs. Queued work runs when advance moves the
 * manual clock, so a test that saves must advance before it looks at the result.
 */
#include "tests/editor/canvas/CanvasTestSupport.h"

#include "editor/LMProgressHUD.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TraitCollection.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "shell/AppData.h"
#include "tests/support/ProjectStores.h"

namespace editor_canvas_test {

PostedNames::PostedNames(std::vector<std::string> names)
{
    for (auto& name : names) {
        // The callback holds this, so the recorder must stay at its address: copying is deleted,
        // and the destructor removes each observer before posted goes away.
        m_observers.push_back(base::NotificationCenter::defaultCenter().addObserver(
            name, [this](const base::Notification& notification) { posted.push_back(notification); }));
    }
}

PostedNames::~PostedNames()
{
    for (auto id : m_observers)
        base::NotificationCenter::defaultCenter().removeObserver(id);
}

size_t PostedNames::count(const std::string& name) const
{
    return std::count_if(posted.begin(), posted.end(), [&](const auto& n) { return n.name == name; });
}

CanvasTest::CanvasTest()
{
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    ui::TraitCollection::setCurrentStyle(ui::InterfaceStyle::Light);
    m_projectStores = testing_support::installFreshProjectStoresInTestGroup();
    LMRecentManager::shared();
    auto& appData = shell::AppData::shared();
    appData.enableExportProject = true;
    appData.appTarget = shell::LM_APP_TARGET::_VANTOR;
    appData.tempMemeStyle = shell::MEME_STYLE::_NONE;
    appData.me.reset();
    LMProgressHUD::resetCountsForTesting();
    m_host = base::makeRef<RecordingHost>();
}

CanvasTest::~CanvasTest()
{
    if (m_window)
        m_window = nullptr;
    ui::Application::shared().reset();
    // Pending work of the canvases (queued saves, records) runs before the stores go.
    m_loop.advance(1.0);
    // The hooks go while the loop and the temporary home still exist: members are destroyed after
    // this body, in reverse order, m_home last.
    m_projectStores.clear();
    LMProgressHUD::resetCountsForTesting();
}

Ref<LMEditorView> CanvasTest::makeCanvas(gfx::Size size)
{
    // The fixture holds one window, so a second canvas replaces the window of the first; the
    // earlier canvas lives on only through the reference its caller kept.
    m_window = ui::Window::create();
    auto canvas = LMEditorView::loadFromNib({ 0, 0, size.width, size.height });
    // A copy: changes to it reach the canvas only through setInputs.
    auto inputs = canvas->inputs();
    inputs.maxEditorSize = size;
    inputs.mEditMainVC = m_host;
    canvas->setInputs(inputs);
    m_window->addSubview(canvas);
    m_window->makeKeyAndVisible();
    return canvas;
}

Ref<LMEditorView> CanvasTest::makeSetUpCanvas(shell::LM_MODE mode, const Ref<gfx::Image>& image, gfx::Size size)
{
    auto canvas = makeCanvas(size);
    auto inputs = canvas->inputs();
    inputs.mEditMode = mode;
    inputs.image = image;
    canvas->setInputs(inputs);
    canvas->setupEditor();
    return canvas;
}

Ref<LMEditorView> CanvasTest::makeClipCanvas(
    shell::LM_MODE mode, shell::LM_EDIT_SOURCE_TYPE source, const std::filesystem::path& clip)
{
    auto canvas = makeCanvas();
    auto inputs = canvas->inputs();
    inputs.mEditMode = mode;
    inputs.editSourceType = source;
    inputs.editVideoURL = clip;
    canvas->setInputs(inputs);
    canvas->setupEditor();
    return canvas;
}

Ref<LMEditorView> CanvasTest::openSavedProject(const std::string& id)
{
    auto canvas = makeCanvas();
    auto inputs = canvas->inputs();
    inputs.localProjectId = id;
    canvas->setInputs(inputs);
    canvas->setupEditor();
    return canvas;
}

Ref<LMEditorView> CanvasTest::makePhotoCanvas()
{
    return makeSetUpCanvas(shell::LM_MODE::_PHOTO, makeImage(400, 300));
}

Ref<gfx::Image> CanvasTest::makeImage(int width, int height, gfx::Color tint)
{
    auto bitmap = gfx::BitmapContext::create({ double(width), double(height) }, 1);
    auto& context = bitmap.value()->context();
    for (int y = 0; y < height; ++y) {
        // Runs from 0 in the top row to 1 in the bottom row; a height of 1 takes 0, which avoids
        // dividing by zero. With the default tint, red goes from 0.2 to 1 and blue from 0.9 to
        // 0.45. A tint with red 1 and blue 0 stays flat.
        double t = height > 1 ? double(y) / (height - 1) : 0;
        context.setFillColor({ tint.red * (1 - t) + t, tint.green, tint.blue * (1 - t * 0.5), tint.alpha });
        context.fillRect({ 0, double(y), double(width), 1 });
    }
    return bitmap.value()->makeImage();
}

std::filesystem::path CanvasTest::projectsFolder() const
{
    return m_home.path() / "group" / "projects";
}

void CanvasTest::advance(double seconds)
{
    m_loop.advance(seconds);
}

} // namespace editor_canvas_test
