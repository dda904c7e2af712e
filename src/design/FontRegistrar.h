#pragma once

#include <QFont>
#include <QHash>
#include <QStringList>
#include <optional>

namespace plindo {

// Makes the typefaces shipped beside the program usable by this process before the first text is
// drawn. One instance per process (the composition root's); only the first registration does work,
// so a damaged file is never retried. Missing files are not an error: `Design` falls back to the
// system faces.
class FontRegistrar {
public:
    // `bundleFontDirectories`: the bundle's "Resources/Fonts" folder, then the top of its
    // resources; `homeDirectory` and `systemFontDirectory` ("/Library/Fonts/" as the host maps it)
    // complete the search in that order.
    FontRegistrar(QStringList bundleFontDirectories, QString homeDirectory,
                  QString systemFontDirectory);

    // The file base names looked up, in order.
    static const QStringList& bundledFontNames();

    // The candidate files of every base name, in collection order, each only if it exists.
    QStringList candidateFiles() const;

    // Registers every candidate once per process; later calls do nothing. Returns how many files
    // the font database accepted on this call.
    int registerBundledFonts();
    bool hasRegistered() const { return hasRegistered_; }

    // A registered face by its PostScript name ("Viri-Medium"), the name the windows ask for; none
    // when no registered file carries that name.
    std::optional<QFont> face(const QString& postScriptName) const;

    // The PostScript name (name ID 6) in a TrueType or OpenType file's bytes; none when the bytes
    // hold no readable name table.
    static std::optional<QString> postScriptName(const QByteArray& file);

private:
    struct Face {
        QString family;
        QString style;
    };
    QStringList directories_;
    QHash<QString, Face> faces_; // by PostScript name
    bool hasRegistered_ = false;
};

} // namespace plindo
