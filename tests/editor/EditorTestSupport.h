#pragma once

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "editor/HapticFeedback.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMObjectViewDelegate.h"
#include "tests/platform/ui/TouchDriver.h"

namespace editor_testing {

// A delegate that notes what the object tells it and answers the questions as the test sets them.
class RecordingObjectDelegate : public LMObjectViewDelegate {
public:
    std::vector<std::string> events;
    bool snapRotation { false };
    bool showMenu { false };

    void objectViewDidDelete(LMObjectView&) override { events.push_back("delete"); }
    void objectViewDidFlip(LMObjectView&) override { events.push_back("flip"); }
    void objectViewDidShowEditingHandles(LMObjectView&) override { events.push_back("show"); }
    void objectViewDidHideEditingHandles(LMObjectView&) override { events.push_back("hide"); }
    void objectViewDidBeginEditing(LMObjectView&) override { events.push_back("begin"); }
    void objectViewDidChangeEditing(LMObjectView&) override { ++changes; }
    void objectViewDidEndEditing(LMObjectView&) override { events.push_back("end"); }
    void objectViewUpdateAlignmentLines(LMObjectView&, bool) override { ++alignmentUpdates; }
    bool objectViewShouldShowPopoverMenu(LMObjectView&) override
    {
        events.push_back("menu?");
        return showMenu;
    }
    bool objectViewShouldSnapRotation(LMObjectView&) override { return snapRotation; }
    void objectViewShouldShowLoadingIndicator(LMObjectView&) override { events.push_back("loading"); }
    void objectViewShouldHideLoadingIndicator(LMObjectView&) override { events.push_back("loaded"); }

    int changes { 0 };
    int alignmentUpdates { 0 };
};

// Counts vibrations for the lifetime of one test.
class VibrationCounter {
public:
    VibrationCounter()
        : m_registration(installVibrationHandler([this] { ++count; }))
    {
    }
    int count { 0 };

private:
    base::Hook<void()>::Registration m_registration;
};

// The view tree an object lives in on the canvas: window > host (holds the outer handles) > canvas >
// image container > object, all unscaled, with the container at (0, 0) of a 400 x 600 canvas.
struct CanvasScene {
    ui::testing::ManualMainLoop loop;
    Ref<ui::View> window = ui::View::create({ 0, 0, 400, 700 });
    Ref<ui::View> host = ui::View::create({ 0, 0, 400, 700 });
    Ref<ui::View> canvas = ui::View::create({ 0, 50, 400, 600 });
    Ref<ui::View> container = ui::View::create({ 0, 0, 400, 600 });
    ui::testing::TouchDriver driver { loop, *window };
    Ref<RecordingObjectDelegate> delegate = std::make_shared<RecordingObjectDelegate>();
    VibrationCounter vibrations;

    CanvasScene()
    {
        window->addSubview(host);
        host->addSubview(canvas);
        canvas->addSubview(container);
    }

    // An image object of the given frame in the container, delegate set.
    Ref<LMImageObjectView> addImageObject(gfx::Rect frame)
    {
        auto object = LMImageObjectView::create(frame);
        object->setDelegate(delegate);
        container->addSubview(object);
        return object;
    }

    // Window coordinates of a point in the object's bounds.
    gfx::Point inWindow(const ui::View& view, gfx::Point point) const
    {
        return view.convertPointToView(point, nullptr);
    }
};

inline double degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

inline double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

inline double rotationOf(const ui::View& view)
{
    auto t = view.transform();
    return std::atan2(t.b, t.a);
}

} // namespace editor_testing

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string_view>

#include "editor/LMEffectView.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/LMEffectTextureLoader.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace editor_testing {

// Keeps the picture as `name` in $VANTOR_SCREENSHOT_DIR when that is set, for a person to look at.
inline void keepForALook(const gfx::Image& image, const char* name)
{
    const char* folder = std::getenv("VANTOR_SCREENSHOT_DIR");
    if (!folder)
        return;
    auto png = gfx::encodePng(image);
    ASSERT_TRUE(png.hasValue());
    (void)base::writeFile(std::filesystem::path(folder) / name,
        std::string_view(reinterpret_cast<const char*>(png.value().data()), png.value().size()));
}

// A picture of one colour.
inline Ref<gfx::Image> solidImage(int width, int height, gfx::Color color, double scale = 1)
{
    auto context = gfx::BitmapContext::create({ width / scale, height / scale }, scale).value();
    context->context().setFillColor(color);
    context->context().fillRect({ { 0, 0 }, { width / scale, height / scale } });
    return context->makeImage();
}

// An effect-bearing object like a collage cell: a plain content view filling the object, a photo (not a
// sticker), and the base's own flips, quarter turns and frame dictionary of the picture.
class TestCellView : public LMEffectView {
public:
    static Ref<TestCellView> create(gfx::Rect frame, bool setUpPicture = true)
    {
        auto view = Ref<TestCellView>(new TestCellView(frame));
        view->initWithFrame();
        if (setUpPicture)
            view->setupImageView(view->contentView().get());
        return view;
    }

    void setupContentView() override
    {
        auto content = ui::View::create(bounds());
        content->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        setContentView(content);
        addSubview(content);
    }

private:
    explicit TestCellView(gfx::Rect frame)
        : LMEffectView(frame)
    {
    }
};

// A texture loader whose fetches the test answers by hand.
class ManualTextureLoader {
public:
    ManualTextureLoader()
    {
        LMEffectTextureLoader::Configuration configuration;
        configuration.source = std::make_shared<Fetches>(*this);
        loader = std::make_unique<LMEffectTextureLoader>(std::move(configuration));
    }

    void answer(const std::string& name, Ref<gfx::Image> picture)
    {
        auto key = "https://content.example/effects/" + name;
        auto completion = std::move(answers.at(key));
        answers.erase(key);
        completion(std::move(picture));
    }

    std::vector<std::string> fetches;
    std::map<std::string, LMEffectTextureLoader::Completion> answers;
    std::unique_ptr<LMEffectTextureLoader> loader;

private:
    // Keeps each fetch for answer().
    class Fetches final : public LMEffectTextureLoader::Source {
    public:
        explicit Fetches(ManualTextureLoader& owner)
            : m_owner(owner)
        {
        }
        std::optional<base::Url> baseURL() const override
        {
            return base::Url::parse("https://content.example/effects/");
        }
        void fetch(const base::Url& url, LMEffectTextureLoader::FetchLimits,
            LMEffectTextureLoader::Completion completion) override
        {
            m_owner.fetches.push_back(url.absoluteString());
            m_owner.answers[url.absoluteString()] = std::move(completion);
        }

    private:
        ManualTextureLoader& m_owner;
    };
};

// What the object's image view shows once the main queue has delivered the last rendered frame.
inline Ref<gfx::Image> shownPicture(ui::testing::ManualMainLoop& loop, LMEffectView& view)
{
    loop.runUntilIdle();
    return view.renderedImageForTesting();
}

} // namespace editor_testing
