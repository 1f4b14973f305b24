/*
 * Puts one styled text object on a canvas, exports the canvas's objects to an in-memory container
 * and imports that container into a second canvas, then checks that text, font, curve, id and
 * position came through. The temporary home, main loop, screen, project store, text module and
 * test fonts are set up first, because the canvases and the import depend on them.
 */
#include <gtest/gtest.h>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "projects/store/LMProjectManager.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/TempHome.h"
#include "tests/text/TextTestSupport.h"
#include "text/LMTextObjectView.h"
#include "text/TextModule.h"

namespace {

// Text objects saved with the canvas's objects and read back into another canvas, through the document
// registry's "Text" kind.
TEST(TextCanvasDocumentTest, TextObjectsGoThroughTheCanvasDocument)
{
    testing_support::TempHome home;
    ui::testing::ManualMainLoop loop;
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    auto projectStore = testing_support::installProjectsInTestGroup();
    registerTextModule();
    text::testing::registerTestFonts();

    auto window = ui::Window::create();
    auto canvas = LMEditorView::loadFromNib({ 0, 0, 390, 600 });
    window->addSubview(canvas);
    auto inputs = canvas->inputs();
    inputs.mEditMode = shell::LM_MODE::_DESIGN;
    canvas->setInputs(inputs);
    canvas->setupEditor();
    auto object = LMTextObjectView::create({ 40, 60, 300, 300 });
    object->setSuperViewSize({ 360, 570 });
    object->setFont(text::testing::testFont(30, "VantorTest-Bold"));
    object->setText("Saved text");
    object->setCurveAngle(60);
    object->setObjectId("T1");
    // The object joins both the view tree and the canvas's object list. The second canvas is later
    // checked through that same list.
    canvas->imgView()->addSubview(object);
    canvas->objects().addToArrayObjects(object);

    ASSERT_TRUE(LMProjectManager::shared().createProjectFolder("1700000000500"));
    auto container = canvas->document().exportObjects("1700000000500", true);
    // Stops the test here if the count is wrong, since the next line indexes the first child.
    ASSERT_EQ(container["children"].size(), 1u);
    EXPECT_EQ(container["children"][0]["type"], "Text");

    auto reread = LMEditorView::loadFromNib({ 0, 0, 390, 600 });
    window->addSubview(reread);
    reread->document().importObjects("1700000000500", container, true, 1, 0, 0);
    ASSERT_EQ(reread->objects().arrayObjects().size(), 1u);
    auto* text = dynamic_cast<LMTextObjectView*>(reread->objects().arrayObjects()[0].get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Saved text");
    EXPECT_EQ(text->font()->fontName(), "VantorTest-Bold");
    EXPECT_EQ(text->curveAngle(), 60);
    EXPECT_EQ(text->objectId(), "T1");
    // Compared with the live object, not with a fixed 190 (40 + 300 / 2), so the check holds
    // whatever the setters did to the frame.
    EXPECT_NEAR(text->center().x, object->center().x, 1e-6);
}

} // namespace
