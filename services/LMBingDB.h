#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/SharedInstance.h"

namespace store {
class Database;
}

namespace services {

// The web image search's answer cache: the first page answered for a search, kept 30 days in
// "bing_images.sqlite" in the documents folder; expired rows are purged when it opens. Inert (saves false,
// reads nothing) when the file cannot be opened. Main thread.
class LMBingDB : public base::SharedStore<LMBingDB> {
public:
    explicit LMBingDB(const std::filesystem::path& documentsFolder);
    ~LMBingDB();

    const std::string kDatabaseFile { "bing_images.sqlite" };
    static constexpr std::int64_t kLifetimeSeconds = 2'592'000;

    bool isOpenForTesting() const { return static_cast<bool>(dbConnection); }
    // True when a row was inserted; an existing row of the word is kept as it was.
    bool saveResponse(const std::string& searchWord, const std::string& response);
    std::optional<std::string> getResponse(const std::string& searchWord);

private:
    friend class base::SharedStore<LMBingDB>;
    // The instance of shared(): opens the file in the environment's documents folder.
    static std::shared_ptr<LMBingDB> makeShared();
    std::unique_ptr<store::Database> dbConnection;
};

} // namespace services
