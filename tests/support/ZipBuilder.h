#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace plindo::test {

// Builds a ZIP archive entry by entry, with whatever names it is given (including hostile ones such
// as "../x" or "/abs"), for tests of unpacking.
class ZipBuilder {
public:
    ZipBuilder& file(const QString& name, const QByteArray& data);
    // A file of `size` zero bytes, written in pieces (for archives that unpack to a lot).
    ZipBuilder& zeros(const QString& name, qint64 size);
    ZipBuilder& directory(const QString& name);
    ZipBuilder& symlink(const QString& name, const QString& target);
    // An entry whose Unix mode says `fileType` (S_IFIFO, S_IFCHR, S_IFBLK, ...): zip writers make
    // no such entries, so it is written as an empty file and its mode patched afterwards.
    ZipBuilder& special(const QString& name, quint32 fileType);

    // Writes the archive (deflated); false when it cannot be written.
    bool write(const QString& path) const;

private:
    struct Entry {
        enum class Type { file, zeros, directory, symlink, special } type;
        QString name;
        QByteArray data;
        qint64 size = 0;
        QString target;
        quint32 fileType = 0;
    };
    QList<Entry> entries_;
};

} // namespace plindo::test
