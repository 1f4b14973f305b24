/*
 * Adds images and movies to a folder as numbered files. Both save calls judge the type from the
 * content, then hand save() an extension and a writer. save() checks the authorisation on the
 * calling thread and leaves the disk work to a serial queue: make the folder, write a hidden
 * temporary file inside it, and rename that to a free "IMG_" name. Success and failure both leave
 * through completeOnMain(). The mutex guards only the two authorisation settings.
 */
#include "platform/photos/PhotoLibrary.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/photos/MovieFileType.h"

namespace photos {

namespace {

    const char* extensionForImage(std::span<const uint8_t> data)
    {
        switch (gfx::sniffImageFormat(data)) {
        case gfx::ImageFormat::Png:
            return "png";
        case gfx::ImageFormat::Jpeg:
            return "jpg";
        case gfx::ImageFormat::Gif:
            return "gif";
        case gfx::ImageFormat::Webp:
            return "webp";
        case gfx::ImageFormat::Unknown:
            break;
        }
        return nullptr;
    }

    const char* extensionForMovie(const std::filesystem::path& file)
    {
        std::ifstream stream(file, std::ios::binary);
        std::array<uint8_t, 12> head {};
        // A file shorter than 12 bytes, or one that cannot be opened, fails this read and so
        // counts as no movie.
        if (!stream.read(reinterpret_cast<char*>(head.data()), head.size()))
            return nullptr;
        return movieExtension(head);
    }

    // The number after "IMG_" in the folder's names, plus one, so new names follow the existing ones.
    int nextNumber(const std::filesystem::path& folder)
    {
        // Stays 0 when no name matches, so numbering starts at 1. Extensions share one sequence:
        // with IMG_0007.png and IMG_0012.mov in the folder the next number is 13.
        int highest = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            std::string name = entry.path().filename().string();
            int number = 0;
            if (std::sscanf(name.c_str(), "IMG_%d.", &number) == 1)
                highest = std::max(highest, number);
        }
        return highest + 1;
    }

    // Random, so that two processes saving into one folder are unlikely to meet on a name. The
    // leading dot hides the file and keeps nextNumber() from counting it. The lock guards the one
    // generator that calls share.
    std::string temporaryName()
    {
        static std::mt19937_64 generator { std::random_device {}() };
        static std::mutex mutex;
        std::lock_guard lock(mutex);
        char name[40];
        std::snprintf(name, sizeof(name), ".IMG-%016llx.part", static_cast<unsigned long long>(generator()));
        return name;
    }

    // Gives the finished file the first free name; an existing file is never replaced.
    base::Expected<std::filesystem::path> commit(
        const std::filesystem::path& temporary, const std::filesystem::path& folder, const char* extension)
    {
        int number = nextNumber(folder);
        // Another process may take a number between the listing and the rename, so a taken name
        // moves on to the next one; other errors end the search.
        for (int attempt = 0; attempt < 10000; ++attempt, ++number) {
            char name[64];
            std::snprintf(name, sizeof(name), "IMG_%04d.%s", number, extension);
            std::filesystem::path target = folder / name;
            if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
                return target;
            if (errno == EEXIST)
                continue;
            if (errno != EINVAL && errno != ENOSYS)
                break;
            // File systems without no-replace renames: a hard link fails when the name is taken.
            if (::link(temporary.c_str(), target.c_str()) == 0) {
                ::unlink(temporary.c_str());
                return target;
            }
            if (errno != EEXIST)
                break;
        }
        return base::makeError(base::ErrorCode::Io, "cannot add the file to the photo library in " + folder.string());
    }

    base::Error notAuthorized()
    {
        return base::makeError(base::ErrorCode::PermissionDenied, "the app may not add to the photo library");
    }

    // Queued even when the caller is on the main thread already, so a refused save reports the
    // same way as one that ran. An empty completion is simply dropped.
    void completeOnMain(PhotoLibrary::Completion completion, base::Expected<std::filesystem::path> result)
    {
        if (!completion)
            return;
        base::DispatchQueue::main().async([completion = std::move(completion), result = std::move(result)]() mutable {
            completion(std::move(result));
        });
    }

} // namespace

PhotoLibrary& PhotoLibrary::shared()
{
    static PhotoLibrary* library = new PhotoLibrary();
    return *library;
}

