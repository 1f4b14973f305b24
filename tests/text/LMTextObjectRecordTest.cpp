/*
 * Round-trips text objects through JSON: toDictionary writes a record, load reads it into a fresh
 * object, and the results are compared by record or by getter. A record has a local and a web
 * form, and both directions take the project's id, so the fixture installs a project store and
 * creates a folder before a test body runs. One helper builds an object with many attributes set,
 * another reads a record back at a chosen scale. Further tests feed hand-written records with
 * absent, oversized or unusable values and check what the reader settles on.
 */
#include "text/LMTextObjectView.h"

#include <cmath>
#include <filesystem>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "projects/store/LMProjectManager.h"
#include "shell/HexColor.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/TempHome.h"
#include "tests/text/TextTestSupport.h"
#include "text/ZZYLabel.h"

namespace {

class TextObjectRecordTest : public ::testing::Test {
protected:
    // The store is installed before the shared manager is asked for a folder, and the test fonts
    // are registered before a test body asks for one by name.
    TextObjectRecordTest()
    {
        projectStore = testing_support::installProjectsInTestGroup();
        projectId = *LMProjectManager::shared().createNewProjectFolderForTesting();
        text::testing::registerTestFonts();
    }
    // A destructor body runs before the members are destroyed, so the registration is dropped
    // while the temporary home and the main loop still exist.
    ~TextObjectRecordTest() override { projectStore.reset(); }

    // Frame and super view size match those in dressedText and are set before load, so a
    // difference between the two objects comes from the record or from scale.
    Ref<LMTextObjectView> reread(const base::Json& record, bool isLocal, double scale = 1)
    {
        auto object = LMTextObjectView::create({ 0, 0, 300, 300 });
        object->setSuperViewSize({ 360, 800 });
        object->load(projectId, record, isLocal, scale);
        return object;
    }

    // Uses values away from a new object's defaults, such as a blue outline of width 3 instead of
    // black and 0, so that an attribute lost on the way shows up in the comparison.
    Ref<LMTextObjectView> dressedText()
    {
        auto object = LMTextObjectView::create({ 0, 0, 300, 300 });
        object->setSuperViewSize({ 360, 800 });
        object->setFont(text::testing::testFont(30, "VantorTest-Bold"));
        object->setText("Dressed\ntext");
        object->setCenter({ 120, 200 });
        object->setTransform(gfx::AffineTransform::makeRotation(0.25));
        object->setOpacity(0.75);
        object->setOutlineColor(gfx::Color { 0, 0, 1, 1 });
        object->setOutlineWidth(3);
        object->updateOutline();
        // The distance has to be above zero by the time updateShadow runs: a distance of 0
        // switches the shadow off.
        object->setShadowDistance(4);
        object->setShadowAngle(1);
        object->updateShadow();
        object->setShadowColor({ 0, 0, 0, 0.5 });
        object->setShadowRadius(5);
        object->setShadowOpacity(0.6);
        object->setEnableBackground(true);
        object->setTextBackgroundColor(gfx::Color { 1, 1, 0, 1 });
        object->setBackgroundCornerRadius(6);
        object->setLetterSpacing(2);
        object->setLineHeightScale(1.25);
        object->setTextAlignment(text::TextAlignment::Justified);
        object->setUnderlineEnabled(true);
        object->setFillColor(gfx::Color { 1, 0, 0, 1 });
        object->updateFill();
        object->setLocked(true);
        object->setTextAnimation(LM_Text_EFFECT_Type::_bottom_top, 1.5);
        return object;
    }

    // Takes the record by value, so the caller's copy keeps its id for the separate objectId()
    // check.
    static base::Json withoutId(base::Json record)
    {
        record.erase("id");
        return record;
    }

