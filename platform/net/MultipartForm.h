#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace net {

// A multipart/form-data body: text fields and files, each file with its content type. File parts come from
// memory or from a path on disk; a file on disk is streamed when the request is sent, not read in advance,
// so large uploads need no second copy in memory. A value type; set it on a Request.
class MultipartForm {
public:
    struct Part {
        std::string name;
        // Set for file parts only.
        std::optional<std::string> fileName;
        std::string contentType;
        std::string data;
        std::optional<std::filesystem::path> path;
    };

    void addField(std::string name, std::string value);
    void addFile(std::string name, std::string fileName, std::string contentType, std::string data);
    void addFileFromPath(std::string name, std::string fileName, std::string contentType, std::filesystem::path);

    const std::vector<Part>& parts() const { return m_parts; }
    bool isEmpty() const { return m_parts.empty(); }

private:
    std::vector<Part> m_parts;
};

} // namespace net
