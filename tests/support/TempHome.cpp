/*
 * Makes a unique temporary directory and points the process's environment at it until the object
 * is destroyed. The old values are copied out before they are overwritten, because a later setenv
 * may invalidate the pointers getenv returned. The environment belongs to the whole process, so
 * overlapping instances have to end in reverse order of creation.
 */
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace testing_support {

TempHome::TempHome()
{
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string;
    // it holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    std::filesystem::create_directories(photos());
    if (const char* home = std::getenv("VANTOR_HOME")) {
        m_hadHome = true;
        m_previousHome = home;
    }
    if (const char* p = std::getenv("VANTOR_PHOTOS")) {
        m_hadPhotos = true;
        m_previousPhotos = p;
    }
    if (const char* p = std::getenv("XDG_PICTURES_DIR")) {
        m_hadPictures = true;
        m_previousPictures = p;
    }
    setenv("VANTOR_HOME", m_path.c_str(), 1);
    setenv("XDG_PICTURES_DIR", pictures().c_str(), 1);
    setenv("VANTOR_PHOTOS", photos().c_str(), 1);
    // A subject model installed on the machine changes no test: one that wants a model names its own.
    setenv("VANTOR_SUBJECT_MODEL", (m_path / "no-subject-model.onnx").c_str(), 1);
}

TempHome::~TempHome()
{
    if (m_hadHome)
        setenv("VANTOR_HOME", m_previousHome.c_str(), 1);
    else
        unsetenv("VANTOR_HOME");
    if (m_hadPhotos)
        setenv("VANTOR_PHOTOS", m_previousPhotos.c_str(), 1);
    else
        unsetenv("VANTOR_PHOTOS");
    if (m_hadPictures)
        setenv("XDG_PICTURES_DIR", m_previousPictures.c_str(), 1);
    else
        unsetenv("XDG_PICTURES_DIR");
    unsetenv("VANTOR_SUBJECT_MODEL");
    // The overload taking an error code reports a failed removal without throwing, which would end
    // the process inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path fixturePath(const std::string& name)
{
    return std::filesystem::path(VANTOR_SOURCE_DIR) / "tests" / "fixtures" / name;
}

std::filesystem::path bundlePath()
{
    return VANTOR_TEST_BUNDLE;
}

} // namespace testing_support
