/*
 * Writes ZIP archives for unpacking tests. The builder methods only queue Entry records in
 * entries_, and nothing touches disk until write(). write() streams every queued entry through
 * libarchive as a deflated zip and closes it. When any special entry is queued, it then reads the
 * whole file back and patches that entry's Unix mode into its central directory record in place.
 */
#include "support/ZipBuilder.h"

#include <QFile>
#include <QtEndian>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace plindo::test {

// The size is taken from the data, so the header written later matches the bytes that follow it.
ZipBuilder& ZipBuilder::file(const QString& name, const QByteArray& data) {
    entries_.append({Entry::Type::file, name, data, data.size(), {}});
    return *this;
}

// Keeps no bytes, only the size; write() makes the zeros in 1 MiB pieces, so a large size costs no
// memory here.
ZipBuilder& ZipBuilder::zeros(const QString& name, qint64 size) {
    entries_.append({Entry::Type::zeros, name, {}, size, {}});
    return *this;
}

ZipBuilder& ZipBuilder::directory(const QString& name) {
    entries_.append({Entry::Type::directory, name, {}, 0, {}});
    return *this;
}

ZipBuilder& ZipBuilder::symlink(const QString& name, const QString& target) {
    entries_.append({Entry::Type::symlink, name, {}, 0, target});
    return *this;
}

// fileType is set after the aggregate initialiser, which leaves it at its default of 0. The entry
// is written as an empty regular file and its mode is patched only once the archive is closed.
ZipBuilder& ZipBuilder::special(const QString& name, quint32 fileType) {
    Entry entry{Entry::Type::special, name, {}, 0, {}};
    entry.fileType = fileType;
    entries_.append(entry);
    return *this;
}

namespace {

// Sets the Unix mode in the central directory record of the entry called `name`.
bool patchMode(QByteArray& zip, const QByteArray& name, quint32 mode) {
    // Scans every central directory signature in the file, resuming 4 bytes past the last hit,
    // until a record's name matches. With duplicate names only the first matching record is
    // patched.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0;
         at = zip.indexOf("PK\x01\x02", at + 4)) {
        // 46 bytes is the fixed part of a central directory record, so a record cut short by the
        // end of the file stops the search as a failure.
        if (at + 46 > zip.size())
            return false;
        const auto* record = reinterpret_cast<const uchar*>(zip.constData() + at);
        const quint16 nameLength = qFromLittleEndian<quint16>(record + 28);
        // The name is compared byte for byte with the UTF-8 name the caller passes, taken from the
        // fixed record's 2-byte little-endian name length.
        if (zip.mid(at + 46, nameLength) != name)
            continue;
        zip[at + 5] = char(3); // made on Unix: the upper half of the attributes is the mode
        // The external attributes live at offset 38, and a Unix writer keeps the mode in their
        // upper 16 bits. For example, a FIFO type ORed with 0644 ends up shifted left by 16 there.
        qToLittleEndian<quint32>(mode << 16, reinterpret_cast<uchar*>(zip.data() + at + 38));
        return true;
    }
    return false;
}

} // namespace

// Both libarchive handles are owned by unique_ptrs, so every early `return false` below still
// frees them. An early return leaves a partly written file at `path`.
bool ZipBuilder::write(const QString& path) const {
    std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(),
                                                                &archive_write_free);
    archive_write_set_format_zip(zip.get());
    archive_write_zip_set_compression_deflate(zip.get());
    if (archive_write_open_filename(zip.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    // One zero-filled block is reused for every zeros entry. A 2.5 MiB entry becomes writes of 1
    // MiB, 1 MiB and 0.5 MiB.
    const QByteArray zeroBlock(1 << 20, '\0');
    for (const Entry& e : entries_) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            &archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), e.name.toUtf8().constData());
        // A fixed modification time, so each run writes the same header for the same entries.
        archive_entry_set_mtime(entry.get(), 1'700'000'000, 0);
        switch (e.type) {
        case Entry::Type::file:
        case Entry::Type::zeros:
        // A special entry is written as an empty regular 0644 file; its size is 0 because
        // special() stores none.
        case Entry::Type::special:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_size(entry.get(), e.size);
            break;
        case Entry::Type::directory:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            break;
        case Entry::Type::symlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            archive_entry_set_symlink_utf8(entry.get(), e.target.toUtf8().constData());
            break;
        }
        if (archive_write_header(zip.get(), entry.get()) != ARCHIVE_OK)
            return false;
        if (e.type == Entry::Type::file &&
            archive_write_data(zip.get(), e.data.constData(), size_t(e.data.size())) < 0)
            return false;
        if (e.type == Entry::Type::zeros) {
            for (qint64 left = e.size; left > 0;) {
                const qint64 n = std::min<qint64>(left, zeroBlock.size());
                if (archive_write_data(zip.get(), zeroBlock.constData(), size_t(n)) < 0)
                    return false;
                left -= n;
            }
        }
    }
    // Closing writes the central directory, which patchMode searches. The mode patching below must
    // therefore come after this call.
    if (archive_write_close(zip.get()) != ARCHIVE_OK)
        return false;
    // Frees the writer before QFile reopens the same path.
    zip.reset();
    bool anySpecial = false;
    for (const Entry& e : entries_)
        anySpecial = anySpecial || e.type == Entry::Type::special;
    if (!anySpecial)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    for (const Entry& e : entries_)
        if (e.type == Entry::Type::special && !patchMode(bytes, e.name.toUtf8(), e.fileType | 0644))
            return false;
    // The patch never changes the length, so writing the whole buffer back from offset 0
    // overwrites the file exactly without truncating it.
    return file.seek(0) && file.write(bytes) == bytes.size();
}

} // namespace plindo::test
