/*
 * Sets up what a project-store test runs in: fresh stores, a notification recorder, a cap on file
 * size, synthetic images and a save that follows the editor's steps. The fixture installs new
 * store instances before it configures the project manager, and its helpers then reach the stores
 * through their shared instances. The save goes from asset files to document to clean-up to
 * database row to web variant, with the document's references joining the steps. The free
 * functions at the end turn unreadable files and folders into plain values, so a test can compare
 * them directly.
 */
#include "tests/projects/support/ProjectStoreTest.h"

#include <csignal>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/base/FileSystem.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"

namespace projects_test {

NotificationRecorder::NotificationRecorder()
{
    // A name outside this list goes unrecorded, so a test that expects another notification needs
    // it added here.
    for (const char* name : { refreshProjectsNotification, didUpdateFavoriteInProjectNotification,
             refreshProjectFoldersNotification, refreshProjectsInFolderNotification, refreshRecentProjectsNotification,
             refreshRecentStickersNotification, refreshRecentImagesNotification }) {
        // The callback holds `this`, so the ids are kept for the destructor to unhook it before
        // the object is gone.
        m_observers.push_back(base::NotificationCenter::defaultCenter().addObserver(
            name, [this](const base::Notification& notification) { m_posted.push_back(notification); }));
    }
}

NotificationRecorder::~NotificationRecorder()
{
    for (auto id : m_observers)
        base::NotificationCenter::defaultCenter().removeObserver(id);
}

std::vector<std::string> NotificationRecorder::names() const
{
    std::vector<std::string> names;
    for (const auto& notification : m_posted)
        names.push_back(notification.name);
    return names;
}

size_t NotificationRecorder::count(const std::string& name) const
{
    return std::count_if(m_posted.begin(), m_posted.end(), [&](const base::Notification& n) { return n.name == name; });
}

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &m_previous);
    // Without this the kernel ends the process with SIGXFSZ instead of failing the write.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_previous;
    // The soft limit alone is lowered. A process without privileges may raise that back up to the
    // hard limit, but could not undo a lowered hard limit.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    // The limit is lifted before the signal handler returns; the other way round, a large write in
    // between could end the process.
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
}

// Members are initialised before this body runs, so the home, the fixed time, the main loop and
// the recorder are already in place when the stores are made.
ProjectStoreTest::ProjectStoreTest()
{
    resetStores();
    LMProjectManager::shared().appGroupID = "group.com.vantor.tests";
    LMProjectManager::shared().setup();
}

// The stores are let go here because this body runs before the members are destroyed. By
// declaration order alone the run loop, the fixed time and the log capture would go first.
ProjectStoreTest::~ProjectStoreTest()
{
    m_folderStore.reset();
    m_recentStore.reset();
    m_projectStore.reset();
}

void ProjectStoreTest::resetStores()
{
    m_folderStore = LMProjectFolderManager::installFreshForTesting();
    m_recentStore = LMRecentManager::installFreshForTesting();
    m_projectStore = LMProjectManager::installFreshForTesting();
}

void ProjectStoreTest::reopenFolderDatabase()
{
    m_folderStore = LMProjectFolderManager::installFreshForTesting();
}

LMProjectManager& ProjectStoreTest::projects()
{
    return LMProjectManager::shared();
}

// The instance is fetched before the loop runs, so that work queued by its creation is done when
// the caller gets it.
LMProjectFolderManager& ProjectStoreTest::database()
{
    auto& manager = LMProjectFolderManager::shared();
    m_loop.runUntilIdle();
    return manager;
}

LMRecentManager& ProjectStoreTest::recent()
{
    return LMRecentManager::shared();
}

// The plain number is kept beside the fixed date because advanceSeconds adds to it: 5 seconds
// after kStart gives 1700000005. The run loop's own clock is not moved.
void ProjectStoreTest::setNow(double secondsSince1970)
{
    m_nowSeconds = secondsSince1970;
    m_now.set(base::Date(secondsSince1970));
}

