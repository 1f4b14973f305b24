#pragma once

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScopedEnvironment.h"

namespace desktop_test {

using testing_support::ScopedEnvironment;

// A folder of made-up programs: each a shell script written by the test, and $PATH set to the folder alone.
class FakePrograms {
public:
    explicit FakePrograms(const std::filesystem::path& folder);
    void add(const std::string& name, const std::string& script);
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    ScopedEnvironment m_environment;
};

// A message bus of the test's own (dbus-daemon, with none of the machine's services), and on it, when asked, a stand-in
// desktop portal whose FileChooser and OpenURI requests answer as the test scripts them.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when dbus-daemon could not start.
    const std::string& address() const { return m_address; }

    struct Request {
        std::string interface;
        std::string method;
        std::string title;
        bool multiple { false };
        bool ask { false };
        std::vector<std::string> filterMimeTypes;
        std::string currentFolder;
        // What the descriptor handed along names (OpenURI's ways).
        std::string fdTarget;
    };
    // Serves the portal's name until the bus goes; every request is answered with `code` and `uris`.
    bool startPortal(unsigned code, std::vector<std::string> uris);
    // The same, but every request is held open, as a dialog the user has not answered yet, until it is closed.
    bool startHoldingPortal();
    std::vector<Request> requests() const;
    // The object paths of the requests closed through org.freedesktop.portal.Request.Close.
    std::vector<std::string> closedRequests() const;

    struct Portal;

private:
    bool start(unsigned code, std::vector<std::string> uris, bool hold);

    // The bus's configuration, empty service folder and socket.
    std::filesystem::path m_folder;
    int m_pid { -1 };
    std::string m_address;
    std::shared_ptr<Portal> m_portal;
};

} // namespace desktop_test
