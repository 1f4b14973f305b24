#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/base/Expected.h"

namespace host {

// The lock a running instance of a program holds from its start to the end of its process, its ending (the
// store of what was open) included. The instance stops taking later starts' requests once its window has
// closed; such a start then waits here rather than run beside an instance that is still writing, and opens
// once it is gone. The lock file is a plain file of this user in $VANTOR_HOME; the kernel lets go of it when
// the process ends, however it ends, and no started program inherits it.
class InstanceLock {
public:
    // The lock of the program named `program` ("vantor", "vantor-messages").
    static std::filesystem::path defaultPath(std::string_view program = "vantor");

    // Takes the lock, waiting up to `timeoutSeconds` for an instance that holds it to end. Between tries it
    // asks `instead` (an instance that was starting may listen by now): when that answers true the wait ends
    // with no lock (null). Fails when the lock is still held at the end, or when the file cannot be opened (a
    // link or another user's file in its place).
    static base::Expected<std::unique_ptr<InstanceLock>> acquire(
        const std::filesystem::path&, double timeoutSeconds, const std::function<bool()>& instead = {});

    // The process that holds a lock file, as the kernel lists the file's locks.
    struct Holder {
        pid_t pid { 0 };
        // Its command name ("vantor", "sleep", ...).
        std::string name;
        // Halted by a signal or a debugger: it cannot end, so it never lets go.
        bool stopped { false };
    };
    // Nothing when no process holds it, or the kernel's list cannot be read.
    static std::optional<Holder> holderOf(const std::filesystem::path&);

    // Holds the lock until the process itself ends, past its static destructors: those close the stores' databases,
    // whose last checkpoint a start that took the lock at once would run into.
    static void keepUntilProcessEnds(std::unique_ptr<InstanceLock>);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd);
    int m_fd;
};

} // namespace host
