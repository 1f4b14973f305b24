// Every design template of the bundle opened as a tapped template is: its document read by the canvas, its
// pictures fetched from the content service inside the app, and nothing it names missing.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorHost.h"
#include "editor/LMEditorView.h"
#include "editor/LMEffectView.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/net/LocalService.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "projects/store/LMProjectManager.h"
#include "services/BundledContentService.h"
#include "shell/AppData.h"
#include "tests/support/Idle.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/TempHome.h"
#include "text/LMTextObjectView.h"
#include "text/TextModule.h"

namespace {

using services::BundledContentService;
using services::BundledKind;

// Overrides nothing, so the canvas gets a host with the base class's behaviour and no editing
// screen around it.
class QuietHost final : public LMEditorHost { };

class BundledTemplateDocumentsTest : public testing::Test {
protected:
    BundledTemplateDocumentsTest()
    {
        ui::Screen::main().configure(ui::Screen::Configuration::phone());
        text::FontRegistry::the().registerBundleFonts(testing_support::bundlePath());
        registerTextModule();
        shell::AppData::shared().enableExportProject = true;
    }
    // The body runs before any member is destroyed, so the loop can still finish what the reset
    // leaves pending while the content service and the stores exist.
    ~BundledTemplateDocumentsTest() override
    {
        ui::Application::shared().reset();
        loop.runUntilIdle();
    }

