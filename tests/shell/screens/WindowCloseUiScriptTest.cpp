// Closing the window ends the app on a desktop: what the editing screen shows is stored first, as its Back button
// stores it, and the process may go once that is written.
#include <gtest/gtest.h>

#include "editor/LMEditorView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/ui/window/Application.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppDelegate.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

class WindowCloseUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // The program's own delegate hears the close.
    WindowCloseUiScriptTest() { ui::Application::shared().setDelegate(base::makeRef<shell::AppDelegate>()); }

    // The texts of the one stored project, or nothing when there is not exactly one.
    static std::optional<std::vector<std::string>> storedTexts()
    {
        auto listed = LMProjectManager::shared().listProjects();
        const auto& folder = LMProjectManager::shared().baseURL();
        if (!listed || listed->size() != 1u || !folder)
            return std::nullopt;
        auto bytes = base::readFile(*folder / listed->front() / LMProjectManager::kProjectFile);
        if (!bytes.hasValue())
            return std::nullopt;
        std::vector<std::string> texts;
        std::function<void(const base::Json&)> walk = [&](const base::Json& node) {
            if (node.is_object()) {
                auto type = node.find("type");
                auto text = node.find("text");
                if (type != node.end() && *type == "Text" && text != node.end() && text->is_string())
                    texts.push_back(node["text"].get<std::string>());
                for (const auto& [key, child] : node.items())
                    walk(child);
            } else if (node.is_array()) {
                for (const auto& child : node)
                    walk(child);
            }
        };
        walk(base::Json::parse(bytes.value(), nullptr, false));
        return texts;
    }
    static size_t storedProjectCount()
    {
        auto listed = LMProjectManager::shared().listProjects();
        return listed ? listed->size() : 0;
    }
};

TEST_P(WindowCloseUiScriptTest, ClosingTheWindowStoresTheOpenCanvasAsBackDoes)
{
    run(blankSquareCanvas() + R"(
tap #tool_Text
wait 0.4
tap #btnAddHeading
wait 0.4
type "Kept on close"
tap #btnOk
wait 0.4
screenshot 91-text-before-close
)",
        "text");
    ASSERT_TRUE(LMEditorView::current());
    ASSERT_EQ(storedProjectCount(), 0u);
    run("close", "close");
    EXPECT_EQ(storedTexts(), std::optional(std::vector<std::string> { "Kept on close" }))
        << "the close stored the canvas with its text before the app ended";
}

TEST_P(WindowCloseUiScriptTest, ClosingWithNothingChangedStoresNothingAndEndsTheScript)
{
    run(blankSquareCanvas(), "canvas");
    ASSERT_TRUE(LMEditorView::current());
    run("close", "close");
    EXPECT_EQ(storedProjectCount(), 0u) << "an unchanged canvas is no project";
    auto after = runner->run("tap #btnBack", "after");
    ASSERT_FALSE(after.hasValue()) << "nothing is delivered to a closed window";
    EXPECT_NE(after.error().message.find("the window is closed"), std::string::npos) << after.error().message;
}

INSTANTIATE_TEST_SUITE_P(Phone, WindowCloseUiScriptTest, ::testing::Values("iphone"));

} // namespace
