// A design at each bound is saved and opened again as it was; one just past it opens with the cut said, the stored
// original kept whole beside it, and once saved opens cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "editor/LMObjectView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "text/LMTextObjectView.h"

namespace {

using editor_canvas_test::CanvasTest;

// The index goes into the id, so a test can tell which records survived a cut and not just how
// many.
base::Json bareSprite(std::size_t index)
{
    return base::Json { { "type", "Sprite" }, { "id", "object-" + std::to_string(index) }, { "x", 10 }, { "y", 10 },
        { "width", 20 }, { "height", 20 }, { "alpha", 1 } };
}

// The objects sit two containers deep, in the StickerContainer inside the Stage, while the mode
// and the canvas size stand at the top.
base::Json designOf(const std::string& mode, base::Json objects)
{
    base::Json stickers { { "type", "Container" }, { "knownObject", "StickerContainer" },
        { "children", std::move(objects) } };
    return base::Json {
        { "mode", mode }, { "renderer", { { "width", 390 }, { "height", 600 } } },
        { "stage",
            { { "type", "Container" }, { "knownObject", "Stage" }, { "children", base::Json::array({ stickers }) } } }
    };
}

// The unit repeated may be several bytes long: the accented letter below takes three, so ten
// thousand of them make 30,000 bytes.
std::string repeated(const std::string& character, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += character;
    return text;
}

base::Json textRecord(const std::string& text, bool bubble)
{
    return base::Json { { "type", "Text" }, { "id", "text" }, { "x", 100 }, { "y", 100 }, { "width", 200 },
        { "height", 80 }, { "alpha", 1 }, { "text", text }, { "isBubble", bubble } };
}

// The one text object's text, or what the canvas holds instead.
std::string onlyText(LMEditorView& canvas)
{
    // An unexpected canvas gives a text such as "2 objects", so the comparison fails with a
    // readable reason instead of reading an object that is not there.
    const auto& objects = canvas.objects().arrayObjects();
    auto* text = objects.size() == 1 ? dynamic_cast<LMTextObjectView*>(objects[0].get()) : nullptr;
    return text ? text->text() : std::to_string(objects.size()) + " objects";
}

// Writes design files straight into a project's folder, past the editor's own saving, so that a
// design can exceed a bound. Opening and saving then go through the canvas document, and what the
// person would be told is collected in m_host.
class DesignBoundsRoundTripTest : public CanvasTest {
protected:
    DesignBoundsRoundTripTest() { registerTextDocumentKind(); }

    std::filesystem::path documentOf(const std::string& id) { return projectFolder(id) / "project.lumetto"; }

    void write(const std::string& id, const base::Json& design)
    {
        // Creating "data" also creates the project folder above it, which the stream would not do.
        // The stream is a temporary, so the file is closed and complete when this function
        // returns.
        std::filesystem::create_directories(projectFolder(id) / "data");
        std::ofstream(documentOf(id)) << design.dump();
    }

    static std::string bytesOf(const std::filesystem::path& file)
    {
        // An unreadable or missing file gives an empty string, which never equals the stored
        // design, so a missing kept copy fails the comparison.
        auto text = base::readFile(file);
        return text.hasValue() ? text.value() : std::string();
    }

    Ref<LMEditorView> open(const std::string& id)
    {
        // Cleared first, so that both lists hold just what this opening says and nothing from an
        // earlier one.
        m_host->refusals.clear();
        m_host->alerts.clear();
        auto canvas = openSavedProject(id);
        canvas->document().finishOpening();
        return canvas;
    }

