#pragma once

#include <QStringList>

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

private:
    QStringList directories_;
    bool hasRegistered_ = false;
};

} // namespace plindo
