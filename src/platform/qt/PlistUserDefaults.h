#pragma once

#include "formats/PropertyListDictionary.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QMutex>
#include <QString>

namespace plindo::qt {

// The application's standard defaults domain as a binary property list, the file the real system
// keeps: "<home>/Library/Preferences/com.plindo.Plindo.plist". Safe to use from any thread.
//
// Every write goes to a temporary file beside the domain file, is synced, renamed over it and the
// folder synced, so a crash leaves either the old or the new file. Reads notice when another
// process
// (`plindo-host defaults write`) replaced the file and read it again. A file that cannot be read or
// parsed is renamed aside ("<file>.corrupt-<time>"), logged once, and the store starts empty; the
// next write makes a good file.
class PlistUserDefaults : public UserDefaults {
public:
    explicit PlistUserDefaults(QString filePath);

    static inline const QString domain = QStringLiteral("com.plindo.Plindo");
    // The domain file of the host user whose home `paths` names.
    static QString domainFile(const Paths& paths);

    const QString& filePath() const { return path_; }

    std::optional<QString> string(const QString& key) const override;
    std::optional<bool> boolean(const QString& key) const override;
    std::optional<StringDictionary> dictionary(const QString& key) const override;

    void setString(const QString& key, const QString& value) override;
    void setBool(const QString& key, bool value) override;
    void setDictionary(const QString& key, const StringDictionary& value) override;
    void remove(const QString& key) override;
    void setStrings(const StringDictionary& values) override;

    // Every value of the domain, of any type (see PropertyListDictionary::value).
    QVariantMap values() const;

    // Whether the last write reached the disk.
    bool lastWriteSucceeded() const;

private:
    struct Stamp {
        bool exists = false;
        quint64 device = 0, inode = 0, size = 0;
        qint64 mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampOfFile() const;
    // Re-reads the file when it is not the one last read or written. Needs mutex_.
    void refreshLocked() const;
    void loadLocked() const;
    // Applies `change` to the newest content and writes the file. Needs mutex_.
    template <typename F> void write(F change);
    bool writeFileLocked(const QByteArray& bytes);

    const QString path_;
    mutable QMutex mutex_;
    // Guarded by mutex_: the content as last read or written, and the file it came from.
    mutable PropertyListDictionary values_;
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    bool lastWriteOk_ = true;
};

} // namespace plindo::qt
