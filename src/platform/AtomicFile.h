#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace plindo {

// Saves files so that a reader sees the old content or the new one, never a mix, and so that a
// failure at any step (creating, writing, syncing, renaming, syncing the folder) is reported as a
// failure with the old file left in place. Every file the program saves goes through here.
//
// The new content grows in a temporary file beside the target, named
// ".<name>.plindo-tmp-<pid>-XXXXXX" so it is recognisably ours. A process killed mid-write leaves
// one behind; such leftovers of ours whose process is gone are removed the next time a file in that
// folder is saved. Files of other programs are never touched.
class AtomicFile {
public:
    // The steps a save goes through, for the failure seam below.
    enum class Step { create, write, sync, rename, syncFolder };

    // Writes `bytes` as `path`, creating its folder if needed. The new file gets `permissions`.
    static Result<void> write(const QString& path, const QByteArray& bytes,
                              mode_t permissions = 0644);

    // A temporary file beside the target, filled either through `append` (a transfer streaming its
    // body) or by name by something else (an encoder), then `commit()` syncs it and renames it into
    // place. Destroying an uncommitted `Temporary` removes its file.
    class Temporary {
    public:
        explicit Temporary(QString target, mode_t permissions = 0644);
        ~Temporary();
        Temporary(const Temporary&) = delete;
        Temporary& operator=(const Temporary&) = delete;

        // Creates the (empty) temporary file, and the target's folder if needed.
        Result<void> open();
        const QString& fileName() const { return temporary_; }
        const QString& target() const { return target_; }
        // Adds `size` bytes at the end of the file. Writing to disk starts as the content grows,
        // and an append waits for the part appended some tens of MiB before, so that `commit` has
        // little left to wait for and a long file never piles up unwritten in memory. After a
        // failed append, `commit` fails too.
        Result<void> append(const char* data, qint64 size);
        // Syncs the temporary file, renames it onto the target and syncs the folder.
        Result<void> commit();
        // Removes the temporary file now.
        void discard();

    private:
        int startWriteBack();
        void closeFile();

        QString target_;
        QString temporary_;
        mode_t permissions_;
        int fd_ = -1;
        qint64 size_ = 0;         // bytes appended
        qint64 writeBackEnd_ = 0; // end of the part whose writing to disk was started
        bool appended_ = false;
        bool writeBack_ = true; // false once the file system turned the early start down
        int appendError_ = 0;
        bool committed_ = false;
    };

    // True for a file name (no folder) that is one of our temporary files.
    static bool isTemporaryName(const QString& fileName);
    // Removes the temporary files of ours in `folder` whose writing process no longer runs.
    static void removeStaleTemporaries(const QString& folder);

    // Test seam: while an instance lives, every save in this process fails at `step` with the
    // system error `error` (an errno value), as a full disk or an I/O error would make it fail.
    class FailureInjection {
    public:
        FailureInjection(Step step, int error);
        ~FailureInjection();
        FailureInjection(const FailureInjection&) = delete;
        FailureInjection& operator=(const FailureInjection&) = delete;
    };
};

} // namespace plindo