    void save(LMEditorView& canvas)
    {
        // Starts false, so a callback that never comes fails the test as a failed save does. The
        // callback writes to this local by reference and so has to run before the function
        // returns.
        bool saved = false;
        canvas.document().saveProject([&saved](bool done, bool, const std::optional<std::string>&) { saved = done; });
        advance(1);
        EXPECT_TRUE(saved);
    }
};

// Each case runs twice, with nothing past the bound and with one too many. A run writes the file,
// opens it, checks what is shown and said, saves, and opens it again. Both runs expect the same
// content, which shows that the cut falls exactly on the bound and not somewhere below it.
TEST_F(DesignBoundsRoundTripTest, EachKindOfRecordOpensAtItsBoundAndIsCutJustPastIt)
{
    const std::size_t most = LMCanvasDocument::kMaxObjectTextCharacters;
    struct Case {
        const char* name;
        // The design `past` records or characters past the bound.
        std::function<base::Json(std::size_t past)> design;
        // What the canvas shows of what the bound holds.
        std::function<std::string(LMEditorView&)> shown;
        // The design at its bound as the canvas shows it.
        std::string atBound;
        // What the person is told of the design one past the bound.
        std::string said;
    };
    // A letter and its accent are one character: ten thousand of them are twenty thousand code points.
    const std::string accented = "e\xCC\x81";
    // The messages built from this are compared only in the runs one past the bound; at the bound
    // nothing may be said.
    const std::string cutTo = "This design holds more than the editor can open, so part of it was left out: ";
    const Case cases[] = {
        { "text object",
            [&](std::size_t past) {
                return designOf("design", base::Json::array({ textRecord(repeated(accented, most + past), false) }));
            },
            onlyText, repeated(accented, most),
            cutTo + "a text of 10,001 characters was cut to the 10,000 a text can hold." },
        { "bubble",
            [&](std::size_t past) {
                // "word " is five characters, so 2,000 of them fill the 10,000 exactly and the
                // extra "x" is the one cut. The space before it has to survive, so a cut that also
                // trimmed the end would fail.
                return designOf("design",
                    base::Json::array({ textRecord(repeated("word ", most / 5) + repeated("x", past), true) }));
            },
            onlyText, repeated("word ", most / 5),
            cutTo + "a text of 10,001 characters was cut to the 10,000 a text can hold." },
        { "meme captions",
            [&](std::size_t past) {
                // Both captions go past the bound together, so the message counts the texts cut
                // instead of giving the length of one.
                auto design = designOf("meme", base::Json::array());
                design["meme"] = { { "top", { { "text", repeated("a", most + past) }, { "size", 30 } } },
                    { "bottom", { { "text", repeated("b", most + past) }, { "size", 30 } } } };
                return design;
            },
            [](LMEditorView& canvas) { return canvas.meme().topMemeText() + "/" + canvas.meme().bottomMemeText(); },
            repeated("a", most) + "/" + repeated("b", most),
            cutTo + "2 texts were cut to the 10,000 characters a text can hold." },
        { "objects",
            [](std::size_t past) {
                // The array runs from back to front. At the bound the ids end with object-9999;
                // one past it, object-10000 is in front and is the one left out.
                auto objects = base::Json::array();
                for (std::size_t index = 0; index < LMCanvasDocument::kMaxCanvasObjects + past; ++index)
                    objects.push_back(bareSprite(index));
                return designOf("design", objects);
            },
            [](LMEditorView& canvas) {
                const auto& objects = canvas.objects().arrayObjects();
                // Reads the front object's id along with the count, because the count alone would
                // not show that the right object was dropped. An empty canvas or an object without
                // an id shows "?".
                auto* last = objects.empty() ? nullptr : dynamic_cast<LMObjectView*>(objects.back().get());
                return std::to_string(objects.size()) + " up to "
                    + (last && last->objectId() ? *last->objectId() : std::string("?"));
            },
            "10000 up to object-9999",
            cutTo + "10,001 objects, more than the 10,000 the editor can open: the one in front was left out." },
    };
    int project = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t past : { 0, 1 }) {
            SCOPED_TRACE(past);
            // The counter runs on across the cases, giving ids from 1700000020001 up, so no run
            // finds a file or a kept copy that another run left.
            auto id = std::to_string(1700000020000 + ++project);
            write(id, c.design(past));
            // Read before the opening, because the save further down replaces this file; these
            // bytes are what the kept copy is measured against.
            auto stored = bytesOf(documentOf(id));
            auto kept = projectFolder(id) / LMCanvasDocument::kKeptWholeFolder;

            auto canvas = open(id);
            ASSERT_FALSE(canvas->document().openFailed());
            EXPECT_EQ(c.shown(*canvas), c.atBound);
            // A cut is reported through the refusals, so an alert is wrong in either run.
            EXPECT_TRUE(m_host->alerts.empty());
            if (past == 0) {
                // A design exactly at the bound opens as any other does: no message, no unsaved
                // change and no folder for a kept copy.
                EXPECT_TRUE(m_host->refusals.empty());
                EXPECT_FALSE(canvas->document().hasEdits());
                EXPECT_FALSE(std::filesystem::exists(kept));
            } else {
                // Has to stop the test when it fails, since the next line reads the first element.
                ASSERT_EQ(m_host->refusals.size(), 1u);
                EXPECT_EQ(m_host->refusals[0],
                    c.said + " The design as it was is kept whole in \u201C" + kept.string() + "\u201D.");
                EXPECT_TRUE(canvas->document().hasEdits()) << "the cut design is the next save's";
                // Compared inside EXPECT_TRUE, so a mismatch does not print two whole designs of
                // ten thousand characters or objects.
                EXPECT_TRUE(bytesOf(kept / "project.lumetto") == stored);
            }

            // Saved in both runs: at the bound this shows that saving loses nothing, and past it
            // that the file written is within the bound and so opens without a message.
            save(*canvas);
            auto again = open(id);
            EXPECT_EQ(c.shown(*again), c.atBound);
            EXPECT_TRUE(m_host->refusals.empty());
            EXPECT_TRUE(m_host->alerts.empty());
            // A cut repeated on this second opening would count as an edit again.
            EXPECT_FALSE(again->document().hasEdits());
            if (past == 1) {
                EXPECT_TRUE(bytesOf(kept / "project.lumetto") == stored) << "no save writes the kept design";
            }
        }
    }
}

} // namespace
