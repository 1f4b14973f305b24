// Draws the thumbnail of each design template the bundle's content index lists, with the editor's own
// canvas and renderer: each document is opened headless as a tapped template is, its pictures come from the
// content service inside the app, and the canvas is drawn into a PNG.
//   vantor-template-thumbnails BUNDLE OUT [WIDTH [PART/PARTS]]
// writes OUT/<thumbnail path of the index> (WIDTH pixels wide, for the template lists) and next to it the small
// thumbnail the home's rows show (BundledCatalogue::smallThumbnailOf, lossy WebP, which the launch decodes several
// times faster than PNG). A thumbnail newer than its document is kept. Beside them goes the templates' own index
// (BundledCatalogue::kindIndexFile), which the launch reads instead of the whole content index.
// A thumbnail with no see-through pixel is written without alpha, so it decodes as an opaque picture. Many to draw are
// split among a few copies of the program (each draws every PARTS-th template from PART), as drawing a canvas keeps one
// core busy. Fails (exit 1), naming the template, when a document does not open or names a picture or font the bundle
// does not have.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/screens/AppScreens.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorHost.h"
#include "editor/LMEditorView.h"
#include "editor/LMEffectView.h"
#include "platform/base/BackgroundWork.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/DataTask.h"
#include "platform/net/LocalService.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "services/BundledCatalogue.h"
#include "services/BundledContentService.h"
#include "text/LMTextObjectView.h"

