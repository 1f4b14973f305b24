#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/Expected.h"
#include "platform/base/Hook.h"
#include "platform/base/Ref.h"

// A folder copied into another folder off the main thread, as "Save Elsewhere…" copies a kept canvas, which may
// hold a clip of a gigabyte. The files go into a hidden folder of a temporary name inside the target folder, which
// takes its own name only once whole, so the target folder never shows half a copy; a cancel or a failure removes
// what was written, through the target folder as it was opened (renamed meanwhile, it is still the one written to
// and cleaned). The app's end cancels every copy still running. Only folders and regular files are copied, never
// through a link. Started and cancelled on the main thread, which hears the progress and the end; the copy keeps itself
// alive until it ends.
class LMFolderCopy : public std::enable_shared_from_this<LMFolderCopy> {
public:
    // Who hears the copy, on the main thread. The copy owns it until it has told the end, then lets it go
    // (with what it holds, such as the caller's progress display).
    class Observer {
    public:
        virtual ~Observer() = default;
        // The part of the bytes copied (0 to 1), in whole percents.
        virtual void folderCopyDidProgress(double /*done*/) { }
        // The copy once whole; otherwise why not (ErrorCode::Cancelled after cancel(), else the system's reason).
        virtual void folderCopyDidFinish(base::Expected<std::filesystem::path>) = 0;
    };
    // Called on the copying thread after each piece of any copy is written, with the bytes that copy has copied so
    // far, while installed: a test holds a copy midway there, also one a screen started.
    using PieceWritten = std::function<void(std::uint64_t)>;
    static base::Installed<PieceWritten, std::mutex>& pieceWrittenHook();

    // Files are read and written in pieces of this size; a cancel takes effect between two pieces.
    static constexpr std::size_t kPieceBytes = std::size_t(1) << 20;
    // The temporary folder: a dot, the copy's name and this, then six random letters.
    static constexpr const char* kPartialInfix = ".partial-";

    // Copies `source` into `folder` as `name`, or as "name (2)", "name (3)", ... when that name is taken when the
    // copy is whole: nothing in the folder is ever written over.
    static Ref<LMFolderCopy> start(
        std::filesystem::path source, std::filesystem::path folder, std::string name, std::unique_ptr<Observer>);

    // Stops the copy at the next piece; its completion then tells Cancelled, unless the copy was already whole.
    void cancel() { m_cancelled = true; }
    // Cancels every copy still running, as the app's end does (each then removes what it wrote before the end's
    // wait for background work is over).
    static void cancelAll();
    bool isCancelled() const { return m_cancelled; }

    LMFolderCopy(
        std::filesystem::path source, std::filesystem::path folder, std::string name, std::unique_ptr<Observer>);

private:
    // On the copying thread.
    base::Expected<std::filesystem::path> run();
    void tellProgress(std::uint64_t copied, std::uint64_t total);

    std::filesystem::path m_source;
    std::filesystem::path m_folder;
    std::string m_name;
    // Main thread only.
    std::unique_ptr<Observer> m_observer;
    std::atomic<bool> m_cancelled { false };
    std::atomic<int> m_toldPercent { -1 };
};
