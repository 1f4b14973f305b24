#include "projects/store/LMProjectManager.h"

#include <functional>
#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "tests/projects/support/ProjectStoreTest.h"

namespace {

using namespace projects_test;

std::string textOf(const std::vector<uint8_t>& bytes)
{
    return { bytes.begin(), bytes.end() };
}

int differingPixels(const gfx::Image& a, const gfx::Image& b)
{
    if (a.pixelSize() != b.pixelSize())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x)
            differing += a.pixelAt(x, y) != b.pixelAt(x, y);
    }
    return differing;
}

class LMProjectManagerImagesTest : public ProjectStoreTest {
protected:
    std::filesystem::path dataFolder(const std::string& projectId) const
    {
        return projectsFolder() / projectId / "data";
    }
    std::filesystem::path fileOf(const std::string& projectId, const std::string& reference) const
    {
        return projectsFolder() / projectId / reference;
    }
    // A photo file as the photo chooser reads it.
    Ref<gfx::Image> pick(const std::vector<uint8_t>& bytes, const std::string& name)
    {
        writeText(documents() / name, textOf(bytes));
        return gfx::decodeImageFile(documents() / name).valueOrFixme();
    }
};

// An unchanged picture goes into the project as the bytes it came from (or as one PNG), once: the next save
// names the same file. The file then reads back as the pixels saved.
TEST_F(LMProjectManagerImagesTest, UnchangedPictureIsWrittenOnceAsItsOwnBytes)
{
    auto photo = makeImage(40, 30, 1, true);
    auto jpeg = gfx::encodeJpeg(*photo, 0.9).valueOrFixme();
    auto png = gfx::encodePng(*photo).valueOrFixme();
    struct Case {
        const char* name;
        // The picture to save, in a project that may already hold files.
        std::function<Ref<gfx::Image>(const std::string& projectId)> picture;
        // The bytes the file must hold; none for a picture stored as its own PNG.
        std::optional<std::vector<uint8_t>> fileBytes;
        const char* extension;
    };
    const Case cases[] = {
        { "JPEG picked", [&](auto&) { return pick(jpeg, "picked.jpg"); }, jpeg, ".jpg" },
        { "PNG picked", [&](auto&) { return pick(png, "picked.png"); }, png, ".png" },
        { "JPEG downloaded", [&](auto&) { return gfx::decodeImageKeepingSource(jpeg).valueOrFixme(); }, jpeg, ".jpg" },
        { "edited after pick",
            [&](auto&) {
                auto picked = pick(jpeg, "picked.jpg");
                auto bitmap = gfx::BitmapContext::create(picked->size(), 1).valueOrFixme();
                bitmap->context().drawImage(*picked, gfx::Rect({ 0, 0 }, picked->size()));
                bitmap->context().setFillColor(gfx::Color(1, 0, 0));
                bitmap->context().fillRect({ 0, 0, 10, 10 });
                return bitmap->makeImage();
            },
            std::nullopt, ".png" },
        { "drawn picture", [&](auto&) { return makeImage(40, 30); }, std::nullopt, ".png" },
        { "reopened project saved again",
            [&](const std::string& projectId) {
                auto stored = projects().saveAssetImage(projectId, pick(jpeg, "picked.jpg"));
                return projects().loadAssetImage(projectId, stored);
            },
            jpeg, ".jpg" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto projectId = *projects().createNewProjectFolderForTesting();
        auto picture = test.picture(projectId);
        ASSERT_TRUE(picture);

        auto first = projects().saveAssetImage(projectId, picture);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first.ends_with(test.extension)) << first;
        auto second = projects().saveAssetImage(projectId, picture);
        EXPECT_EQ(second, first) << "an unchanged picture names the file it is in";
        EXPECT_EQ(namesIn(dataFolder(projectId)).size(), 1u);

        auto onDisk = readText(fileOf(projectId, first));
        if (test.fileBytes) {
            EXPECT_TRUE(onDisk == textOf(*test.fileBytes)) << "the file holds the picture's own bytes";
        }
        auto reread = projects().loadAssetImage(projectId, first);
        ASSERT_TRUE(reread);
        EXPECT_EQ(differingPixels(*reread, *picture), 0) << "the file shows the pixels saved";
    }
}

// The file named again must be there and in the project saved: another project, or a file removed since, gets
// the bytes written anew (still not encoded).
TEST_F(LMProjectManagerImagesTest, BytesAreWrittenAgainWhereTheirFileIsNotThere)
{
    auto jpeg = gfx::encodeJpeg(*makeImage(40, 30, 1, true), 0.9).valueOrFixme();
    auto picture = pick(jpeg, "picked.jpg");
    auto first = *projects().createNewProjectFolderForTesting();
    advanceSeconds(1);
    auto second = *projects().createNewProjectFolderForTesting();
    auto inFirst = projects().saveAssetImage(first, picture);

    auto inSecond = projects().saveAssetImage(second, picture);
    EXPECT_TRUE(readText(fileOf(second, inSecond)) == textOf(jpeg));

    std::filesystem::remove(fileOf(first, inFirst));
    auto again = projects().saveAssetImage(first, picture);
    EXPECT_NE(again, inFirst);
    EXPECT_TRUE(readText(fileOf(first, again)) == textOf(jpeg));
}

} // namespace
