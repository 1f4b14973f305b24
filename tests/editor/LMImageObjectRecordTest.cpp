/*
 * Tests how a canvas picture object is written to a JSON record and read back. The fixture
 * installs a project store in a temporary home with one project folder. Tests build an object in
 * the scene and write it with toDictionary, or hand-write a record, then pass the record to reread
 * and check the restored object. A Boolean picks the form on both sides: true for the local one,
 * whose pictures are references into the project's data, false for the web one.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>

#include "editor/LMDocumentPaths.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/base/PercentEncoding.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "projects/store/LMProjectManager.h"
#include "shell/HexColor.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/Idle.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/TempHome.h"

namespace {

using editor_testing::CanvasScene;
using editor_testing::solidImage;
using ui::testing::pointsNear;
using ui::testing::rectsNear;

// A temporary home with the project store set up and one project folder.
class ImageObjectRecordTest : public ::testing::Test {
protected:
    // The store has to be installed first, because the next line reaches it through shared() to
    // make the project folder.
    ImageObjectRecordTest()
    {
        projectStore = testing_support::installProjectsInTestGroup();
        projectId = *LMProjectManager::shared().createNewProjectFolderForTesting();
    }
    // The destructor body runs before the members are destroyed, so the store's registration ends
    // while the scene and the temporary home still exist.
    ~ImageObjectRecordTest() override { projectStore.reset(); }

    // A fresh object read from the record, as the canvas makes one.
    Ref<LMImageObjectView> reread(const base::Json& record, bool isLocal, double scale = 1)
    {
        // The 300 by 300 frame is only a starting value that restore replaces; a record without
        // sizes ends at 30 by 30.
        auto object = LMImageObjectView::create({ 0, 0, 300, 300 });
        // Set before restore, because restoring can already report to the delegate: a web picture
        // gives "loading" and "loaded".
        object->setDelegate(scene.delegate);
        object->restore(projectId, record, isLocal, scale);
        scene.container->addSubview(object);
        return object;
    }

    // A fully dressed sticker.
    Ref<LMImageObjectView> dressedObject()
    {
        // The frame is 30 larger than the content in both directions, so 130 by 90 holds a picture
        // area of 100 by 60, and those are the sizes the record carries.
        auto object = scene.addImageObject({ 50, 80, 130, 90 });
        object->setImage(solidImage(20, 12, gfx::Color(1, 0.5, 0)), std::nullopt, false);
        object->setTransform(gfx::AffineTransform::makeRotation(0.25));
        object->contentView()->setAlpha(0.75);
        object->setOutlineWidth(3);
        object->setOutlineColor(gfx::Color(0, 0, 1));
        object->setShadowDistance(4);
        // In radians; the record holds whole degrees, so 1 (57.29…) is written as 57.
        object->setShadowAngle(1);
        object->setShadowColor(gfx::Color(0, 0, 0, 0.5));
        object->setShadowRadius(5);
        // Called once distance, angle, colour and radius are set, so the shadow is made from their
        // final values.
        object->updateDropShadow();
        object->setEnableBackground(true);
        object->setLocked(true);
        // Only the contrast item is selected and changed, which is why the record's imageSettings
        // holds contrast and nothing else.
        for (auto& item : object->mAdjustList()) {
            if (item->type == LM_ADJUST_TYPE::_CONTRAST) {
                item->selected = true;
                item->value = 1.25;
            }
        }
        // The effect has a single step, so together with contrast a restored copy has two filters.
        // The last argument comes back as the effect's "zoom".
        object->applyEffect(base::Json { { "Name", "Warm" }, { "Effect", { { { "filter", "sepia" } } } } }, false, 0.5);
        return object;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    testing_support::TempHome home;
    base::SharedInstance<LMProjectManager>::Registration projectStore;
    CanvasScene scene;
    std::string projectId;
};

// Drops both picture references so that the rest of two records can be compared. The record is
// taken by value, and the caller's own keeps its references.
base::Json withoutFiles(base::Json record)
{
    record.erase("dataUrl");
    record.erase("fillImage");
    return record;
}

// Writes a dressed object, restores a copy and writes that again: the second record must match the
// first, so saving a reopened project changes nothing in it.
TEST_F(ImageObjectRecordTest, LocalRecordReadsBackToTheSameRecord)
{
    auto object = dressedObject();
    object->setBasicShape(true);
    object->setupFillContainer();
    object->updateFill(gfx::Color(0, 1, 0), solidImage(6, 6, gfx::Color(1, 0, 1)), std::nullopt);
    object->setFillImageTransformForTesting(0.5, 1.5);

    auto record = object->toDictionary(projectId, true);
    EXPECT_EQ(record["type"], "Sprite");
    // The number types are checked as well as the values, since 100 and 100.0 are different text
    // in the saved record.
    EXPECT_TRUE(record["width"].is_number_float());
    EXPECT_DOUBLE_EQ(record["width"].get<double>(), 100);
    EXPECT_DOUBLE_EQ(record["height"].get<double>(), 60);
    EXPECT_TRUE(record["blendMode"].is_number_integer());
    EXPECT_TRUE(record["dropShadowRotation"].is_number_integer());
    EXPECT_EQ(record["dropShadowRotation"], 57) << "degrees cut toward zero";
    EXPECT_EQ(record["dropShadowEnabled"], true);
    EXPECT_EQ(record["imageSettings"], base::Json({ { "contrast", 1.25 } }));
    EXPECT_EQ(record["appliedEffect"]["zoom"], 0.5);
    auto dataUrl = record["dataUrl"].get<std::string>();
    EXPECT_TRUE(isProjectDataReference(dataUrl));
    // Writing also has an effect on the object: it now knows the project file that its picture was
    // stored in.
    EXPECT_EQ(object->imageLocalUrl(), dataUrl);
    EXPECT_FALSE(object->objectId()) << "the written id is not kept on the object";
    EXPECT_TRUE(isProjectDataReference(record["fillImage"].get<std::string>()));

    auto copy = reread(record, true);
    ASSERT_TRUE(copy->image());
    EXPECT_EQ(copy->image()->pixelSize(), object->originalImage()->pixelSize());
    EXPECT_EQ(copy->fillImage()->pixelSize(), object->fillImage()->pixelSize());
    EXPECT_TRUE(pointsNear(copy->center(), object->center()));
    EXPECT_FALSE(copy->isSelected());
    EXPECT_EQ(copy->mEffectFilters().size(), 2u) << "effect step and the contrast adjustment";
    auto again = copy->toDictionary(projectId, true);
    EXPECT_EQ(again["dataUrl"], record["dataUrl"]) << "an unchanged picture read back names the file it came from";
    // Comparing the dumped text also catches a number that changed type on the way, such as 57
    // becoming 57.0.
    EXPECT_EQ(withoutFiles(again).dump(), withoutFiles(record).dump());
}

// The web form picks dataUrl from the object's two addresses. An address on the maker's host is
// kept, one on another host gives way to the local path, and an inline picture stays as it is.
TEST_F(ImageObjectRecordTest, WebRecordReferencesThePicture)
{
    struct Case {
        const char* name;
        std::string webUrl;
        std::string localUrl;
        std::string expected;
    };
    const Case cases[] = {
        { "sticker from the maker's host", "https://cdn." + std::string(kMakersWebDomain) + "/s/cat.png", "data/a.png",
            "https://cdn." + std::string(kMakersWebDomain) + "/s/cat.png" },
        { "picked photo", "https://elsewhere.example/p.png", "data/photo.png", "data/photo.png" },
        { "inline svg", "data:image/svg+xml;utf8,%3Csvg%2F%3E", "", "data:image/svg+xml;utf8,%3Csvg%2F%3E" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = scene.addImageObject({ 0, 0, 100, 100 });
        object->setImageWebUrl(c.webUrl);
        object->setImageLocalUrl(c.localUrl);
        auto record = object->toDictionary(projectId, false);
        EXPECT_EQ(record["dataUrl"], c.expected);
        EXPECT_FALSE(record.contains("webUrl"));
        EXPECT_FALSE(record.contains("imageSettings"));
        EXPECT_FALSE(record.contains("outlineWidth"));
        // The exact count makes a key added to the web form fail here, even when no other check
        // names it.
        EXPECT_EQ(record.size(), 15u);
    }
}

// A missing dropShadowEnabled counts as on, while a value that is present must be a real Boolean:
// the number 1 reads as off and the distance becomes 0.
TEST_F(ImageObjectRecordTest, ShadowOffsetSurvivesAReload)
{
    struct Case {
        const char* name;
        // Empty means the key is left out of the record, which differs from writing false.
        std::optional<base::Json> enabled;
        double expectedDistance;
    };
    const Case cases[] = {
        { "written as enabled", true, 8 },
        { "older record without the key", std::nullopt, 8 },
        { "switched off", false, 0 },
        { "not a Boolean", 1, 0 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        base::Json record = { { "type", "Sprite" }, { "width", 50.0 }, { "height", 50.0 }, { "alpha", 1.0 },
            { "dropShadowDistance", 4.0 } };
        if (c.enabled)
            record["dropShadowEnabled"] = *c.enabled;
        // Scale 2 turns the recorded distance of 4 into 8.
        auto object = reread(record, true, 2);
        EXPECT_DOUBLE_EQ(object->shadowDistance(), c.expectedDistance);
        if (c.expectedDistance > 0) {
            // The record has no angle, so the fallback of 45 degrees applies: 8 × cos 45° is about
            // 5.66.
            EXPECT_NEAR(object->contentView()->layer().shadowOffset().width, 8 * std::cos(std::numbers::pi / 4), 1e-9);
        }
    }
}

TEST_F(ImageObjectRecordTest, MissingValuesTakeTheirFallbacks)
{
    auto object = reread({ { "type", "Sprite" } }, true);
    // With no width or height the content is empty, and only the frame's extra 30 is left.
    EXPECT_TRUE(rectsNear(object->bounds(), { 0, 0, 30, 30 }));
    EXPECT_DOUBLE_EQ(object->contentView()->alpha(), 0) << "no alpha reads as 0";
    EXPECT_FALSE(object->hasImage());
    EXPECT_DOUBLE_EQ(object->shadowAngle(), std::numbers::pi / 4);
    EXPECT_FALSE(object->enableBackground());
    EXPECT_EQ(object->objectBackgroundColor()->alpha, 0);

    auto fresh = scene.addImageObject({ 0, 0, 100, 100 });
    // A missing outline colour does not survive the round trip: it is written as the integer 0,
    // which reads back as a colour.
    fresh->setOutlineColor(std::nullopt);
    auto record = fresh->toDictionary(projectId, true);
    EXPECT_EQ(record["outlineColor"], 0);
    EXPECT_EQ(record["dropShadowRotation"], 45);
    EXPECT_EQ(record["dropShadowEnabled"], false);
    EXPECT_FALSE(record.contains("appliedEffect"));
    auto back = reread(record, true);
    EXPECT_EQ(back->outlineColor(), gfx::Color(0, 0, 0, 1)) << "the Int 0 reads as opaque black";
    EXPECT_DOUBLE_EQ(back->shadowAngle(), std::numbers::pi / 4);
}

// At scale 2 the size 50 by 40 becomes 100 by 80, the centre (100, 60) becomes (200, 120), the
// outline 3 becomes 6 and the shadow distance 5 becomes 10. The blur stays 4.
TEST_F(ImageObjectRecordTest, ImportScaleAppliesToSizesButNotToTheBlur)
{
    base::Json record = { { "type", "Sprite" }, { "width", 50.0 }, { "height", 40.0 }, { "x", 100.0 }, { "y", 60.0 },
        { "alpha", 1.0 }, { "outlineWidth", 3.0 }, { "dropShadowEnabled", true }, { "dropShadowDistance", 5.0 },
        { "dropShadowBlur", 4.0 } };
    auto object = reread(record, true, 2);
    EXPECT_TRUE(rectsNear(object->contentView()->bounds(), { 0, 0, 100, 80 }));
    EXPECT_TRUE(pointsNear(object->center(), { 200, 120 }));
    EXPECT_DOUBLE_EQ(object->outlineWidth(), 6);
    EXPECT_DOUBLE_EQ(object->shadowDistance(), 10);
    EXPECT_DOUBLE_EQ(object->shadowRadius(), 4);
}

TEST_F(ImageObjectRecordTest, ColoursReadFromIntegersAndText)
{
    struct Case {
        const char* name;
        base::Json value;
        gfx::Color expected;
    };
    // Text carries its own alpha, here 0x80 or 128 of 255. An integer gives only its low 24 bits,
    // so 0x1FF0000 reads as 0xFF0000, and the result is opaque.
    const Case cases[] = {
        { "hex text", "#FF000080", gfx::Color(1, 0, 0, 128.0 / 255) },
        { "integer", 0x00FF00, gfx::Color(0, 1, 0) },
        { "bits above 24 dropped", 0x1FF0000, gfx::Color(1, 0, 0) },
        { "negative reads as black", -5, gfx::Color(0, 0, 0) },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto object
            = reread({ { "type", "Sprite" }, { "backgroundEnabled", true }, { "backgroundColor", c.value } }, true);
        auto colour = *object->objectBackgroundColor();
        EXPECT_NEAR(colour.red, c.expected.red, 1e-6);
        EXPECT_NEAR(colour.green, c.expected.green, 1e-6);
        EXPECT_NEAR(colour.blue, c.expected.blue, 1e-6);
        EXPECT_NEAR(colour.alpha, c.expected.alpha, 1e-6);
    }
}

TEST_F(ImageObjectRecordTest, PictureSourcesAreCheckedBeforeTheyAreRead)
{
    // A picture outside the data folder next to the project.
    auto outside = LMProjectManager::shared().baseURL()->parent_path() / "secret.png";
    auto png = gfx::encodePng(*solidImage(4, 4, gfx::Color(1, 0, 0))).value();
    {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before a record is read.
        std::ofstream(outside, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    }
    struct Case {
        const char* name;
        std::string dataUrl;
    };
    const Case refused[] = {
        { "parent folder", "data/../../secret.png" },
        { "nested path", "data/sub/x.png" },
        { "plain http is not fetched", "http://example.com/a.png" },
        { "unknown scheme", "file:///etc/passwd" },
    };
    for (auto& c : refused) {
        SCOPED_TRACE(c.name);
        // The delegate is shared by the cases, so earlier events would otherwise show up in the
        // exact comparison below.
        scene.delegate->events.clear();
        auto object = reread({ { "type", "Sprite" }, { "alpha", 1.0 }, { "dataUrl", c.dataUrl } }, true);
        // Lets posted work finish, so a picture arriving late would be noticed too.
        scene.loop.runUntilIdle();
        EXPECT_FALSE(object->hasImage());
        if (c.dataUrl.starts_with("http:")) {
            EXPECT_EQ(scene.delegate->events, std::vector<std::string>({ "loading", "loaded" }))
                << "the indicator a web picture shows is hidden again";
        }
    }

    // The counterpart to the refusals: the same PNG bytes load once the store has saved them and
    // given the reference.
    auto stored = LMProjectManager::shared().saveAssetData(projectId, std::span<const std::uint8_t>(png), "png");
    auto object = reread({ { "type", "Sprite" }, { "alpha", 1.0 }, { "dataUrl", stored } }, true);
    EXPECT_TRUE(object->hasImage());
}

TEST_F(ImageObjectRecordTest, InlineSvgIsDecodedAndItsSourceKept)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><rect width=\"20\" "
                      "height=\"10\" fill=\"#00ff00\"/></svg>";
    // The escaped address is kept as the web address, while svgData holds the decoded source.
    std::string escaped = "data:image/svg+xml;utf8," + base::percentEncode(svg, base::UrlAllowed::QueryItem);
    auto object = reread(
        { { "type", "Sprite" }, { "alpha", 1.0 }, { "width", 40.0 }, { "height", 20.0 }, { "dataUrl", escaped } },
        true);
    ASSERT_TRUE(object->hasImage());
    EXPECT_EQ(object->svgData, svg);
    EXPECT_EQ(object->imageWebUrl(), escaped);
    // The middle is found from the picture's own pixel size, so the check does not depend on the
    // resolution the SVG is drawn at.
    auto p = object->image()->pixelAt(object->image()->pixelWidth() / 2, object->image()->pixelHeight() / 2);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.r, 0);
}

// Both inputs are tiny as files but huge once decoded: 10000 × 10000 is 100 million pixels, and 30
// doublings give 2^30, about a billion, drawn elements.
TEST_F(ImageObjectRecordTest, PicturesBeyondTheBudgetReadAsMissing)
{
    auto flat = testing_support::flatBlackPng(10000, 10000);
    // Keeps the input small, so a refusal cannot be put down to the file's length.
    ASSERT_LT(flat.size(), 100u * 1024);
    auto bomb = testing_support::svgUseBomb(30);
    ASSERT_LT(bomb.size(), 4u * 1024);
    struct Case {
        const char* name;
        std::string dataUrl;
    };
    const Case cases[] = {
        { "a flat PNG declaring 10000x10000",
            LMProjectManager::shared().saveAssetData(
                projectId, std::span(reinterpret_cast<const std::uint8_t*>(flat.data()), flat.size()), "png") },
        { "an inline SVG whose <use> references double 30 times",
            "data:image/svg+xml;utf8," + base::percentEncode(bomb, base::UrlAllowed::QueryItem) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The alpha is 0.5 because a missing alpha reads as 0, so the check below proves that the
        // value came from the record.
        auto object = reread(
            { { "type", "Sprite" }, { "alpha", 0.5 }, { "width", 40.0 }, { "height", 20.0 }, { "dataUrl", c.dataUrl } },
            true);
        EXPECT_FALSE(object->hasImage()) << "taken as a missing picture";
        EXPECT_DOUBLE_EQ(object->contentView()->alpha(), 0.5) << "the rest of the record is read";
    }
}

// fillColor decides whether the other fill values are read: without it the angle stays 0 and the
// object is no basic shape.
TEST_F(ImageObjectRecordTest, FillValuesNeedAFillColour)
{
    auto plain = reread({ { "type", "Sprite" }, { "fillImageAngle", 1.0 } }, true);
    EXPECT_DOUBLE_EQ(plain->fillImageAngle(), 0);
    EXPECT_FALSE(plain->isBasicShape());

    auto shape = reread(
        { { "type", "Sprite" }, { "fillColor", "#00FF00FF" }, { "fillImageAngle", 1.0 }, { "fillImageScale", 2.0 } },
        true);
    EXPECT_TRUE(shape->isBasicShape());
    ASSERT_TRUE(shape->fillContainerView());
    EXPECT_EQ(shape->fillColor(), gfx::Color(0, 1, 0));
    // The order matters to the expected matrix: it starts from the scale by 2 and then applies
    // rotated(1).
    EXPECT_EQ(shape->fillImageView()->transform(), gfx::AffineTransform::makeScale(2, 2).rotated(1));
}

// Hue is recorded in degrees and held in radians, so 120 becomes 2π/3. That third of a turn takes
// red to green.
TEST_F(ImageObjectRecordTest, WebRecordHueTurnsThePicture)
{
    auto png = gfx::encodePng(*solidImage(4, 4, gfx::Color(1, 0, 0))).value();
    auto stored = LMProjectManager::shared().saveAssetData(projectId, std::span<const std::uint8_t>(png), "png");
    auto object = reread({ { "type", "Sprite" }, { "alpha", 1.0 }, { "dataUrl", stored }, { "hue", 120 } }, false);
    EXPECT_NEAR(object->mHueValue, 2 * std::numbers::pi / 3, 1e-9);
    // The turned picture is not ready when restore returns. The test waits for the work to end,
    // then runs the loop until idle before it looks at a pixel.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !object->inProgress(); }, "the hue change"));
    scene.loop.runUntilIdle();
    auto p = object->image()->pixelAt(1, 1);
    EXPECT_GT(p.g, p.r);

    // The same record read in the local form ignores the key.
    auto local = reread({ { "type", "Sprite" }, { "alpha", 1.0 }, { "dataUrl", stored }, { "hue", 120 } }, true);
    EXPECT_DOUBLE_EQ(local->mHueValue, 0) << "the local form has no hue";
}

} // namespace
