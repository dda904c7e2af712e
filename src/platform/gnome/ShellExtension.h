#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

namespace plindo::gnome {

// Plindo's GNOME Shell extension as the running Shell sees it, and the status line's notice while
// it is not on: the exact command that turns it on, and that GNOME on Wayland loads an extension
// installed during the session only after one log-out. Follows the Shell's
// `ExtensionStateChanged` and the Shell coming and going. Main thread.
class ShellExtension : public QObject {
    Q_OBJECT
public:
    static inline const QString uuid = QStringLiteral("plindo@plindo.com");

    // The Shell's own states (org.gnome.Shell.Extensions), `unknown` when it has not loaded it.
    enum class State { unknown, enabled, disabled, failed };

    explicit ShellExtension(QDBusConnection bus, QObject* parent = nullptr);

    // Asks the Shell now; `changed` follows when the answer differs.
    void refresh();
    State state() const { return state_; }
    // Empty while the extension is on, and until the Shell has answered once.
    QString notice() const;
    static QString notice(State state, const QString& error);

    // Copies the extension this binary carries into `dataHome`/gnome-shell/extensions when no
    // folder of `dataFolders` (the user's, then the system's data folders) has it yet, in the
    // format of Shell `shellMajor` (45 and later take ES modules). True when it copied.
    static bool installIfMissing(const QString& dataHome, const QStringList& dataFolders,
                                 int shellMajor);
    // The running Shell's major version, 0 when no Shell answers.
    int shellMajor() const;

signals:
    void changed();

private slots:
    void stateChanged(const QString& uuid, const QVariantMap& info);

private:
    void take(const QVariantMap& info);

    QDBusConnection bus_;
    State state_ = State::unknown;
    QString error_;
    bool answered_ = false;
};

} // namespace plindo::gnome