namespace {

namespace fs = std::filesystem;

constexpr double kWorkLimitSeconds = 60;
// Fewer than this many to draw are drawn by the program alone.
constexpr std::size_t kDrawnAlone = 8;
constexpr unsigned kMostParts = 4;
// The home's template rows are at most 138 points tall (190-point rows less title and margin), their items
// never wider than tall, and a phone shows them at 3 pixels a point: the small thumbnail fits this square.
constexpr double kSmallThumbnailPixels = 414;
// Shown pixel for pixel: at this quality the lettering keeps its edges.
constexpr double kSmallThumbnailQuality = 0.9;

class QuietHost final : public LMEditorHost { };

// A home of its own for the run, so the canvas's settings and stores touch no one's files.
class ScratchHome {
public:
    ScratchHome()
    {
        std::string pattern = (fs::temp_directory_path() / "vantor-thumbnails-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data()))
            m_path = made;
        for (const char* name : { "HOME", "VANTOR_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            setenv(name, m_path.c_str(), 1);
        setenv("VANTOR_PHOTOS", (m_path / "photos").c_str(), 1);
    }
    ~ScratchHome()
    {
        std::error_code error;
        fs::remove_all(m_path, error);
    }

private:
    fs::path m_path;
};

bool isUpToDate(const fs::path& target, const fs::path& document)
{
    std::error_code error;
    auto made = fs::last_write_time(target, error);
    if (error)
        return false;
    return made >= fs::last_write_time(document, error) && !error;
}

// Both thumbnails of a template are newer than its document.
bool isUpToDate(const fs::path& out, const services::BundledItem& item, const fs::path& document)
{
    return isUpToDate(out / item.thumbnail, document)
        && isUpToDate(out / services::BundledCatalogue::smallThumbnailOf(item.thumbnail), document);
}

// The container drawn about `scale` pixels a point into whole pixels (a picture 331.2 pixels wide would leave a
// see-through last column), opaque when no pixel is see-through.
base::Expected<Ref<gfx::Image>> drawThumbnail(ui::Layer& layer, gfx::Size size, double scale)
{
    gfx::IntSize pixels { std::max(1, int(std::lround(size.width * scale))),
        std::max(1, int(std::lround(size.height * scale))) };
    ASSIGN_OR_RETURN(auto bitmap, gfx::BitmapContext::createWithPixels(pixels));
    bitmap->context().scale(pixels.width / size.width, pixels.height / size.height);
    layer.renderInContext(bitmap->context(), ui::RenderTarget::Picture);
    auto image = bitmap->makeImage();
    if (!image->opaqueAllOver())
        return image;
    // Every pixel is opaque: the same pixels copied onto an opaque bitmap, whose image has no alpha.
    ASSIGN_OR_RETURN(auto opaque, gfx::BitmapContext::createWithPixels(pixels, gfx::Opaque::Yes));
    opaque->context().drawImage(
        *image, { { 0, 0 }, { double(pixels.width), double(pixels.height) } }, gfx::BlendMode::Copy, 1);
    return opaque->makeImage();
}

bool writeEncoded(const base::Expected<std::vector<uint8_t>>& encoded, const fs::path& target)
{
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    return encoded.hasValue()
        && base::writeFileAtomically(
            target, std::string_view(reinterpret_cast<const char*>(encoded.value().data()), encoded.value().size()))
               .hasValue();
}

// What of the document the open canvas lacks: pictures that did not arrive, fonts the bundle has not.
std::vector<std::string> missingParts(LMEditorView& canvas, const base::Json& document)
{
    std::vector<std::string> missing;
    // A font the bundle lacks falls back to another family.
    std::vector<std::string> families;
    for (const auto& child : document["stage"]["children"]) {
        for (const auto& object : child.value("children", base::Json::array())) {
            if (auto* style = base::member(object, "style"); style && style->is_object())
                families.push_back(base::lowercased(base::stringOr(*style, "_fontFamily", "")));
        }
    }
    for (const auto& view : canvas.objects().arrayObjects()) {
        if (auto* effect = dynamic_cast<LMEffectView*>(view.get()); effect && !effect->image())
            missing.push_back("a picture of an object");
        if (auto* label = dynamic_cast<LMTextObjectView*>(view.get())) {
            auto font = label->font();
            if (!font
                || std::find(families.begin(), families.end(), base::lowercased(font->familyName())) == families.end())
                missing.push_back("the font of \"" + label->text() + "\"");
        }
    }
    for (const auto& child : document["stage"]["children"]) {
        if (base::stringOr(child, "knownObject", "") == "BackgroundContainer" && !child["children"].empty()
            && !canvas.inputs().image)
            missing.push_back("the background picture");
    }
    return missing;
}

// Runs the program once per part and waits for all; 0 when every part succeeded.
int drawInParts(char** argv, unsigned parts)
{
    std::vector<pid_t> children;
    for (unsigned part = 0; part < parts; ++part) {
        std::string share = std::to_string(part) + "/" + std::to_string(parts);
        std::vector<char*> arguments { argv[0], argv[1], argv[2], argv[3], share.data(), nullptr };
        pid_t child = 0;
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments.data(), environ) != 0) {
            std::cerr << "vantor-template-thumbnails: cannot start part " << share << "\n";
            continue;
        }
        children.push_back(child);
    }
    int result = children.size() == parts ? 0 : 1;
    for (pid_t child : children) {
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            result = 1;
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: vantor-template-thumbnails BUNDLE OUT [WIDTH]\n";
        return 2;
    }
    fs::path bundle = fs::absolute(argv[1]);
    fs::path out = fs::absolute(argv[2]);
    int width = argc > 3 ? std::atoi(argv[3]) : 480;
    unsigned part = 0;
    unsigned parts = 1;
    if (argc > 4 && std::sscanf(argv[4], "%u/%u", &part, &parts) != 2)
        parts = 0;
    if (width <= 0 || parts == 0 || part >= parts) {
        std::cerr << "usage: vantor-template-thumbnails BUNDLE OUT [WIDTH [PART/PARTS]]\n";
        return 2;
    }
    ScratchHome home;
    setenv("VANTOR_BUNDLE", bundle.c_str(), 1);

    auto indexText = base::readFile(bundle / "content" / "catalogue" / "index.json", 64 << 20);
    if (!indexText.hasValue()) {
        std::cout << "vantor-template-thumbnails: no content index in " << bundle << "; nothing to draw\n";
        return 0;
    }
    auto index = base::parseJson(indexText.value());
    // Listed without looking for the files: the thumbnails are what this program makes.
    auto catalogue = services::BundledCatalogue::fromJson(index ? *index : base::Json::object());
    const auto& templates = catalogue.items(services::BundledKind::Templates);
    if (argc <= 4) {
        // The templates' own index, written anew with every run (each follows a change of the bundle): the
        // launch reads it instead of the whole index.
        auto kindFile = services::BundledCatalogue::kindIndexFile(
            out / "content" / "catalogue" / "index.json", services::BundledKind::Templates);
        std::error_code error;
        fs::create_directories(kindFile.parent_path(), error);
        auto kindIndex = services::BundledCatalogue::kindIndex(
            index ? *index : base::Json::object(), services::BundledKind::Templates);
        if (!base::writeFileAtomically(kindFile, kindIndex.dump()).hasValue()) {
            std::cerr << "vantor-template-thumbnails: " << kindFile << " cannot be written\n";
            return 1;
        }
        std::size_t stale = std::count_if(templates.begin(), templates.end(),
            [&](const auto& item) { return !item.thumbnail.empty() && !isUpToDate(out, item, bundle / item.file); });
        unsigned cores = std::max(1u, std::thread::hardware_concurrency() / 2);
        if (stale > kDrawnAlone && cores > 1) {
            std::string widthText = std::to_string(width);
            char* arguments[] = { argv[0], argv[1], argv[2], widthText.data() };
            return drawInParts(arguments, std::min(cores, kMostParts));
        }
    }

    // Drawn at one pixel a point, the canvas as wide as the thumbnail: no picture is decoded or drawn larger
    // than the thumbnail shows it.
    gfx::Size area { double(width), double(width) * 1.8 };
    ui::Screen::main().configure({ area, 1, ui::UserInterfaceIdiom::Phone });
    text::FontRegistry::the().registerBundleFonts(bundle);
    base::HookRegistrations screens = registerAppScreens();
    base::RealClock clock;
    base::RunLoop loop(clock);
    base::ScopedMainRunLoop mainLoop(loop);
    services::BundledContentService content(bundle);
    auto served = net::LocalService::install(std::string(services::kBundledServiceHost),
        [&content](const net::Request& request) { return content.answer(request); });
    auto host = base::makeRef<QuietHost>();

    int drawn = 0;
    int failed = 0;
    int kept = 0;
    for (std::size_t number = part; number < templates.size(); number += parts) {
        const auto& item = templates[number];
        fs::path document = bundle / item.file;
        fs::path target = out / item.thumbnail;
        if (item.thumbnail.empty() || isUpToDate(out, item, document)) {
            ++kept;
            continue;
        }
        auto text = base::readFile(document, 16 << 20);
        auto json = text.hasValue() ? base::parseJson(text.value()) : std::nullopt;
        if (!json || !json->is_object()) {
            std::cerr << item.id << ": " << document << " is no project document\n";
            ++failed;
            continue;
        }
        auto window = ui::Window::create();
        auto canvas = LMEditorView::loadFromNib({ 0, 0, area.width, area.height });
        auto inputs = canvas->inputs();
        inputs.maxEditorSize = area;
        inputs.mEditMainVC = host;
        inputs.mEditMode = shell::LM_MODE::_DESIGN;
        inputs.isEditTemplate = true;
        inputs.webProjectInfo = *json;
        canvas->setInputs(inputs);
        window->addSubview(canvas);
        window->makeKeyAndVisible();
        canvas->setupEditor();
        if (auto finished
            = base::finishBackgroundWork(loop, kWorkLimitSeconds, [] { return net::DataTask::unfinishedCount(); });
            !finished.hasValue()) {
            std::cerr << item.id << ": " << finished.error().message << "\n";
            ++failed;
            continue;
        }
        auto missing = missingParts(*canvas, *json);
        for (const auto& part : missing)
            std::cerr << item.id << ": " << part << " is missing\n";
        auto container = canvas->viewMainImageContainer();
        auto size = container->bounds().size;
        if (!missing.empty() || size.width <= 0 || size.height <= 0) {
            ++failed;
            continue;
        }
        canvas->deselectAll();
        canvas->layoutIfNeeded();
        auto large = drawThumbnail(container->layer(), size, width / size.width);
        // Drawn from the canvas again rather than scaled down from the large one: one resampling less.
        auto small = drawThumbnail(container->layer(), size, kSmallThumbnailPixels / std::max(size.width, size.height));
        auto smallTarget = out / services::BundledCatalogue::smallThumbnailOf(item.thumbnail);
        if (!large.hasValue() || !small.hasValue() || !writeEncoded(gfx::encodePng(*large.value()), target)
            || !writeEncoded(gfx::encodeLossyWebp(*small.value(), kSmallThumbnailQuality), smallTarget)) {
            std::cerr << item.id << ": " << target << " or " << smallTarget << " cannot be written\n";
            ++failed;
            continue;
        }
        ++drawn;
        window = nullptr;
        ui::Application::shared().reset();
        loop.runUntilIdle();
    }
    std::cout << "vantor-template-thumbnails: " << drawn << " drawn, " << kept << " up to date, " << failed
              << " failed\n";
    return failed ? 1 : 0;
}