    // The order of these members matters: they are built from the top down and destroyed from the
    // bottom up. The loop refers to the clock, so the clock comes first.
    testing_support::TempHome home;
    base::ManualClock clock { 100 };
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop mainLoop { loop };
    base::HookRegistrations stores = testing_support::installFreshProjectStores();
    BundledContentService content { testing_support::bundlePath() };
    // The handler reaches content through this, so the registration stays declared after content
    // and is destroyed before it.
    net::LocalService::Registration served = net::LocalService::install(std::string(services::kBundledServiceHost),
        [this](const net::Request& request) { return content.answer(request); });
    Ref<QuietHost> host = base::makeRef<QuietHost>();
};

// The families the document's texts ask for, lower-cased.
std::set<std::string> familiesOf(const base::Json& stickers)
{
    std::set<std::string> families;
    for (const auto& object : stickers["children"]) {
        // Objects without a style object are skipped, and texts that share a family give one
        // entry.
        if (auto* style = base::member(object, "style"); style && style->is_object())
            families.insert(base::lowercased(base::stringOr(*style, "_fontFamily", "")));
    }
    return families;
}

// The template categories of the bundle, one test each so no single test opens them all.
const char* const kCategories[] = { "Birthday", "Quotes", "Invitations", "Sale & Announcements", "Social Posts",
    "Stories", "Holidays", "Memes", "Love" };

class BundledTemplateCategoryTest : public BundledTemplateDocumentsTest,
                                    public testing::WithParamInterface<const char*> { };

// No template is left out of the table above.
TEST_F(BundledTemplateDocumentsTest, EveryTemplateBelongsToACategoryOpenedBelow)
{
    const auto& templates = content.catalogue().items(BundledKind::Templates);
    ASSERT_GE(templates.size(), 60u) << "the bundle's templates (scripts/make-template-content)";
    std::set<std::string> tested(std::begin(kCategories), std::end(kCategories));
    std::set<std::string> categories;
    for (const auto& item : templates) {
        categories.insert(item.category);
        // This catches a category missing from the table; a table name without templates fails in
        // the parameterized test instead.
        EXPECT_TRUE(tested.contains(item.category)) << item.id << " in " << item.category;
    }
    EXPECT_GE(categories.size(), 8u);
}

TEST_P(BundledTemplateCategoryTest, EachTemplateOpensWithEachPictureAndFontItNames)
{
    auto inCategory = content.catalogue().inCategory(BundledKind::Templates, GetParam());
    // Without this, a category with no templates would pass, because the loop below would check
    // nothing.
    ASSERT_FALSE(inCategory.empty());
    for (const auto* entry : inCategory) {
        const auto& item = *entry;
        // Adds the template's id to each failure in this pass, since one test goes through a whole
        // category.
        SCOPED_TRACE(item.id);
        auto text = base::readFile(testing_support::bundlePath() / item.file);
        ASSERT_TRUE(text.hasValue());
        auto document = base::parseJson(text.value());
        ASSERT_TRUE(document && document->is_object());
        // Points into document, which therefore has to stay alive and unchanged until the checks
        // at the end of the pass.
        const base::Json* stickers = nullptr;
        bool hasBackground = false;
        for (const auto& child : (*document)["stage"]["children"]) {
            auto known = base::stringOr(child, "knownObject", "");
            if (known == "StickerContainer")
                stickers = &child;
            // A background container without children does not count, so no background picture is
            // expected for it below.
            if (known == "BackgroundContainer")
                hasBackground = !child["children"].empty();
        }
        ASSERT_TRUE(stickers);

        auto window = ui::Window::create();
        auto canvas = LMEditorView::loadFromNib({ 0, 0, 390, 700 });
        // This is a copy: the changes reach the canvas only through setInputs, which has to come
        // before setupEditor.
        auto inputs = canvas->inputs();
        inputs.maxEditorSize = { 390, 700 };
        inputs.mEditMainVC = host;
        inputs.isEditTemplate = true;
        inputs.webProjectInfo = *document;
        canvas->setInputs(inputs);
        window->addSubview(canvas);
        window->makeKeyAndVisible();
        canvas->setupEditor();
        // The checks below need the pictures to have arrived, so the loop runs until nothing is
        // pending.
        ASSERT_TRUE(testing_support::waitUntilIdle(loop));

        // The canvas takes the design's size and every object of the document.
        auto area = canvas->viewMainImageContainer()->bounds().size;
        ASSERT_GT(area.width, 0);
        // Compares proportions, not sizes, as the design is scaled to the editor. A 1000 by 1500
        // design expects 1.5: an area of 390 by 585 gives exactly that, while 390 by 600 gives
        // 1.54 and fails.
        EXPECT_NEAR(area.height / area.width, double(item.height) / item.width, 0.01);
        const auto& objects = canvas->objects().arrayObjects();
        // Objects that are neither pictures nor texts are checked by this count alone.
        EXPECT_EQ(objects.size(), (*stickers)["children"].size());
        // One set serves the whole document; both sides are lower-cased, so a difference in case
        // does not fail the check.
        auto families = familiesOf(*stickers);
        for (const auto& view : objects) {
            if (auto* picture = dynamic_cast<LMEffectView*>(view.get())) {
                EXPECT_TRUE(picture->image()) << "a picture did not arrive";
            }
            if (auto* label = dynamic_cast<LMTextObjectView*>(view.get())) {
                // Stops the test here, because the next check dereferences the font.
                ASSERT_TRUE(label->font());
                // A family the bundle lacks would fall back to another one.
                EXPECT_TRUE(families.contains(base::lowercased(label->font()->familyName())))
                    << label->text() << " in " << label->font()->familyName();
                EXPECT_FALSE(label->text().empty());
            }
        }
        // The background picture is held in the canvas's inputs, not among its objects, so the
        // loop above does not cover it.
        if (hasBackground) {
            EXPECT_TRUE(canvas->inputs().image) << "the background picture did not arrive";
        }
        // The same clearing as in the destructor, done after each template so that the next one
        // starts without this one's window or pending work.
        window = nullptr;
        ui::Application::shared().reset();
        loop.runUntilIdle();
    }
}

// GoogleTest does not accept spaces or punctuation in a parameter's name, so "Sale &
// Announcements" becomes "SaleAnnouncements". The results have to stay distinct and non-empty.
std::string categoryName(const testing::TestParamInfo<const char*>& info)
{
    std::string name;
    for (char c : std::string_view(info.param)) {
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char can hold.
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Categories, BundledTemplateCategoryTest, testing::ValuesIn(kCategories), categoryName);

} // namespace
