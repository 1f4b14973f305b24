/*
 * Collects the parts of a form in call order: a text field has neither file name nor path, a file
 * from memory carries its bytes, and a file on disk carries only its path.
 */
#include "platform/net/MultipartForm.h"

namespace net {

void MultipartForm::addField(std::string name, std::string value)
{
    m_parts.push_back(Part { std::move(name), std::nullopt, {}, std::move(value), std::nullopt });
}

void MultipartForm::addFile(std::string name, std::string fileName, std::string contentType, std::string data)
{
    m_parts.push_back(
        Part { std::move(name), std::move(fileName), std::move(contentType), std::move(data), std::nullopt });
}

void MultipartForm::addFileFromPath(
    std::string name, std::string fileName, std::string contentType, std::filesystem::path path)
{
    m_parts.push_back(Part { std::move(name), std::move(fileName), std::move(contentType), {}, std::move(path) });
}

} // namespace net
