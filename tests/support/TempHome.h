#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A fresh $VANTOR_HOME (and $VANTOR_PHOTOS) for one test; removed with everything in it afterwards. The user's
// pictures folder ($XDG_PICTURES_DIR) is pictures() inside it, not created, so no test lists the real one.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path photos() const { return m_path / "photos"; }
    std::filesystem::path pictures() const { return m_path / "Pictures"; }

private:
    std::filesystem::path m_path;
    std::string m_previousHome;
    std::string m_previousPhotos;
    bool m_hadHome { false };
    bool m_hadPhotos { false };
    std::string m_previousPictures;
    bool m_hadPictures { false };
};

// A source-tree fixture file under tests/fixtures.
std::filesystem::path fixturePath(const std::string& name);

// The app bundle the build copied next to the executables.
std::filesystem::path bundlePath();

} // namespace testing_support
