#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace services {

// Sends a stored project to the maker's web app: every image of its web document that is still a file of
// the project folder goes up first (one after another, on a worker), the outgoing document points at the
// uploaded copies, the stored document records them under "webUrl", then the document is posted and the
// 480-wide thumbnail follows. Results reach the console and the completion only. Started on the main
// thread; the image uploads block one worker of the global queue.
class LMProjectUpload {
public:
    LMProjectUpload() = delete;

    using Completion = std::function<void(bool)>;

    // How long the worker waits for one image's upload before that object fails.
    static double waitSeconds();
    static void setWaitSecondsForTesting(double);
    static constexpr double kDefaultSleepTime = 600;

    // The completion runs once, on the main queue: true when the document was posted and answered with a
    // text "src".
    static void uploadProjectToWeb(const std::string& projectId, Completion);

    // Worker steps.
    static void postProjectToWeb(std::shared_ptr<base::Json> document, const std::string& projectId, Completion,
        Ref<gfx::Image> thumbnail, Ref<gfx::Image> thumbnail480);
    static bool uploadStageAssets(base::Json& document, const std::string& projectId);
    static std::pair<bool, base::Json> uploadSpriteAsset(const base::Json& object, const std::string& projectId);

    // Main queue: records the web address of a project file in "project.lumetto".
    static void updateWebUrl(const std::string& projectId, const base::Json& localPath, const base::Json& webAddress);
    static void uploadProjectThumbnailToWeb(bool postSucceeded, const base::Json& answer, const std::string& documentId,
        Ref<gfx::Image> thumbnail480, Completion);
};

} // namespace services