PhotoLibrary::PhotoLibrary(std::optional<std::filesystem::path> folder)
    : m_folder(std::move(folder))
    , m_queue(base::DispatchQueue::makeSerial("photo library"))
{
}

PhotoLibrary::~PhotoLibrary() = default;

std::filesystem::path PhotoLibrary::folder() const
{
    return m_folder ? *m_folder : base::Paths::photos();
}

// The level is not looked at: one status answers for adding and for reading.
AuthorizationStatus PhotoLibrary::authorizationStatus(AccessLevel) const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void PhotoLibrary::requestAuthorization(AccessLevel, std::function<void(AuthorizationStatus)> completion)
{
    AuthorizationStatus status;
    {
        std::lock_guard lock(m_mutex);
        // Only an undetermined status takes the prepared answer; a settled one, such as Denied, is
        // reported as it stands.
        if (m_status == AuthorizationStatus::NotDetermined)
            m_status = m_requestAnswer;
        status = m_status;
    }
    if (completion)
        base::DispatchQueue::main().async([completion = std::move(completion), status] { completion(status); });
}

void PhotoLibrary::setAuthorizationStatusForTesting(AuthorizationStatus status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
}

void PhotoLibrary::setRequestAnswer(AuthorizationStatus answer)
{
    std::lock_guard lock(m_mutex);
    m_requestAnswer = answer;
}

void PhotoLibrary::saveImageData(std::vector<uint8_t> data, Completion completion)
{
    const char* extension = extensionForImage(data);
    if (!extension) {
        completeOnMain(std::move(completion),
            base::makeError(base::ErrorCode::Unsupported, "the data is not a PNG, JPEG, WebP or GIF image"));
        return;
    }
    save(
        extension,
        [data = std::move(data)](const std::filesystem::path& temporary) {
            return base::writeFile(temporary, { reinterpret_cast<const char*>(data.data()), data.size() });
        },
        std::move(completion));
}

// Only the first 12 bytes are read on the calling thread. The copy runs later on the queue, so the
// file has to stay in place until the completion comes.
void PhotoLibrary::saveVideo(const std::filesystem::path& file, Completion completion)
{
    const char* extension = extensionForMovie(file);
    if (!extension) {
        completeOnMain(
            std::move(completion), base::makeError(base::ErrorCode::Unsupported, "not a movie file: " + file.string()));
        return;
    }
    save(
        extension,
        [file](const std::filesystem::path& temporary) -> base::Expected<void> {
            std::error_code error;
            std::filesystem::copy_file(file, temporary, error);
            if (error)
                return base::makeError(base::ErrorCode::Io, "cannot copy " + file.string() + ": " + error.message());
            return {};
        },
        std::move(completion));
}

// The queued work keeps only the extension's pointer, so it must be a string that lives as long as
// the program, as the literals from extensionForImage() and movieExtension() do.
void PhotoLibrary::save(const char* extension, Writer writer, Completion completion)
{
    if (authorizationStatus(AccessLevel::AddOnly) != AuthorizationStatus::Authorized) {
        completeOnMain(std::move(completion), notAuthorized());
        return;
    }
    // Looked up here and captured by value, so the queued work does not touch the library object.
    std::filesystem::path folder = this->folder();
    m_queue->async([folder, extension, writer = std::move(writer), completion = std::move(completion)]() mutable {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        // What counts is that a folder is there now, whether it was just made or existed before.
        if (!std::filesystem::is_directory(folder, error)) {
            completeOnMain(std::move(completion),
                base::makeError(base::ErrorCode::Io, "cannot create the photo library at " + folder.string()));
            return;
        }
        // Inside the target folder, so that the final rename stays on one file system and the
        // whole file appears at once.
        std::filesystem::path temporary = folder / temporaryName();
        base::Expected<void> written = writer(temporary);
        if (!written.hasValue()) {
            // A failed write may leave part of a file behind.
            std::filesystem::remove(temporary, error);
            completeOnMain(std::move(completion), written.error());
            return;
        }
        // On success the temporary name is gone already; only a failed commit leaves it to be
        // removed.
        base::Expected<std::filesystem::path> added = commit(temporary, folder, extension);
        if (!added.hasValue())
            std::filesystem::remove(temporary, error);
        completeOnMain(std::move(completion), std::move(added));
    });
}

} // namespace photos
