#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "tests/support/TempHome.h"

namespace projects_test {

// Every notification of the project stores posted while it lives, in order.
class NotificationRecorder {
public:
    NotificationRecorder();
    ~NotificationRecorder();
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    const std::vector<base::Notification>& posted() const { return m_posted; }
    std::vector<std::string> names() const;
    size_t count(const std::string& name) const;
    void clear() { m_posted.clear(); }

private:
    std::vector<base::ObserverId> m_observers;
    std::vector<base::Notification> m_posted;
};

// Makes file writes of more than `bytes` fail (EFBIG) for its lifetime, which works even for root, whom
// permission bits do not stop.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) { nullptr };
};

// A fresh home with fresh stores: the app group is set up, the main loop is installed (so the database's
// queued reconciliation can run) and Date::now() is fixed at kStart until the test moves it.
class ProjectStoreTest : public testing::Test {
protected:
    static constexpr double kStart = 1'700'000'000.0;

    ProjectStoreTest();
    ~ProjectStoreTest() override;

    // The stores start afresh in the home, as at a new launch.
    void resetStores();
    // Only the folder database starts afresh.
    void reopenFolderDatabase();

    LMProjectManager& projects();
    // The database, with its start-up reconciliation already run.
    LMProjectFolderManager& database();
    LMRecentManager& recent();

    void setNow(double secondsSince1970);
    void advanceSeconds(double seconds);
    double now() const { return m_nowSeconds; }

    std::filesystem::path projectsFolder() const { return m_home.path() / "group" / "projects"; }
    std::filesystem::path folderOf(const std::string& projectId) const { return projectsFolder() / projectId; }
    std::filesystem::path documents() const { return m_home.path() / "Documents"; }

    // An image of `size` points at `scale`: a gradient, or random noise that PNG cannot compress.
    static Ref<gfx::Image> makeImage(int width, int height, double scale = 1, bool noisy = false);

    // Saves a project the way the editor does: a new folder, one PNG file per object, the document naming
    // them, the snapshot, the removal of files the document no longer names, the database row (notify on)
    // and the web variant. An empty id makes a new project. Answers the id, or "" on failure.
    std::string saveEditorProject(std::string projectId, int objectCount, int snapshotSide = 60);
    // The document saveEditorProject writes.
    static base::Json editorDocument(const std::string& projectId, const std::vector<std::string>& references);

    std::string log() const { return m_log; }

    testing_support::TempHome m_home;
    base::SharedInstance<LMProjectFolderManager>::Registration m_folderStore;
    base::SharedInstance<LMRecentManager>::Registration m_recentStore;
    base::SharedInstance<LMProjectManager>::Registration m_projectStore;
    std::string m_log;
    base::ScopedLogCapture m_logCapture { [this](std::string_view line) { m_log += std::string(line) + "\n"; } };
    double m_nowSeconds { kStart };
    base::ScopedFixedNow m_now { base::Date(kStart) };
    base::ManualClock m_clock;
    base::RunLoop m_loop { m_clock };
    base::ScopedMainRunLoop m_mainLoop { m_loop };
    NotificationRecorder m_notifications;
};

// The bytes of a text, as the stores take a file's contents.
inline std::span<const uint8_t> bytesOf(const std::string& text)
{
    return { reinterpret_cast<const uint8_t*>(text.data()), text.size() };
}

std::string readText(const std::filesystem::path&);
void writeText(const std::filesystem::path&, const std::string&);
std::vector<std::string> namesIn(const std::filesystem::path& folder);
// The projects' ids, in order.
std::vector<std::string> idsOf(const std::vector<Ref<LMLocalProject>>&);

} // namespace projects_test
