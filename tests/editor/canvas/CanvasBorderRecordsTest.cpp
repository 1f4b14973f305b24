/*
 * Checks how a canvas border, made of drawn lines and a picture frame, is written to project
 * records and read back. Export puts the lines in customBorder and the frame in a BorderContainer
 * on the stage, whose sprite names the picture by a path under data/. Import applies the two
 * records separately to a fresh canvas. There is a local form and a shorter web form, and the web
 * form depends on the file that a local export stored first. The last test covers which picture
 * paths an import follows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/LMCanvasBorder.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMDocumentRegistry.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/controls/ImageView.h"
#include "projects/store/LMProjectManager.h"
#include "tests/editor/canvas/CanvasTestSupport.h"

namespace editor_canvas_test {
namespace {

    // The fixture creates this project's folder, and the tests export to it and read from it. The
    // path test adds a neighbouring project whose id differs in the last digit.
    constexpr const char* kProject = "1700000000700";

    // Installs the border records in the shared document registry before a test body runs, so that
    // whole-document export and load include the border.
    class CanvasBorderRecordsTest : public CanvasTest {
    protected:
        CanvasBorderRecordsTest()
            : m_records(canvas_border::installDocumentRecords(LMDocumentRegistry::shared()))
        {
            // A constructor can't use ASSERT_TRUE, which returns a value-less result from the
            // function, so a failure here is reported but the test still runs.
            EXPECT_TRUE(LMProjectManager::shared().createProjectFolder(kProject));
        }

        // Returns the first stage child marked as the border container, or null if there is none.
        // The pointer leads into the given document, which must outlive it. Children without a
        // knownObject key read as an empty string and are passed over.
        static const base::Json* borderContainer(const base::Json& document)
        {
            for (const auto& child : document["stage"]["children"]) {
                if (child.value("knownObject", "") == "BorderContainer")
                    return &child;
            }
            return nullptr;
        }
        // Null means that the canvas shows no frame picture; the tests rely on this to tell an
        // import that took the picture from one that refused it.
        static Ref<gfx::Image> frameImage(LMEditorView& canvas)
        {
            return canvas.frameLayers().imgBorderLayer()->image();
        }
        // A picture stored as a file at the path.
        static void writePicture(const std::filesystem::path& path)
        {
            std::filesystem::create_directories(path.parent_path());
            auto png = gfx::encodePng(*makeImage(8, 8));
            // A failed assertion leaves only this helper; the calling test records the failure and
            // goes on.
            ASSERT_TRUE(png.hasValue());
            ASSERT_TRUE(base::writeFile(path, std::string(png.value().begin(), png.value().end())).hasValue());
        }

        base::HookRegistrations m_records;
    };

    TEST_F(CanvasBorderRecordsTest, LinesRadiusAndFrameRoundTripInTheLocalAndWebForms)
    {
        struct Case {
            const char* label;
            bool isLocal;
            bool lines;
            bool frame;
            // Kept as JSON because the type depends on the form: the local form writes text such
            // as "#FF0000FF", the web form a number, where red is 16711680 (0xFF0000).
            base::Json color;
            // Speaks for the lines alone: a canvas with only a frame exports false.
            bool enabled;
        };
        const Case cases[] = {
            { "local, lines and frame", true, true, true, "#FF0000FF", true },
            { "web, lines and frame", false, true, true, 16711680, true },
            { "local, frame alone", true, false, true, "#000000FF", false },
            { "web, lines alone", false, true, false, 16711680, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            auto canvas = makePhotoCanvas();
            auto& frame = canvas->frameLayers();
            if (c.lines) {
                frame.setOuterBorderColor(gfx::Color(1, 0, 0, 1));
                frame.setOuterBorderWidth(6);
                frame.setInnerBorderColor(gfx::Color(0, 0, 1, 1));
                frame.setInnerBorderWidth(3);
                frame.setBorderCornerRadius(12);
            }
            if (c.frame) {
                canvas_border::setBorderImage(*canvas, makeImage(40, 30));
                frame.setBorderImageWebUrl("file:///bundle/content/borders/classic/img1.png");
            }
            if (!c.isLocal) {
                // The web form names the frame by the file the local form stored.
                canvas->document().buildProjectDictionary(kProject, true);
            }
            auto document = canvas->document().buildProjectDictionary(kProject, c.isLocal);
            // This reference and the container pointer below lead into document, which must stay
            // alive and unchanged until both have been imported.
            const auto& border = document["customBorder"];
            EXPECT_EQ(border["color"], c.color);
            EXPECT_EQ(border["width"], c.lines ? 6 : 0);
            EXPECT_EQ(border["enabled"], c.enabled);
            EXPECT_EQ(border.contains("innerColor"), c.isLocal);
            EXPECT_EQ(border.contains("cornerRadius"), c.isLocal);
            const auto* container = borderContainer(document);
            // The container is written even without a frame, then with no children and a width of
            // 0.
            ASSERT_TRUE(container);
            ASSERT_EQ((*container)["children"].size(), c.frame ? 1u : 0u);
            // The case with lines alone ends here, so the import below runs just for cases with a
            // frame.
            if (!c.frame) {
                EXPECT_EQ((*container)["width"], 0);
                continue;
            }
            const auto& sprite = (*container)["children"][0];
            EXPECT_EQ(sprite["type"], "Sprite");
            EXPECT_EQ(sprite["textureFrame"]["width"], 40);
            EXPECT_EQ(sprite.contains("webUrl"), c.isLocal);
            // The path is relative to the project folder, in the form that the import accepts as a
            // project file.
            auto dataUrl = sprite["dataUrl"].get<std::string>();
            EXPECT_TRUE(dataUrl.starts_with("data/")) << dataUrl;

            // A new canvas makes sure that the values checked next come from the records and not
            // from the exporting canvas.
            auto reread = makePhotoCanvas();
            canvas_border::importCustomBorder(*reread, border);
            canvas_border::importBorderContainer(*reread, kProject, *container);
            auto& readFrame = reread->frameLayers();
            ASSERT_TRUE(frameImage(*reread));
            EXPECT_EQ(frameImage(*reread)->size(), gfx::Size(40, 30));
            if (c.lines) {
                EXPECT_EQ(readFrame.outerBorderWidth(), 6);
                EXPECT_EQ(readFrame.outerBorderColor(), gfx::Color(1, 0, 0, 1));
                // The web form carries no inner line and no radius.
                EXPECT_EQ(readFrame.innerBorderWidth(), c.isLocal ? 3 : 0);
                EXPECT_EQ(readFrame.borderCornerRadius(), c.isLocal ? 12 : 0);
                // In the web case the import must set a colour with alpha 0 and blue 0. One left
                // unset would fall back to white, whose blue is 1, and fail.
                auto inner = readFrame.innerBorderColor().value_or(gfx::Color::white());
                EXPECT_EQ(inner.alpha, c.isLocal ? 1 : 0);
                EXPECT_EQ(inner.blue, c.isLocal ? 1 : 0);
            }
            // A frame alone counts as a border here, although its record says enabled is false.
            EXPECT_TRUE(canvas_border::hasBorder(*reread));
        }
    }

    // Takes the border through a project file on disk and the document loader instead of calling
    // the import functions directly, so it also covers the records installed by the fixture.
    TEST_F(CanvasBorderRecordsTest, ProjectDocumentBringsTheBorderBack)
    {
        auto canvas = makePhotoCanvas();
        auto& frame = canvas->frameLayers();
        frame.setOuterBorderWidth(5);
        frame.setOuterBorderColor(gfx::Color(0, 1, 0, 1));
        frame.setBorderCornerRadius(20);
        canvas_border::setBorderImage(*canvas, makeImage(40, 40));
        // The local form is needed, since the web form would drop the corner radius of 20 checked
        // at the end.
        auto document = canvas->document().buildProjectDictionary(kProject, true);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before loadProjectDocument reads it.
        std::ofstream(projectFolder(kProject) / "project.lumetto") << base::dumpPretty(document);

        auto reread = makePhotoCanvas();
        ASSERT_TRUE(reread->document().loadProjectDocument(kProject));
        EXPECT_EQ(reread->frameLayers().outerBorderWidth(), 5);
        EXPECT_EQ(reread->frameLayers().outerBorderColor(), gfx::Color(0, 1, 0, 1));
        EXPECT_EQ(reread->frameLayers().borderCornerRadius(), 20);
        ASSERT_TRUE(frameImage(*reread));
        EXPECT_EQ(frameImage(*reread)->size(), gfx::Size(40, 40));
    }

    // An unchanged frame must keep its stored file over repeated exports and after a read back;
    // only a new picture gets a new path.
    TEST_F(CanvasBorderRecordsTest, StoredFrameFileIsKeptWhileTheFrameIsUnchanged)
    {
        auto canvas = makePhotoCanvas();
        canvas_border::setBorderImage(*canvas, makeImage(20, 20));
        // The auto variable copies the value out of the temporary record, so it stays valid for
        // the later comparisons.
        auto first = canvas_border::exportBorderContainer(*canvas, kProject, true)["children"][0]["dataUrl"];
        auto second = canvas_border::exportBorderContainer(*canvas, kProject, true)["children"][0]["dataUrl"];
        EXPECT_EQ(first, second);
        // Read back, the file read is the one kept.
        auto reread = makePhotoCanvas();
        // With the id cleared first, whatever id the canvas holds afterwards was set by the
        // import.
        reread->frameLayers().setBorderImageObjectId(std::nullopt);
        canvas_border::importBorderContainer(
            *reread, kProject, canvas_border::exportBorderContainer(*canvas, kProject, true));
        EXPECT_EQ(canvas_border::exportBorderContainer(*reread, kProject, true)["children"][0]["dataUrl"], first);
        // Another picture is stored anew.
        canvas_border::setBorderImage(*canvas, makeImage(10, 10));
        EXPECT_NE(canvas_border::exportBorderContainer(*canvas, kProject, true)["children"][0]["dataUrl"], first);

        // Removal clears both parts: the lines go back to width 0 with black outside and white
        // inside, and the frame goes too.
        canvas_border::removeBorder(*canvas);
        auto border = canvas_border::customBorderInfo(*canvas, true);
        EXPECT_EQ(border["enabled"], false);
        EXPECT_EQ(border["width"], 0);
        EXPECT_EQ(border["color"], "#000000FF");
        EXPECT_EQ(border["innerColor"], "#FFFFFFFF");
        EXPECT_FALSE(canvas_border::hasBorder(*canvas));
        // The children entry stays in the record as an empty list, not as null.
        EXPECT_EQ(canvas_border::exportBorderContainer(*canvas, kProject, true)["children"], base::Json::array());
    }

    TEST_F(CanvasBorderRecordsTest, FramePathsOutsideTheProjectFolderAreRefused)
    {
        auto folder = projectFolder(kProject);
        // Real pictures lie where several of the refused paths lead, so an import that followed
        // one would find an image and fail the test. From the project folder,
        // "data/../../secret.png" climbs to the projects folder, where secret.png is written.
        writePicture(folder / "data" / "frame.png");
        writePicture(folder / "frame.png");
        writePicture(projectsFolder() / "secret.png");
        writePicture(projectFolder("1700000000701") / "data" / "other.png");
        // Names the same file as the accepted "data/frame.png", which shows that the form of the
        // path decides, not the file it reaches.
        auto absolute = (folder / "data" / "frame.png").string();
        struct Case {
            std::string dataUrl;
            canvas_border::FrameSource kind;
        };
        // A project file is a single name directly under data/. Parent steps, subfolders,
        // backslashes, absolute paths, file: addresses and a bare "data/" are refused, while
        // https: and data: addresses count as web.
        const Case cases[] = {
            { "data/frame.png", canvas_border::FrameSource::projectFile },
            { "data/../frame.png", canvas_border::FrameSource::refused },
            { "data/../../secret.png", canvas_border::FrameSource::refused },
            { "data/../../1700000000701/data/other.png", canvas_border::FrameSource::refused },
            { "../secret.png", canvas_border::FrameSource::refused },
            { "frame.png", canvas_border::FrameSource::refused },
            { "data/sub/frame.png", canvas_border::FrameSource::refused },
            { "data\\..\\frame.png", canvas_border::FrameSource::refused },
            { absolute, canvas_border::FrameSource::refused },
            { "file://" + absolute, canvas_border::FrameSource::refused },
            { "/etc/passwd", canvas_border::FrameSource::refused },
            { "data/", canvas_border::FrameSource::refused },
            { "https://cdn.orvane.com/borders/classic/img1.png", canvas_border::FrameSource::web },
            { "data:image/svg+xml;base64,AAAA", canvas_border::FrameSource::web },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.dataUrl);
            EXPECT_EQ(canvas_border::frameSourceKind(c.dataUrl), c.kind);
            // Web sources are checked for their kind only; the import below runs for project files
            // and refused paths.
            if (c.kind == canvas_border::FrameSource::web)
                continue;
            auto canvas = makePhotoCanvas();
            // The extra braces make children a list holding one sprite, the shape that an export
            // writes.
            base::Json container { { "knownObject", "BorderContainer" },
                { "children", { { { "id", "frame-1" }, { "type", "Sprite" }, { "dataUrl", c.dataUrl } } } } };
            canvas_border::importBorderContainer(*canvas, kProject, container);
            EXPECT_EQ(frameImage(*canvas) != nullptr, c.kind == canvas_border::FrameSource::projectFile);
            // The sprite's id is taken over even when its path is refused and no picture is shown.
            EXPECT_EQ(canvas->frameLayers().borderImageObjectId(), "frame-1");
            EXPECT_EQ(canvas->frameLayers().borderImageWebUrl(), "") << "a refused path is no address either";
        }
    }

} // namespace
} // namespace editor_canvas_test
