/*
 * Finds the shipped font files in an ordered list of folders and registers each with Qt's
 * application font database. It records each accepted file's family and style under the PostScript
 * name read from the file's own name table. `face` answers only from that record, so it finds
 * nothing until `registerBundledFonts` has run.
 */
#include "design/FontRegistrar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRawFont>
#include <QtEndian>

namespace plindo {

FontRegistrar::FontRegistrar(QStringList bundleFontDirectories, QString homeDirectory,
                             QString systemFontDirectory)
    : directories_(std::move(bundleFontDirectories)) {
    // An empty home or system path adds no folder; the home path contributes its Library/Fonts
    // subfolder.
    if (!homeDirectory.isEmpty())
        directories_.append(QDir(homeDirectory).filePath(QStringLiteral("Library/Fonts")));
    if (!systemFontDirectory.isEmpty())
        directories_.append(systemFontDirectory);
}

const QStringList& FontRegistrar::bundledFontNames() {
    static const QStringList names{
        QStringLiteral("GeistSerif-Variable"), QStringLiteral("Viri-Light"),
        QStringLiteral("Viri-Regular"),        QStringLiteral("Viri-Medium"),
        QStringLiteral("Viri-SemiBold"),       QStringLiteral("Viri-Bold"),
    };
    return names;
}

QStringList FontRegistrar::candidateFiles() const {
    QStringList files;
    for (const QString& name : bundledFontNames()) {
        // Name-major order: every folder is tried for one name before the next name, so a name
        // present in two folders yields both paths, the earlier folder first.
        for (const QString& directory : directories_) {
            const QString path = QDir(directory).filePath(name + QStringLiteral(".ttf"));
            if (QFileInfo(path).isFile())
                files.append(path);
        }
    }
    return files;
}

int FontRegistrar::registerBundledFonts() {
    if (hasRegistered_)
        return 0;
    // Set before any file is tried, so a pass that fails partway is never repeated.
    hasRegistered_ = true;
    int accepted = 0;
    for (const QString& file : candidateFiles()) {
        // A damaged file or a second copy of a face is refused by the database; the next file is
        // still tried.
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0)
            continue;
        ++accepted;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        QFile bytes(file);
        if (families.isEmpty() || !bytes.open(QIODevice::ReadOnly))
            continue;
        const auto name = postScriptName(bytes.readAll());
        // The first file carrying a name wins, so with the candidates' folder order a bundle copy
        // shadows the same face in the home or system folder. The raw font's size only serves to
        // open it for its style name.
        if (name && !faces_.contains(*name))
            faces_.insert(*name, Face{families.first(), QRawFont(file, 12).styleName()});
    }
    return accepted;
}

std::optional<QFont> FontRegistrar::face(const QString& postScriptName) const {
    const auto found = faces_.constFind(postScriptName);
    if (found == faces_.constEnd())
        return std::nullopt;
    QFont font(found->family);
    font.setStyleName(found->style);
    return font;
}

namespace {
quint16 u16(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint16>(bytes.constData() + at);
}
quint32 u32(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}
} // namespace

std::optional<QString> FontRegistrar::postScriptName(const QByteArray& file) {
    // The table directory: a 12-byte header, then 16 bytes per table.
    if (file.size() < 12)
        return std::nullopt;
    const quint16 tables = u16(file, 4);
    // Every 16-byte table record must lie in the data: with 10 tables the file needs at least 12 +
    // 160 = 172 bytes.
    if (file.size() < 12 + qsizetype(tables) * 16)
        return std::nullopt;
    qsizetype table = -1, tableLength = 0;
    for (quint16 i = 0; i < tables; ++i) {
        const qsizetype record = 12 + qsizetype(i) * 16;
        if (file.mid(record, 4) == "name") {
            table = qsizetype(u32(file, record + 8));
            tableLength = qsizetype(u32(file, record + 12));
        }
    }
    // Written as a subtraction so offset plus length cannot overflow; 6 bytes covers the header
    // read next (record count at 2, string storage offset at 4).
    if (table < 0 || tableLength < 6 || table > file.size() - tableLength)
        return std::nullopt;
    const QByteArray name = file.mid(table, tableLength);
    const quint16 count = u16(name, 2);
    const qsizetype strings = u16(name, 4);
    if (name.size() < 6 + qsizetype(count) * 12)
        return std::nullopt;
    std::optional<QString> mac;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        const quint16 platform = u16(name, record);
        const quint16 nameId = u16(name, record + 6);
        const qsizetype length = u16(name, record + 8);
        // String offsets count from the storage area; a record whose text would run past the table
        // is skipped rather than ending the search.
        const qsizetype offset = strings + u16(name, record + 10);
        if (nameId != 6 || offset + length > name.size())
            continue;
        const QByteArray text = name.mid(offset, length);
        if (platform == 3 || platform == 0) { // UTF-16, big-endian
            QString utf16;
            // Byte pairs are read big-endian and an odd trailing byte is dropped; the first such
            // record returns at once, ahead of any platform-1 fallback.
            for (qsizetype c = 0; c + 1 < text.size(); c += 2)
                utf16.append(QChar(u16(text, c)));
            return utf16;
        }
        if (platform == 1 && !mac)
            mac = QString::fromLatin1(text);
    }
    return mac;
}

} // namespace plindo
