// The stand-in for "/usr/bin/ditto": only `ditto -x -k ARCHIVE DIR`, which unpacks a ZIP archive
// into DIR. Archives come from the network, so extraction is confined to DIR (no "..", no absolute
// paths, no writes through symbolic links, no links that point out of DIR), takes no owners or
// permission bits from the archive, and stops at caps on entries and on bytes actually written.

#include "HostTools.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace plindo::host {

namespace {

constexpr qint64 kMaxEntries = 100'000;
constexpr qint64 kMaxBytesCeiling = qint64(8) << 30; // 8 GiB
constexpr qint64 kMaxBytesFloor = qint64(64) << 20;  // 64 MiB
constexpr qint64 kMaxExpansionRatio = 100;           // bytes written per archive byte

constexpr int kExtractFlags = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                              ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                              ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;

void usage() {
    std::fputs("usage: ditto -x -k ARCHIVE DIRECTORY\n", stderr);
}

void complain(const char* what, const char* detail) {
    std::fprintf(stderr, "ditto: %s: %s\n", what, detail ? detail : "error");
}

// A link target that leaves the folder it is unpacked into: absolute, or climbing with "..".
bool escapes(const char* target) {
    if (!target || !*target || target[0] == '/')
        return true;
    const QStringList parts = QString::fromUtf8(target).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

qint64 byteCap(qint64 archiveSize) {
    const qint64 relative = archiveSize > kMaxBytesCeiling / kMaxExpansionRatio
                                ? kMaxBytesCeiling
                                : archiveSize * kMaxExpansionRatio;
    return std::clamp(relative, kMaxBytesFloor, kMaxBytesCeiling);
}

struct ReaderDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriterDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};

// Unpacks into the current directory. Returns the exit status.
int extract(const QByteArray& archivePath, qint64 maxBytes) {
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), archivePath.constData(), 1 << 16) != ARCHIVE_OK) {
        complain(archivePath.constData(), archive_error_string(reader.get()));
        return 1;
    }
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
    archive_write_disk_set_options(writer.get(), kExtractFlags);
    archive_write_disk_set_standard_lookup(writer.get());

    qint64 entries = 0;
    qint64 written = 0;
    bool refusedAny = false;
    for (;;) {
        archive_entry* entry = nullptr;
        const int next = archive_read_next_header(reader.get(), &entry);
        if (next == ARCHIVE_EOF)
            break;
        if (next < ARCHIVE_WARN) {
            complain(archivePath.constData(), archive_error_string(reader.get()));
            return 1;
        }
        if (++entries > kMaxEntries) {
            complain(archivePath.constData(), "too many entries");
            return 1;
        }
        const char* name = archive_entry_pathname(entry);
        const char* symlink = archive_entry_symlink(entry);
        const char* hardlink = archive_entry_hardlink(entry);
        if ((symlink && escapes(symlink)) || (hardlink && escapes(hardlink))) {
            complain(name, "link leaves the destination");
            refusedAny = true;
            continue;
        }
        // Only plain files and folders are made: never device nodes, FIFOs, sockets or links.
        const auto type = archive_entry_filetype(entry);
        if ((type != AE_IFREG && type != AE_IFDIR) || symlink || hardlink) {
            complain(name, "not a plain file or folder");
            refusedAny = true;
            continue;
        }
        // Owners and permission bits are not taken from the archive: files and folders get the
        // user's defaults, as freshly created ones would.
        archive_entry_set_perm(entry, archive_entry_filetype(entry) == AE_IFDIR ? 0755 : 0644);
        // The size in the header is not trusted: without it the writer makes the file exactly as
        // long as the data actually unpacked, never extending it to a claimed length.
        archive_entry_unset_size(entry);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
            complain(name, archive_error_string(writer.get()));
            refusedAny = true;
            continue;
        }
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int r = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r < ARCHIVE_WARN) {
                complain(name, archive_error_string(reader.get()));
                return 1;
            }
            written += qint64(size);
            if (written > maxBytes) {
                complain(name, "the archive unpacks to more data than allowed");
                return 1;
            }
            if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN) {
                complain(name, archive_error_string(writer.get()));
                return 1;
            }
        }
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
            complain(name, archive_error_string(writer.get()));
            refusedAny = true;
        }
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        complain("close", archive_error_string(writer.get()));
        return 1;
    }
    return refusedAny ? 1 : 0;
}

} // namespace

int dittoMain(const QString& root, const QStringList& arguments) {
    Q_UNUSED(root); // the paths given are real paths already
    const bool flagsOk =
        arguments.size() == 4 &&
        ((arguments[0] == QLatin1String("-x") && arguments[1] == QLatin1String("-k")) ||
         (arguments[0] == QLatin1String("-k") && arguments[1] == QLatin1String("-x")));
    if (!flagsOk) {
        usage();
        return 2;
    }
    const QFileInfo archiveInfo(arguments[2]);
    if (!archiveInfo.isFile()) {
        complain(arguments[2].toLocal8Bit().constData(), "No such file");
        return 1;
    }
    const QString destination = QFileInfo(arguments[3]).absoluteFilePath();
    if (!QDir().mkpath(destination)) {
        complain(destination.toLocal8Bit().constData(), "cannot create the folder");
        return 1;
    }
    const QByteArray archivePath = QFile::encodeName(archiveInfo.absoluteFilePath());
    // The secure-extraction checks work on relative paths, so unpack from inside the destination.
    // This tool is its own process, so changing its working directory affects nothing else.
    if (::chdir(QFile::encodeName(destination).constData()) != 0) {
        complain(destination.toLocal8Bit().constData(), "cannot enter the folder");
        return 1;
    }
    return extract(archivePath, byteCap(archiveInfo.size()));
}

} // namespace plindo::host
