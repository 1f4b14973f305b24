#pragma once

// A fresh folder under the temporary directory for one benchmark (or one run), removed afterwards with all
// that is in it.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace benchsupport {

class ScratchFolder {
public:
    explicit ScratchFolder(const char* prefix = "vantor-bench")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace benchsupport
