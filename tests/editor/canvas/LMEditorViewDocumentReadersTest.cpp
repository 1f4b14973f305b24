#include "editor/LMEditorView.h"

#include <any>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "editor/LMAnimatedContent.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMObjectView.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/View.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "tests/editor/canvas/CanvasTestSupport.h"

// The document readers' dispatch: which record goes where, in which mode, with which scale, and how kinds
// of other modules plug in through the registry.

namespace {

using namespace editor_canvas_test;

// The x and y given here become the center of the object, not its corner: at scale 1, x 100 is
// expected back as center x 100. The record has no id and no picture, so tests that need them add
// them.
base::Json sprite(double x, double y)
{
    return base::Json { { "type", "Sprite" }, { "width", 40.0 }, { "height", 30.0 }, { "x", x }, { "y", y },
        { "alpha", 1.0 }, { "rotation", 0.0 } };
}

// Sprites inside this container become objects in the canvas list. A sprite put directly under the
// stage plays another part: it is the photo record that sets the import scale.
base::Json stickers(std::vector<base::Json> children)
{
    return base::Json { { "type", "Container" }, { "knownObject", "StickerContainer" }, { "children", children } };
}

// The order of the children matters, because what one record sets affects those read after it. The
// renderer width of 780 is what the import scale is divided by. The id inside stays the same even
// when a test saves the document in a folder with another id.
base::Json documentWith(const char* mode, std::vector<base::Json> children)
{
    return base::Json { { "mode", mode }, { "id", "1700000000321" },
        { "renderer", { { "width", 780.0 }, { "height", 600.0 } } },
        { "stage", { { "type", "Container" }, { "knownObject", "Stage" }, { "children", children } } } };
}

// Stage parts that hand what the canvas gives them to the test: the border and collage readers, and photo slots.
class BorderReader final : public LMStageRecordHooks::Border {
public:
    explicit BorderReader(std::function<void()> read)
        : m_read(std::move(read))
    {
    }
    void read(CanvasDocumentHost&, const std::string&, const base::Json&) const override { m_read(); }

private:
    std::function<void()> m_read;
};

class CollageReader final : public LMStageRecordHooks::Collage {
public:
    explicit CollageReader(std::function<void(const base::Json& document)> read)
        : m_read(std::move(read))
    {
    }
    void read(CanvasDocumentHost&, const std::string&, const base::Json&, const base::Json& document) const override
    {
        m_read(document);
    }

private:
    std::function<void(const base::Json&)> m_read;
};

class TestPhotoSlots final : public LMStageRecordHooks::PhotoSlots {
public:
    explicit TestPhotoSlots(std::vector<LMObjectView*>& filled)
        : m_filled(filled)
    {
    }
    // The match is on the id alone, so several views can be slots at once. The meme test relies on
    // that by giving two records the same id.
    bool isSlot(LMObjectView& view) const override { return view.objectId() == std::optional<std::string>("slot"); }
    // Ignores the picture and the address and notes just the view, so a test can see which slot
    // was chosen and how often. The answer is always true, as if the photo had been placed.
    bool placeMemePhoto(LMObjectView& view, const std::any&, const std::optional<std::string>&) const override
    {
        m_filled.push_back(&view);
        return true;
    }

private:
    // The pointers do not own the views, so they may be compared only while the canvas holding
    // those views is alive.
    std::vector<LMObjectView*>& m_filled;
};

// Tests install their stage hooks and sections into the shared registry for as long as they run.
class LMEditorViewDocumentReadersTest : public CanvasTest {
protected:
    // Calling this again with the same id replaces the document, which the test that loops over
    // modes relies on. It also makes the data folder, so pictures have to be written after it. The
    // stream is a temporary that closes at the end of its statement, so the file is complete
    // before a canvas opens it.
    void writeProject(const std::string& id, const base::Json& document)
    {
        std::filesystem::create_directories(projectFolder(id) / "data");
        std::ofstream(projectFolder(id) / "project.lumetto") << base::dumpPretty(document);
    }
};

TEST_F(LMEditorViewDocumentReadersTest, ChildrenGoToTheirReadersByTypeAndMode)
{
    std::vector<std::string> calls;
    auto& hooks = LMDocumentRegistry::shared().stageRecords();
    base::HookRegistrations installed;
    installed.add(
        hooks.install<LMStageRecordHooks::Border>(std::make_shared<BorderReader>([&] { calls.push_back("border"); })));
    installed.add(hooks.install<LMStageRecordHooks::Collage>(
        std::make_shared<CollageReader>([&](const base::Json&) { calls.push_back("collage"); })));
    // The design background's readers are seen by what they leave: the design item on the canvas, and the
    // background picture, which only a reader given this project's id finds in the project's data folder.
    struct ObserverGuard {
        base::ObserverId id;
        // A failed ASSERT returns from the test early; the destructor still removes the observer,
        // whose callback refers to the local list of calls.
        ~ObserverGuard() { base::NotificationCenter::defaultCenter().removeObserver(id); }
    } backgroundObserver { base::NotificationCenter::defaultCenter().addObserver(
        "LM_addCanvasBackgroundImageNotification",
        [&](const base::Notification&) { calls.push_back("background container 1700000000321"); }) };
    base::Json designItem { { "item", { { "Width", 500.0 }, { "Height", 400.0 } } } };
    base::Json background { { "type", "Sprite" }, { "DesignBackground", true }, { "id", "background" },
        { "dataUrl", "data/background.png" }, { "width", 40.0 }, { "height", 30.0 }, { "x", 20.0 }, { "y", 15.0 } };
    // The first record is read by mode: as the design item in design mode, as the layout in
    // collage mode, and by neither in edit mode. The last three must reach no reader: a known
    // object that is a number, a Text record, and a border container without a type. That is why
    // "border" is expected once per mode although two records name it.
    std::vector<base::Json> children {
        base::Json { { "type", "Graphics" }, { "designItem", designItem } },
        base::Json { { "type", "Container" }, { "knownObject", "BackgroundContainer" },
            { "children", base::Json::array({ background }) } },
        base::Json { { "type", "Container" }, { "knownObject", "BorderContainer" } },
        base::Json { { "type", "Container" }, { "knownObject", 7 } },
        base::Json { { "type", "Text" } },
        base::Json { { "knownObject", "BorderContainer" } },
    };
    struct Case {
        const char* mode;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "design", { "design background", "background container 1700000000321", "border" } },
        { "collage", { "collage", "background container 1700000000321", "border" } },
        { "edit", { "background container 1700000000321", "border" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The list is shared by the three modes, so calls left from the mode before would spoil
        // the comparison.
        calls.clear();
        writeProject("1700000000321", documentWith(c.mode, children));
        auto png = gfx::encodePng(*makeImage(8, 6));
        ASSERT_TRUE(png.hasValue());
        std::ofstream(projectFolder("1700000000321") / "data" / "background.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.value().data()), std::streamsize(png.value().size()));
        // A new canvas for each mode keeps the design item of the design case from still being set
        // in the collage and edit cases.
        auto canvas = makeCanvas();
        ASSERT_TRUE(canvas->document().loadProjectDocument("1700000000321"));
        // No hook reports the design item, so its entry is made here from the state it leaves. It
        // is put at the front, so the comparison shows that it was read but not when.
        if (canvas->inputs().designItem == designItem)
            calls.insert(calls.begin(), "design background");
        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(canvas->document().canvasBackgroundObjectId(), std::optional<std::string>("background"));
    }
}

TEST_F(LMEditorViewDocumentReadersTest, ObjectsAreScaledByTheImportScaleSetBeforeThem)
{
    auto canvas = makeCanvas({ 390, 600 });
    // The photo record comes first, so its scale is set before the stickers are read. The Mask,
    // the empty object and the number 5 must be skipped without making the load fail.
    writeProject("1700000000321",
        documentWith("edit",
            { sprite(0, 0),
                stickers({ sprite(100, 80), base::Json { { "type", "Mask" } }, base::Json::object(), 5 }) }));
    ASSERT_TRUE(canvas->document().loadProjectDocument("1700000000321"));
    // The scale is taken from the container's actual width instead of a fixed number. If that
    // width were 390, the scale would be 390 / 780 = 0.5 and the sticker at 100, 80 would have its
    // center at 50, 40.
    double scale = canvas->viewMainImageContainer()->bounds().size.width / 780.0;
    EXPECT_DOUBLE_EQ(canvas->document().projectImportScale(), scale);
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u) << "only the Sprite child is an object";
    EXPECT_NEAR(canvas->objects().arrayObjects()[0]->center().x, 100 * scale, 1e-6);
    EXPECT_NEAR(canvas->objects().arrayObjects()[0]->center().y, 80 * scale, 1e-6);
    // Opening a document must leave the object unselected and must not count as an edit.
    EXPECT_FALSE(dynamic_cast<LMObjectView&>(*canvas->objects().arrayObjects()[0]).isSelected());
    EXPECT_FALSE(canvas->document().hasEdits());

    auto second = makeCanvas({ 390, 600 });
    // Same records in the opposite order: the sticker is placed before the scale is known and is
    // not moved afterwards, so its center x stays 100.
    writeProject("1700000000322", documentWith("edit", { stickers({ sprite(100, 80) }), sprite(0, 0) }));
    ASSERT_TRUE(second->document().loadProjectDocument("1700000000322"));
    EXPECT_NEAR(second->objects().arrayObjects()[0]->center().x, 100, 1e-6)
        << "objects before the photo record keep scale 1";
}

TEST_F(LMEditorViewDocumentReadersTest, ObjectsKeepTheirStackingOrderThroughAWriteAndARead)
{
    auto canvas = makeCanvas();
    // This is a copy, so changes to it have no effect until setInputs, which comes before
    // setupEditor.
    auto inputs = canvas->inputs();
    inputs.mEditMode = shell::LM_MODE::_DESIGN;
    canvas->setInputs(inputs);
    canvas->setupEditor();
    std::vector<Ref<LMImageObjectView>> objects;
    for (int index = 0; index < 3; ++index) {
        auto object = canvas->objects().addGraphicImage(makeImage(30, 30), false, false, std::nullopt);
        object->setObjectId(std::string(1, char('A' + index)));
        objects.push_back(object);
    }
    // The objects were added as A, B, C; raising B makes the order from back to front A, C, B, and
    // the children must be written in that order.
    canvas->imgView()->bringSubviewToFront(*objects[1]);
    ASSERT_TRUE(LMProjectManager::shared().createProjectFolder("1700000000400"));
    auto container = canvas->document().exportObjects("1700000000400", true);
    ASSERT_EQ(container["children"].size(), 3u);
    EXPECT_EQ(container["children"][0]["id"], "A");
    EXPECT_EQ(container["children"][1]["id"], "C");
    EXPECT_EQ(container["children"][2]["id"], "B");

    auto reread = makeCanvas();
    // The last two arguments are the offset, so centers move by 10 in x and by -5 in y.
    reread->document().importObjects("1700000000400", container, true, 1, 10, -5);
    ASSERT_EQ(reread->objects().arrayObjects().size(), 3u);
    EXPECT_EQ(dynamic_cast<LMObjectView&>(*reread->objects().topmostObjectView()).objectId(), "B");
    // Index 0 is A on both canvases, since A was rearmost and so written and read first. That
    // makes the two centers comparable.
    EXPECT_NEAR(reread->objects().arrayObjects()[0]->center().x, objects[0]->center().x + 10, 1e-6)
        << "moved by the offset";
    EXPECT_NEAR(reread->objects().arrayObjects()[0]->center().y, objects[0]->center().y - 5, 1e-6);
}

// A design of thousands of objects opens in work that grows with their number: each object's view is placed
// without looking through those before it, the list's change is told once (a screen answers each telling by
// looking at every object), and stickers naming one file share one picture read once.
TEST_F(LMEditorViewDocumentReadersTest, OpeningTwiceTheObjectsTakesTwiceTheWork)
{
    struct Work {
        std::uint64_t sublayersWalked;
        size_t listChanges;
    };
    auto open = [&](int count) {
        // The count is part of the id, so the runs with 0, 400 and 800 objects use separate
        // folders.
        std::string id = std::to_string(1700000001000 + count);
        std::vector<base::Json> children;
        for (int index = 0; index < count; ++index) {
            // The two remainders repeat together only after 1500 records, so no two of the 800
            // share a position. Record 300, for example, is at 10, 310 while record 0 is at 10,
            // 10.
            auto record = sprite(10 + index % 300, 10 + index % 500);
            record["dataUrl"] = "data/sticker.png";
            children.push_back(record);
        }
        writeProject(id, documentWith("edit", { stickers(children) }));
        auto png = gfx::encodePng(*makeImage(24, 24));
        std::ofstream(projectFolder(id) / "data" / "sticker.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.value().data()), std::streamsize(png.value().size()));

        // Both counters start before the canvas is made, so the cost of building the canvas itself
        // is counted too. The run with no objects exists to subtract that part.
        PostedNames posted({ LMDidChangeAnimatedContentNotification });
        auto walked = ui::View::sublayersWalked.watch();
        auto canvas = openSavedProject(id);
        const auto& objects = canvas->objects().arrayObjects();
        EXPECT_EQ(objects.size(), size_t(count));
        // Taking the front or back of an empty list is undefined, and a single object would merely
        // be compared with itself.
        if (objects.size() >= 2) {
            EXPECT_EQ(dynamic_cast<LMImageObjectView&>(*objects.front()).originalImage(),
                dynamic_cast<LMImageObjectView&>(*objects.back()).originalImage())
                << "one picture for one file";
        }
        return Work { walked.count(), posted.count(LMDidChangeAnimatedContentNotification) };
    };
    constexpr int kObjects = 400;
    // Suppose an object costs 3 walked sublayers: both steps add 1200, well under the limit of
    // 1200 * 3 / 2 + 50 = 1850. With a cost of n squared the first step adds 160000 and the second
    // 480000, over the limit of 240050. The 50 leaves room for small differences that do not
    // depend on the number of objects.
    Work none = open(0), some = open(kObjects), twice = open(2 * kObjects);
    // Linear work grows by as much from n to 2n objects as from none to n; work growing as n squared, three times.
    EXPECT_LE(twice.sublayersWalked - some.sublayersWalked, 3 * (some.sublayersWalked - none.sublayersWalked) / 2 + 50)
        << "sublayers walked: " << none.sublayersWalked << ", " << some.sublayersWalked << " and "
        << twice.sublayersWalked << " opening 0, " << kObjects << " and " << 2 * kObjects << " objects";
    // The two runs are compared with each other, not with a fixed number, so notices posted while
    // the canvas is built do not matter. One notice per object would make them differ by 400.
    EXPECT_EQ(twice.listChanges, some.listChanges) << "the list's change is told once, however many objects come";
}

TEST_F(LMEditorViewDocumentReadersTest, CollageLayoutArrivingLaterDoesNotBringTheObjectsTwice)
{
    auto& hooks = LMDocumentRegistry::shared().stageRecords();
    // Keeps a copy of the document, because the reference given to the reader need not outlive the
    // call.
    std::optional<base::Json> pending;
    auto installed = hooks.install<LMStageRecordHooks::Collage>(
        std::make_shared<CollageReader>([&](const base::Json& document) { pending = document; }));
    writeProject("1700000000321",
        documentWith(
            "collage", { base::Json { { "type", "Graphics" } }, stickers({ sprite(10, 10), sprite(20, 20) }) }));
    auto canvas = makeCanvas();
    ASSERT_TRUE(canvas->document().loadProjectDocument("1700000000321"));
    ASSERT_TRUE(pending);
    // Plays the part of a layout that finishes later and then has the remaining children read. If
    // both the load and this call brought the stickers, there would be 4 objects instead of 2.
    canvas->document().loadStageChildren(pending);
    EXPECT_EQ(canvas->objects().arrayObjects().size(), 2u);
}

TEST_F(LMEditorViewDocumentReadersTest, SectionsOfOtherModulesAreWrittenAndReadThroughTheRegistry)
{
    // Writes whether it was asked for the local form; keeps what it reads.
    class TestSection final : public LMDocumentSection {
    public:
        // The first flag puts the section into the web form as well as the local one; the second
        // has it read by loadStageChildren. The test depends on both.
        explicit TestSection(std::vector<std::string>& read)
            : LMDocumentSection("zz_test_section", InWebForm::Yes, ReadWithStageChildren::Yes)
            , m_read(read)
        {
        }
        std::optional<base::Json> write(CanvasDocumentHost&, const std::string&, bool isLocal) const override
        {
            return base::Json { { "local", isLocal } };
        }
        void read(CanvasDocumentHost&, const std::string&, const base::Json& value, const base::Json&) const override
        {
            m_read.push_back(value.dump());
        }

    private:
        std::vector<std::string>& m_read;
    };
    std::vector<std::string> read;
    auto installedSection = LMDocumentRegistry::shared().installSection(std::make_shared<TestSection>(read));
    auto canvas = makeCanvas();
    auto local = canvas->document().buildProjectDictionary("1700000000500", true);
    auto web = canvas->document().buildProjectDictionary("1700000000500", false);
    EXPECT_EQ(local["zz_test_section"]["local"], true);
    EXPECT_EQ(web["zz_test_section"]["local"], false);
    // The dictionary just built is passed straight back in, without a file between. The single
    // entry expected below also shows that building the two dictionaries read nothing.
    canvas->document().loadStageChildren(local);
    EXPECT_EQ(read, std::vector<std::string> { R"({"local":true})" });
}

TEST_F(LMEditorViewDocumentReadersTest, MemeTemplatePhotoGoesIntoTheFirstSlot)
{
    auto& hooks = LMDocumentRegistry::shared().stageRecords();
    std::vector<LMObjectView*> filled;
    auto installed = hooks.install<LMStageRecordHooks::PhotoSlots>(std::make_shared<TestPhotoSlots>(filled));
    auto slot = sprite(50, 50);
    slot["id"] = "slot";
    auto canvas = makeCanvas();
    auto inputs = canvas->inputs();
    inputs.memeBaseImage = makeImage(20, 20);
    inputs.memeImageUrl = "https://example.invalid/meme.png";
    inputs.isEditTemplate = true;
    // A plain sprite comes before the two slots, so the chosen view must be the object at index 1:
    // neither simply the first object nor the second slot.
    inputs.webProjectInfo = documentWith("meme", { stickers({ sprite(10, 10), slot, slot }) });
    canvas->setInputs(inputs);
    canvas->setupEditor();
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_EQ(filled[0], canvas->objects().arrayObjects()[1].get());
    // Once the photo is placed, the picture and its address must both be gone from the inputs.
    EXPECT_FALSE(canvas->inputs().memeBaseImage);
    EXPECT_FALSE(canvas->inputs().memeImageUrl);
    EXPECT_EQ(m_host->instructionPopupCount, 1) << "the first slot gets the instruction popup once";
    EXPECT_TRUE(shell::AppData::shared().userDefaults->boolValue("Instruction_Show_Hotspot"));
    // The defaults are shared beyond this test, so the flag set by showing the popup is put back
    // for the tests that follow.
    shell::AppData::shared().userDefaults->set("Instruction_Show_Hotspot", false);
}

TEST_F(LMEditorViewDocumentReadersTest, CollageTemplateEndsAtItsLayout)
{
    auto& hooks = LMDocumentRegistry::shared().stageRecords();
    int collageReads = 0;
    auto installed = hooks.install<LMStageRecordHooks::Collage>(
        std::make_shared<CollageReader>([&](const base::Json&) { ++collageReads; }));
    auto canvas = makeCanvas();
    auto inputs = canvas->inputs();
    inputs.isEditTemplate = true;
    // The layout record stands before the stickers. The reader here just counts its call and never
    // asks for the remaining children, so the sticker must not appear.
    inputs.webProjectInfo
        = documentWith("collage", { base::Json { { "type", "Graphics" } }, stickers({ sprite(10, 10) }) });
    canvas->setInputs(inputs);
    canvas->setupEditor();
    EXPECT_EQ(collageReads, 1);
    EXPECT_TRUE(canvas->objects().arrayObjects().empty())
        << "the collage reader reads the rest once its layout is in place";
    // No popup is expected here, although the canvas is editing a template as in the meme test.
    EXPECT_EQ(m_host->instructionPopupCount, 0);
}

} // namespace
