#include "editor/LMEditorView.h"

#include <algorithm>
#include <set>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMImageObjectView.h"
#include "platform/base/BackgroundWork.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "shell/AppData.h"
#include "tests/editor/canvas/CanvasTestSupport.h"

namespace {

using namespace editor_canvas_test;

using Names = std::set<std::string>;

Names namesIn(const std::filesystem::path& folder)
{
    Names names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// The data files a form shows: its records' "dataUrl" values.
void collectPictures(const base::Json& value, Names& names)
{
    if (value.is_object()) {
        for (const auto& [key, element] : value.items()) {
            if (key == "dataUrl" && element.is_string() && element.get<std::string>().starts_with("data/"))
                names.insert(element.get<std::string>().substr(5));
            else
                collectPictures(element, names);
        }
    } else if (value.is_array()) {
        for (const auto& element : value)
            collectPictures(element, names);
    }
}

// The records of the picked images, in the sticker container.
std::vector<base::Json> pickedImageRecords(const base::Json& document)
{
    std::vector<base::Json> records;
    for (const auto& child : document["stage"]["children"]) {
        if (child.value("knownObject", "") != "StickerContainer")
            continue;
        for (const auto& object : child["children"])
            records.push_back(object);
    }
    return records;
}

// A photo canvas with two picked images (no web address), saved again and again.
class LMEditorViewSaveFilesTest : public CanvasTest {
protected:
    LMEditorViewSaveFilesTest()
    {
        m_canvas = makePhotoCanvas();
        m_canvas->objects().addPhotoObject(makeImage(80, 60, { 0.9, 0.1, 0.1, 1 }), std::nullopt);
        m_canvas->objects().addPhotoObject(makeImage(60, 80, { 0.1, 0.9, 0.1, 1 }), std::nullopt);
    }
    ~LMEditorViewSaveFilesTest() override { shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR; }

    bool save(bool withWebForm)
    {
        shell::AppData::shared().appTarget
            = withWebForm ? shell::LM_APP_TARGET::_LUMETTO : shell::LM_APP_TARGET::_VANTOR;
        bool saved = false;
        m_canvas->document().saveProject(
            [&saved](bool done, bool, const std::optional<std::string>&) { saved = done; });
        advance(0.3);
        return saved;
    }
    // An unchanged picture keeps the file a save before wrote; edited pictures (new pictures, here of the same
    // pixels) are stored anew.
    void editPictures()
    {
        auto copy = [](const Ref<gfx::Image>& picture) {
            return picture->withScaleAndOrientation(picture->scale(), picture->orientation());
        };
        m_canvas->setImage(copy(m_canvas->inputs().image), m_canvas->inputs().imageUrl);
        for (const auto& view : m_canvas->objects().arrayObjects()) {
            if (auto* object = dynamic_cast<LMImageObjectView*>(view.get()))
                object->setImage(copy(object->originalImage()), object->imageWebUrl(), false);
        }
    }
    std::filesystem::path folder() const { return projectFolder(*m_canvas->inputs().localProjectId); }
    std::optional<base::Json> form(const char* name) const
    {
        auto text = base::readFile(folder() / name);
        return text.hasValue() ? base::parseJson(text.value()) : std::nullopt;
    }
    Names picturesOf(const char* name) const
    {
        Names names;
        if (auto document = form(name))
            collectPictures(*document, names);
        return names;
    }

    Ref<LMEditorView> m_canvas;
};

// Every save after an edit stores each picture anew; the record's "webUrl" keeps naming the file of the save
// before, which must not keep that file.
TEST_F(LMEditorViewSaveFilesTest, SavesLeaveOnlyTheFilesTheRecordsShow)
{
    std::vector<std::string> formerPictures;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("save " + std::to_string(round));
        editPictures();
        ASSERT_TRUE(save(false));
        auto local = *form("project.lumetto");
        auto shown = picturesOf("project.lumetto");
        EXPECT_EQ(shown.size(), 3u) << "the photo and two picked images";
        EXPECT_EQ(namesIn(folder() / "data"), shown);

        auto records = pickedImageRecords(local);
        ASSERT_EQ(records.size(), 2u);
        std::vector<std::string> pictures;
        for (size_t i = 0; i < records.size(); ++i) {
            pictures.push_back(records[i]["dataUrl"]);
            // The document keeps its form: "webUrl" is the source the object had when written.
            EXPECT_EQ(records[i]["webUrl"], formerPictures.empty() ? std::string() : formerPictures[i]);
        }
        formerPictures = pictures;
    }
}

// A save cut off between the two forms, or one that writes no web form, leaves a web form of an earlier save:
// the files it names stay until a web form that no longer names them is written.
TEST_F(LMEditorViewSaveFilesTest, FilesStayWhileEitherFormNamesThem)
{
    struct Step {
        const char* name;
        bool withWebForm;
        // Files in "data": those of how many saves.
        size_t savesKept;
    };
    const Step steps[] = {
        { "both forms", true, 1 },
        { "local form only: the web form still names the first save's files", false, 2 },
        { "local form only again: the second save's files go, the first's stay", false, 2 },
        { "both forms again: no form names an older file", true, 1 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        editPictures();
        ASSERT_TRUE(save(step.withWebForm));
        auto local = picturesOf("project.lumetto");
        auto web = picturesOf("web-project.lumetto");
        ASSERT_EQ(local.size(), 3u);
        ASSERT_EQ(web.size(), 3u);
        auto files = namesIn(folder() / "data");
        for (const auto& name : local)
            EXPECT_TRUE(files.contains(name)) << "project.lumetto names " << name;
        for (const auto& name : web)
            EXPECT_TRUE(files.contains(name)) << "web-project.lumetto names " << name;
        Names either = local;
        either.insert(web.begin(), web.end());
        EXPECT_EQ(files, either);
        EXPECT_EQ(files.size(), 3 * step.savesKept);
    }
}

// The pictures are encoded from the moment the save is asked for: one replaced while the save waits is stored as
// the canvas shows it when the save runs, and each stored picture is that picture's PNG to the byte.
TEST_F(LMEditorViewSaveFilesTest, PictureReplacedWhileTheSaveWaitsIsStoredAsShown)
{
    bool saved = false;
    m_canvas->document().saveProject([&saved](bool done, bool, const std::optional<std::string>&) { saved = done; });
    // The pictures shown when the save was asked for are encoded by now.
    ASSERT_TRUE(base::finishBackgroundWork(m_loop, 60).hasValue());
    std::vector<LMImageObjectView*> objects;
    for (const auto& view : m_canvas->objects().arrayObjects()) {
        if (auto* object = dynamic_cast<LMImageObjectView*>(view.get()))
            objects.push_back(object);
    }
    ASSERT_EQ(objects.size(), 2u);
    objects[0]->setImage(makeImage(70, 50, { 0.1, 0.1, 0.9, 1 }), objects[0]->imageWebUrl(), false);
    advance(0.3);
    ASSERT_TRUE(saved);

    std::multiset<std::string> stored;
    for (const auto& record : pickedImageRecords(*form("project.lumetto"))) {
        auto bytes = base::readFile(folder() / record["dataUrl"].get<std::string>());
        ASSERT_TRUE(bytes.hasValue());
        stored.insert(bytes.value());
    }
    std::multiset<std::string> shown;
    for (auto* object : objects) {
        auto png = gfx::encodePng(*object->originalImage());
        ASSERT_TRUE(png.hasValue());
        shown.insert(std::string(png.value().begin(), png.value().end()));
    }
    EXPECT_EQ(stored, shown);
    EXPECT_EQ(namesIn(folder() / "data").size(), 3u) << "the photo and the two pictures shown, no other";
}

} // namespace