    testing_support::TempHome home;
    ui::testing::ManualMainLoop loop;
    base::SharedInstance<LMProjectManager>::Registration projectStore;
    std::string projectId;
};

TEST_F(TextObjectRecordTest, LocalAndWebRecordsReadBackAtScalesOneAndTwo)
{
    auto object = dressedText();
    for (bool isLocal : { true, false }) {
        SCOPED_TRACE(isLocal ? "local" : "web");
        auto record = object->toDictionary(projectId, isLocal);
        EXPECT_EQ(record["type"], "Text");
        EXPECT_EQ(record["style"]["_align"], "justify");
        if (!isLocal) {
            // The web reader takes the width of plain text from the wrap width.
            record["style"]["_wordWrapWidth"] = record["width"];
        }
        auto copy = reread(record, isLocal);
        auto again = copy->toDictionary(projectId, isLocal);
        // The wrap width was added above as input for the web reader, and the rewritten record is
        // not expected to hold it. Erasing an absent key does nothing, so both passes can share
        // this line.
        record["style"].erase("_wordWrapWidth");
        EXPECT_EQ(withoutId(again), withoutId(record)) << again.dump(1) << "\n" << record.dump(1);
        EXPECT_EQ(copy->textAlignment(), text::TextAlignment::Justified);
        EXPECT_EQ(copy->font(), object->font());
        EXPECT_EQ(copy->objectId(), record["id"].get<std::string>());

        // Scale 2 doubles the centre (120 to 240), font size (30 to 60), shadow distance (4 to 8),
        // outline width (3 to 6) and letter spacing (2 to 4). Shadow radius and background corner
        // radius keep their stored 5 and 6.
        auto doubled = reread(record, isLocal, 2);
        EXPECT_NEAR(doubled->center().x, 240, 1e-6);
        EXPECT_NEAR(doubled->font()->pointSize(), 60, 1e-6);
        EXPECT_NEAR(doubled->shadowDistance(), 8, 1e-6);
        EXPECT_NEAR(doubled->outlineWidth(), 6, 1e-6);
        EXPECT_NEAR(doubled->shadowRadius(), 5, 1e-6);
        EXPECT_NEAR(doubled->textBackgroundCornerRadius(), 6, 1e-6);
        EXPECT_NEAR(doubled->letterSpacing(), 4, 1e-6);
        // A rotation has a = cos and b = sin, so atan2(b, a) gives the angle back, and a uniform
        // positive scale in the transform would not change it.
        double rotation = std::atan2(doubled->transform().b, doubled->transform().a);
        EXPECT_NEAR(rotation, 0.25, 1e-6);
    }
    auto local = object->toDictionary(projectId, true);
    EXPECT_EQ(local["animation"]["type"], "Rise Up");
    EXPECT_EQ(reread(local, true)->textAnimation()->type, LM_Text_EFFECT_Type::_bottom_top);
}

TEST_F(TextObjectRecordTest, BubblesKeepTheirFontKindColourAndFlips)
{
    auto bubble = LMTextObjectView::create({ 0, 0, 300, 300 });
    bubble->setBubbleType(LM_BUBBLE_TYPE::thought);
    bubble->updateBubbleType();
    bubble->setFont(text::testing::testFont(30, "VantorTest-Italic"));
    bubble->setText("Think");
    bubble->setBubbleColor(gfx::Color { 0, 1, 0, 1 });
    bubble->updateBubbleImage();
    bubble->flipHorizontal();
    // Both bubbles are laid out before their picture widths are compared.
    bubble->layoutIfNeeded();
    auto record = bubble->toDictionary(projectId, true);
    EXPECT_EQ(record["bubbleType"], "bubble_thought");
    EXPECT_EQ(record["style"]["_strokeThickness"], 0);
    auto copy = reread(record, true);
    copy->layoutIfNeeded();
    EXPECT_EQ(copy->bubbleType(), LM_BUBBLE_TYPE::thought);
    EXPECT_EQ(copy->font()->fontName(), "VantorTest-Italic") << "the face, not the family";
    // Two hex digits each for red, green, blue and alpha: { 0, 1, 0, 1 } becomes 00 FF 00 FF.
    EXPECT_EQ(shell::hexString(*copy->bubbleColor()), "#00FF00FF");
    EXPECT_TRUE(copy->isFlipHorizontal());
    // The flip lives in the picture view's own transform as an x scale of -1.
    EXPECT_EQ(copy->bubbleImageView()->transform().a, -1);
    EXPECT_NEAR(copy->bubbleImageView()->bounds().width(), bubble->bubbleImageView()->bounds().width(), 1e-6);

    // The web form has no "isBubble": it reads back as plain text.
    auto web = reread(bubble->toDictionary(projectId, false), false);
    EXPECT_TRUE(web->isTextOrBubble());
}

TEST_F(TextObjectRecordTest, ReaderFallbacksAndHostileValues)
{
    struct Case {
        const char* name;
        base::Json record;
        std::function<void(LMTextObjectView&)> check;
    };
    const Case cases[] = {
        { "missing alpha is opaque", { { "text", "a" }, { "style", base::Json::object() } },
            [](LMTextObjectView& o) { EXPECT_EQ(o.opacity(), 1); } },
        { "missing font size takes the default",
            { { "text", "a" }, { "alpha", 1 }, { "style", { { "_fontName", "VantorTest-Regular" } } } },
            [](LMTextObjectView& o) { EXPECT_EQ(o.font()->pointSize(), 35); } },
        { "numeric web weight",
            { { "text", "a" },
                { "style",
                    { { "_fontFamily", "Vantor Test" }, { "_fontStyle", "normal" }, { "_fontWeight", 700 },
                        { "_fontSize", 20 } } } },
            [](LMTextObjectView& o) { EXPECT_EQ(o.font()->fontName(), "VantorTest-Bold"); } },
        { "wide and negative colour integers",
            { { "text", "a" }, { "outlineColor", 0x1FF0000 }, { "dropShadowColor", -5 },
                { "style", { { "_fill", 0xFFFFFFFFFF } } } },
            [](LMTextObjectView& o) {
                // Only the low 24 bits count: 0x1FF0000 loses its leading 1 and leaves FF0000.
                // Limiting the number to the largest colour would have given white.
                EXPECT_EQ(shell::hexString(*o.outlineColor()), "#FF0000FF");
                // Negative numbers become black. Keeping the low 24 bits of -5 would have given
                // FFFFFB.
                EXPECT_EQ(shell::hexString(o.shadowColor()), "#000000FF");
                // This number needs 40 bits, more than a 32-bit integer holds; its low 24 bits are
                // all set, which is white.
                EXPECT_EQ(shell::hexString(*o.fillColor()), "#FFFFFFFF");
            } },
        { "shadow switch with no distance", { { "dropShadowEnabled", true }, { "dropShadowDistance", 0 } },
            [](LMTextObjectView& o) { EXPECT_FALSE(o.enableShadow()); } },
        { "zero colour reads as black", { { "backgroundColor", 0 } },
            [](LMTextObjectView& o) { EXPECT_EQ(shell::hexString(*o.textBackgroundColor()), "#000000FF"); } },
        { "bubble image means talk", { { "isBubble", true }, { "bubbleImage", "x.png" } },
            [](LMTextObjectView& o) { EXPECT_EQ(o.bubbleType(), LM_BUBBLE_TYPE::talk); } },
        { "unknown animation", { { "animation", { { "type", "Fade" }, { "duration", 1 } } } },
            [](LMTextObjectView& o) { EXPECT_FALSE(o.textAnimation()); } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The web case is picked out by its name, so renaming it in the table means changing this
        // string too.
        bool isLocal = std::string(c.name) != "numeric web weight";
        auto object = reread(c.record, isLocal);
        c.check(*object);
    }
}

TEST_F(TextObjectRecordTest, FillImagesStayInTheProjectAndAreStoredOnce)
{
    auto object = dressedText();
    auto bitmap = gfx::BitmapContext::create({ 4, 4 }, 1).value();
    bitmap->context().setFillColor({ 0, 1, 0, 1 });
    bitmap->context().fillRect({ 0, 0, 4, 4 });
    object->setFillImage(bitmap->makeImage());
    object->updateFill();
    auto first = object->toDictionary(projectId, true);
    auto path = first["style"]["_fillImage"].get<std::string>();
    EXPECT_TRUE(path.starts_with("data/")) << path;
    // Written from the same object with no change in between, so the path from the first record
    // has to come back.
    auto second = object->toDictionary(projectId, true);
    EXPECT_EQ(second["style"]["_fillImage"], path) << "an unchanged image is not stored again";
    EXPECT_TRUE(reread(first, true)->fillImage());
    EXPECT_FALSE(reread(first, false)->fillImage()) << "web documents never read files";

    // References that leave the data folder are refused.
    for (const char* reference :
        { "data/../secret.png", "../other/data/x.png", "data/a/b.png", "/etc/passwd", "data/" }) {
        // In turn: a step up from inside data, a path starting outside it, a nested folder, an
        // absolute path, and the folder with no file name.
        SCOPED_TRACE(reference);
        // Each pass starts from the record that did load its image, so the reference alone decides
        // the outcome.
        auto record = first;
        record["style"]["_fillImage"] = reference;
        EXPECT_FALSE(reread(record, true)->fillImage());
    }
}

} // namespace
