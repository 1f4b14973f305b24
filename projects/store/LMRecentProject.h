#pragma once

#include <cstdint>
#include <string>

// One row of the recent-items table "projects". Made only by the queries; the recent-projects screen keeps
// its selection in isSelected. Main thread.
class LMRecentProject {
public:
    std::int64_t id { 0 };
    std::string projectId;
    // The document copy in the recent-items folder, or empty.
    std::string fileName;
    // A local project's thumbnail path when recorded, else the web address of its thumbnail.
    std::string thumbnail;
    std::int64_t thumbWidth { 1 };
    std::int64_t thumbHeight { 1 };
    bool isEmoji { false };
    // True: opened from the project folder store by projectId; false: known only by its document copy.
    bool isLocal { false };
    std::int64_t createdAt { 0 };
    bool isSelected { false };
};
