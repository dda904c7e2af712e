#include "design/FontRegistrar.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace plindo {

FontRegistrar::FontRegistrar(QStringList bundleFontDirectories, QString homeDirectory,
                             QString systemFontDirectory)
    : directories_(std::move(bundleFontDirectories)) {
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
    hasRegistered_ = true;
    int accepted = 0;
    for (const QString& file : candidateFiles()) {
        // A damaged file or a second copy of a face is refused by the database; the next file is
        // still tried.
        if (QFontDatabase::addApplicationFont(file) >= 0)
            ++accepted;
    }
    return accepted;
}

} // namespace plindo