void ProjectStoreTest::advanceSeconds(double seconds)
{
    setNow(m_nowSeconds + seconds);
}

Ref<gfx::Image> ProjectStoreTest::makeImage(int width, int height, double scale, bool noisy)
{
    // The bitmap serves to turn points into pixels; nothing is drawn in it.
    auto bitmap = gfx::BitmapContext::create(gfx::Size(width, height), scale).valueOrFixme();
    gfx::IntSize pixels = bitmap->pixelSize();
    std::vector<uint8_t> rgba(size_t(pixels.width) * pixels.height * 4);
    // The fixed seed makes noisy images of one size identical from run to run.
    std::mt19937 random(42);
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            uint8_t* pixel = &rgba[(size_t(y) * pixels.width + x) * 4];
            if (noisy) {
                uint32_t value = random();
                pixel[0] = value & 0xff;
                pixel[1] = (value >> 8) & 0xff;
                pixel[2] = (value >> 16) & 0xff;
                pixel[3] = 0xff;
            } else {
                // The ramp ends at full value: with 40 pixels the last gives 39 * 255 / 39 = 255.
                // The lower bound of 1 avoids dividing by zero for a side of one pixel.
                pixel[0] = uint8_t(x * 255 / std::max(1, pixels.width - 1));
                pixel[1] = uint8_t(y * 255 / std::max(1, pixels.height - 1));
                pixel[2] = 128;
                pixel[3] = 200;
            }
        }
    }
    return gfx::Image::fromRGBA(rgba.data(), pixels, size_t(pixels.width) * 4, gfx::AlphaFormat::Straight, scale)
        .valueOrFixme();
}

base::Json ProjectStoreTest::editorDocument(const std::string& projectId, const std::vector<std::string>& references)
{
    base::Json children = base::Json::array();
    for (const auto& reference : references)
        children.push_back({ { "type", "Sprite" }, { "dataUrl", reference }, { "width", 40 }, { "height", 30 } });
    return {
        { "version", "v1" },
        { "mode", "design" },
        { "id", projectId },
        { "created", base::Date::now().millisecondsSince1970() },
        { "stage", { { "type", "Container" }, { "children", std::move(children) } } },
    };
}

std::string ProjectStoreTest::saveEditorProject(std::string projectId, int objectCount, int snapshotSide)
{
    auto& store = LMProjectManager::shared();
    if (projectId.empty()) {
        auto created = store.createNewProjectFolderForTesting();
        if (!created)
            return {};
        projectId = *created;
    }
    auto objectPng = gfx::encodePng(*makeImage(40, 30)).valueOrFixme();
    std::vector<std::string> references;
    for (int i = 0; i < objectCount; ++i)
        references.push_back(store.saveAssetData(projectId, std::span<const uint8_t>(objectPng), "png"));
    base::Json document = editorDocument(projectId, references);
    auto snapshot = makeImage(snapshotSide, snapshotSide, 3);
    if (!store.saveProject(projectId, document, snapshot))
        return {};
    // This follows the successful save, so files are dropped against a document that is already
    // stored.
    store.removeUnreferencedAssets(projectId, document);
    LMProjectFolderManager::shared().saveProject(projectId, snapshot->size(), false, true);
    store.saveWebProject(projectId, document);
    return projectId;
}

std::string readText(const std::filesystem::path& path)
{
    // The marker keeps an unreadable file apart from an empty one.
    auto bytes = base::readFile(path);
    return bytes.hasValue() ? bytes.value() : std::string("<missing>");
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    // A folder that cannot be listed gives the same empty answer as one without entries.
    auto names = base::listDirectory(folder);
    return names.hasValue() ? names.value() : std::vector<std::string> {};
}

std::vector<std::string> idsOf(const std::vector<Ref<LMLocalProject>>& projects)
{
    std::vector<std::string> ids;
    for (const auto& project : projects)
        ids.push_back(project->projectId);
    return ids;
}

} // namespace projects_test
