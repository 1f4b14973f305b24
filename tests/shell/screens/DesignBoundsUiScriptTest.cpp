// A stored project past a text's bound, opened from the projects tab: the person gets the design back cut, is told
// once, and finds the design as it was kept beside the project.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/ui/screens/AlertController.h"
#include "projects/store/LMProjectManager.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "text/LMTextObjectView.h"

namespace {

class DesignBoundsUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // The alert in front, if any.
    ui::AlertController* alert() const
    {
        ui::ViewController* screen = window->rootViewController();
        while (screen && screen->presentedViewController())
            screen = screen->presentedViewController();
        return dynamic_cast<ui::AlertController*>(screen);
    }
    // Back from the canvas, and the first save's notice closed when it shows.
    void back(const char* name)
    {
        run("tap #btnBack\nsettle\nwait 1.0", name);
        if (host->findView("Got it"))
            run("tap \"Got it\"\nwait 0.5", "notice");
        ASSERT_FALSE(host->findView("#btnShare")) << name << ": Back leaves the editing screen";
    }
    // The one text object's text, or what the canvas holds instead.
    static std::string onlyText(LMEditorView& canvas)
    {
        const auto& objects = canvas.objects().arrayObjects();
        auto* text = objects.size() == 1 ? dynamic_cast<LMTextObjectView*>(objects[0].get()) : nullptr;
        return text ? text->text() : std::to_string(objects.size()) + " objects";
    }
};

TEST_P(DesignBoundsUiScriptTest, AProjectPastATextsBoundOpensCutSaysSoAndKeepsTheOriginal)
{
    auto canvas = canvasAfter(blankSquareCanvas(), "blank");
    ASSERT_TRUE(canvas);
    canvas->document().setHasEdits(true);
    canvas = nullptr;
    back("stored");
    auto listed = LMProjectManager::shared().listProjects();
    ASSERT_TRUE(listed && listed->size() == 1u);
    const auto& projects = LMProjectManager::shared().baseURL();
    ASSERT_TRUE(projects);
    auto folder = *projects / listed->front();
    auto file = folder / LMProjectManager::kProjectFile;

    // The stored design with a text longer than a text holds, as an older version or another program wrote it.
    auto document = base::parseJson(base::readFile(file).value());
    ASSERT_TRUE(document);
    base::Json text { { "type", "Text" }, { "id", "long" }, { "x", 150 }, { "y", 150 }, { "width", 200 },
        { "height", 120 }, { "alpha", 1 }, { "text", std::string(11050, 'a') } };
    (*document)["stage"]["children"].push_back(base::Json {
        { "type", "Container" }, { "knownObject", "StickerContainer" }, { "children", base::Json::array({ text }) } });
    ASSERT_TRUE(base::writeFile(file, document->dump()).hasValue());
    auto stored = base::readFile(file).value();

    auto cut = reopenFirstProject("wait 1.0\nsettle", "opened-cut");
    ASSERT_TRUE(cut);
    EXPECT_EQ(onlyText(*cut), std::string(10000, 'a'));
    auto* said = alert();
    ASSERT_TRUE(said);
    auto kept = folder / LMCanvasDocument::kKeptWholeFolder;
    EXPECT_EQ(said->message(),
        "This design holds more than the editor can open, so part of it was left out: a text of 11,050 characters "
        "was cut to the 10,000 a text can hold. The design as it was is kept whole in \u201C"
            + kept.string() + "\u201D.");
    auto original = base::readFile(kept / LMProjectManager::kProjectFile);
    ASSERT_TRUE(original.hasValue());
    EXPECT_TRUE(original.value() == stored);
    run("screenshot 91-cut-said\ntap \"OK\"\nwait 0.5", "said");
    cut = nullptr;

    back("saved-cut");
    auto again = reopenFirstProject("wait 1.0\nsettle", "reopened");
    ASSERT_TRUE(again);
    EXPECT_FALSE(alert()) << "the cut design was saved";
    EXPECT_EQ(onlyText(*again), std::string(10000, 'a'));
    EXPECT_TRUE(base::readFile(kept / LMProjectManager::kProjectFile).value() == stored);
    run("screenshot 92-reopened", "reopened-shot");
}

INSTANTIATE_TEST_SUITE_P(Phone, DesignBoundsUiScriptTest, ::testing::Values("iphone"));

} // namespace
