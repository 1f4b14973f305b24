#pragma once

// A fresh $VANTOR_HOME with fresh project stores for one benchmark, removed afterwards with its stores.
// Declare it after the benchmark's main loop and log capture, so it is set up inside them and gone before them.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/support/ScratchFolder.h"
#include "platform/base/Hook.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"

namespace benchsupport {

class BenchHome {
public:
    // withPhotos also points $VANTOR_PHOTOS at a folder inside the home.
    explicit BenchHome(bool withPhotos = false)
        : m_withPhotos(withPhotos)
    {
        setenv("VANTOR_HOME", m_folder.path().c_str(), 1);
        if (m_withPhotos)
            setenv("VANTOR_PHOTOS", (m_folder.path() / "photos").c_str(), 1);
        m_stores.add(LMProjectFolderManager::installFreshForTesting());
        m_stores.add(LMRecentManager::installFreshForTesting());
        m_stores.add(LMProjectManager::installFreshForTesting());
        LMProjectManager::shared().appGroupID = "group.com.vantor.bench";
        LMProjectManager::shared().setup();
    }
    ~BenchHome()
    {
        m_stores.clear();
        unsetenv("VANTOR_HOME");
        if (m_withPhotos)
            unsetenv("VANTOR_PHOTOS");
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    const std::filesystem::path& path() const { return m_folder.path(); }

private:
    ScratchFolder m_folder;
    base::HookRegistrations m_stores;
    bool m_withPhotos;
};

} // namespace benchsupport
