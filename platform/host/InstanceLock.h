#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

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

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd);
    int m_fd;
};

} // namespace host
