/*
 * Makes design projects from an image and an optional title, then checks every trace they leave:
 * the document, the image in the data folder, the thumbnail and sticker, the database record and
 * the notification. The tests take no result from createDesignProject, so they find the new
 * project through the store's listing and read it back from there. Project ids follow the
 * fixture's clock, so a test that makes several projects and wants the latest moves the clock on
 * first. Notifications are cleared right before the call under test where they are counted.
 */
#include <gtest/gtest.h>

#include "platform/base/Uuid.h"
#include "platform/gfx/ImageCodecs.h"
#include "projects/store/LMAccountProvider.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "tests/projects/support/ProjectStoreTest.h"
#include "tests/support/ProjectStores.h"

namespace {

using namespace projects_test;

class LMProjectManagerDesignProjectTest : public ProjectStoreTest {
protected:
    // Calls database() before any test body runs, so every project in these tests is made after
    // it.
    LMProjectManagerDesignProjectTest() { database(); }

    // The id of the one project made by the last call.
    std::string madeProjectId()
    {
        // A missing list and an empty one both give an empty id. When a test has made several
        // projects, it relies on the newest being first in the list.
        auto ids = projects().listProjects().value_or(std::vector<std::string> {});
        return ids.empty() ? std::string() : ids.front();
    }

    // Held as a member so that an installed account lasts until the test ends or another
    // registration is assigned.
    LMAccountProvider::Registration m_account;
};

TEST_F(LMProjectManagerDesignProjectTest, WritesTheWholeDocument)
{
    m_account = LMAccountProvider::install(std::make_shared<testing_support::FixedAccount>("account-7"));
    // A quarter of a second is exact in binary, so 1,700,000,000.25 seconds gives the id
    // 1700000000250 in milliseconds with no rounding.
    setNow(1'700'000'000.25);
    // 300 by 200 at scale 2 is 600 by 400 pixels. The document uses the first size throughout,
    // while the stored file has the second.
    auto image = makeImage(300, 200, 2);
    m_notifications.clear();
    projects().createDesignProject(image, "a cat on a skateboard");

    std::string projectId = madeProjectId();
    ASSERT_EQ(projectId, "1700000000250");
    auto document = projects().loadProject(projectId);
    ASSERT_TRUE(document);
    const base::Json& doc = *document;
    EXPECT_EQ(doc["version"], "v1");
    EXPECT_EQ(doc["mode"], "design");
    EXPECT_EQ(doc["title"], "a cat on a skateboard");
    EXPECT_EQ(doc["id"], projectId);
    EXPECT_EQ(doc["webId"], "");
    EXPECT_TRUE(doc["created"].is_number_integer());
    // A lower bound is enough here; the id above is what pins the exact millisecond.
    EXPECT_GE(doc["created"].get<int64_t>(), 1700000000250);
    EXPECT_EQ(doc["createdBy"], "account-7");
    EXPECT_EQ(doc["renderer"], base::Json({ { "width", 300.0 }, { "height", 200.0 } }));

    const base::Json& stage = doc["stage"];
    EXPECT_EQ(stage["type"], "Container");
    EXPECT_EQ(stage["knownObject"], "Stage");
    EXPECT_EQ(stage["width"], 300.0);
    EXPECT_EQ(stage["height"], 200.0);
    EXPECT_EQ(stage["x"], 0);
    EXPECT_EQ(stage["y"], 0);
    // Stops the test before the children are indexed. Their order matters: the transparent
    // graphics come first and the background container second.
    ASSERT_EQ(stage["children"].size(), 2u);

    const base::Json& graphics = stage["children"][0];
    EXPECT_EQ(graphics["type"], "Graphics");
    EXPECT_EQ(graphics["fillColor"], "#00000000");
    EXPECT_EQ(graphics["transparent"], true);
    EXPECT_EQ(graphics["lineColor"], 0);
    EXPECT_EQ(graphics["lineWidth"], 0);
    EXPECT_EQ(graphics["designItem"],
        base::Json({ { "key", "Custom" }, { "name", "Custom" },
            { "item", { { "Name", "Custom" }, { "Width", 300.0 }, { "Height", 200.0 }, { "AllowCustom", false } } } }));

    const base::Json& background = stage["children"][1];
    EXPECT_EQ(background["type"], "Container");
    EXPECT_EQ(background["knownObject"], "BackgroundContainer");
    ASSERT_EQ(background["children"].size(), 1u);
    const base::Json& picture = background["children"][0];
    EXPECT_TRUE(base::Uuid::parse(picture["id"].get<std::string>()));
    EXPECT_EQ(picture["type"], "Sprite");
    // Half of 300 and half of 200: with the anchor at 0.5 on both axes, the picture is centred on
    // the stage and covers it exactly.
    EXPECT_EQ(picture["x"], 150.0);
    EXPECT_EQ(picture["y"], 100.0);
    EXPECT_EQ(picture["alpha"], 1);
    EXPECT_EQ(picture["anchor"], base::Json({ { "x", 0.5 }, { "y", 0.5 } }));
    EXPECT_EQ(picture["DesignBackground"], true);
    EXPECT_EQ(picture["flipHorizontal"], false);
    EXPECT_EQ(picture["textureFrame"],
        base::Json({ { "x", 0 }, { "y", 0 }, { "width", 300.0 }, { "height", 200.0 }, { "type", 1 } }));

    std::string dataUrl = picture["dataUrl"];
    ASSERT_EQ(dataUrl.size(), 45u) << dataUrl;
    // Loads the image through the path in the document, which proves that the reference and the
    // stored file belong together.
    auto stored = projects().loadAssetImage(projectId, dataUrl);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pixelSize(), gfx::IntSize(600, 400)) << "the data file has the image's pixels";
}

// The image is scaled by 500 divided by its longer side, keeping its proportions. 1000 by 500 is
// halved to 500 by 250, and 64 by 64 is enlarged to 500 by 500, so small images grow too.
TEST_F(LMProjectManagerDesignProjectTest, ThumbnailLongerSideIs500Pixels)
{
    struct Case {
        int width;
        int height;
        gfx::IntSize thumbnail;
    } cases[] = {
        { 1000, 500, { 500, 250 } },
        { 500, 1000, { 250, 500 } },
        { 64, 64, { 500, 500 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Gives each project a later time than the one before, so madeProjectId() finds this
        // case's project and not an earlier one.
        advanceSeconds(1);
        projects().createDesignProject(makeImage(c.width, c.height), std::nullopt);
        auto thumbnail = gfx::decodeImageFile(projectsFolder() / madeProjectId() / "thumbnail.png");
        ASSERT_TRUE(thumbnail.hasValue());
        EXPECT_EQ(thumbnail.value()->pixelSize(), c.thumbnail);
        EXPECT_TRUE(std::filesystem::exists(projectsFolder() / madeProjectId() / "sticker.png"));
    }
}

// Missing values are written as empty strings, not left out or set to null. Both ways of having no
// account id are covered: no account installed, and an account whose id is absent.
TEST_F(LMProjectManagerDesignProjectTest, SignedOutAndUntitledGiveEmptyTexts)
{
    projects().createDesignProject(makeImage(10, 10), std::nullopt);
    auto document = projects().loadProject(madeProjectId());
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["createdBy"], "");
    EXPECT_EQ((*document)["title"], "");

    m_account = LMAccountProvider::install(std::make_shared<testing_support::FixedAccount>(std::nullopt));
    // Without this step the two projects could share a moment, and the check below might read the
    // first one.
    advanceSeconds(1);
    projects().createDesignProject(makeImage(10, 10), std::nullopt);
    EXPECT_EQ(projects().loadProject(madeProjectId())->at("createdBy"), "") << "a user record without an id";
}

// The lists show only projects of the database, so a made project is entered there and announced once.
TEST_F(LMProjectManagerDesignProjectTest, RecordsProjectInDatabaseAndPostsItsIdOnce)
{
    m_notifications.clear();
    projects().createDesignProject(makeImage(1000, 500), "title");
    std::string projectId = madeProjectId();

    auto all = database().getAllProjects();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->projectId, projectId);
    // The size recorded is that of the thumbnail, not of the image: 1000 by 500 halved.
    EXPECT_EQ(all[0]->thumbSize, gfx::Size(500, 250));
    EXPECT_FALSE(all[0]->isFavorite);

    EXPECT_EQ(m_notifications.count(refreshProjectsNotification), 1u);
    const auto& posted = m_notifications.posted();
    auto it = std::find_if(posted.begin(), posted.end(),
        [](const base::Notification& n) { return n.name == refreshProjectsNotification; });
    ASSERT_NE(it, posted.end());
    // The cast needs the posted object to be exactly a std::string; any other type, even a
    // character pointer, throws and fails the test.
    EXPECT_EQ(std::any_cast<std::string>(it->object), projectId);
}

// The clock is deliberately not moved between the calls, so an id taken from the time alone could
// collide and the second project would overwrite the first.
TEST_F(LMProjectManagerDesignProjectTest, EveryCallMakesItsOwnProject)
{
    auto image = makeImage(20, 20);
    projects().createDesignProject(image, "same");
    projects().createDesignProject(image, "same");
    auto ids = projects().listProjects().value();
    ASSERT_EQ(ids.size(), 2u) << "two calls within one millisecond still make two projects";
    EXPECT_NE(projects().loadProject(ids[0])->at("stage"), projects().loadProject(ids[1])->at("stage"))
        << "each has its own image file";
    // One file in each data folder shows that the second call neither reused the first project's
    // folder nor added to it.
    for (const auto& projectId : ids)
        EXPECT_EQ(namesIn(projectsFolder() / projectId / "data").size(), 1u);
    EXPECT_EQ(database().getAllProjects().size(), 2u);
}

TEST_F(LMProjectManagerDesignProjectTest, WithoutContainerNothingIsWrittenOrPosted)
{
    projects().appGroupID.reset();
    // setup() runs after the group id is cleared, so the store is set up again without a
    // container.
    projects().setup();
    // Cleared after setup(), so that whatever it may post is not counted against
    // createDesignProject.
    m_notifications.clear();
    projects().createDesignProject(makeImage(10, 10), "title");
    EXPECT_TRUE(m_notifications.posted().empty());
    EXPECT_TRUE(namesIn(projectsFolder()).empty());
    EXPECT_TRUE(database().getAllProjects().empty());
}

} // namespace
