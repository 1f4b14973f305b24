#pragma once

#include <cstdint>
#include <string>

// One row of the project database's "folders" table, as it was when read. Only a successful rename changes
// it afterwards. Main thread.
class LMFolder {
public:
    std::int64_t id { 0 };
    std::string name;
    // The project shown as the folder's cover; empty while there is none.
    std::string previewProjectId;
};
