#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace plindo {

class PairBackend;
class Scheduler;
class ShellServices;
class WindowNotices;

// The settings card's switches that belong to the app rather than to the pair on screen: launch at
// login (with its prompt), the Dock icon, the two video-pausing settings, and the version line.
// Each switch handler runs when its bound value changes. Main thread only; showing the window after
// the Dock icon goes runs through the injected scheduler.
class SettingsCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ContentViewModel")
    Q_PROPERTY(
        bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool hideDockIcon READ hideDockIcon WRITE setHideDockIcon NOTIFY hideDockIconChanged)
    Q_PROPERTY(bool pauseVideoWhenCovered READ pauseVideoWhenCovered WRITE setPauseVideoWhenCovered
                   NOTIFY videoPausingChanged)
    Q_PROPERTY(bool pauseVideoOnBattery READ pauseVideoOnBattery WRITE setPauseVideoOnBattery NOTIFY
                   videoPausingChanged)
    Q_PROPERTY(bool showingLoginPrompt READ showingLoginPrompt NOTIFY showingLoginPromptChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    static inline const QString fallbackVersion = QStringLiteral("1.0.3");
    static inline const QString loginItemFailedTitle =
        QStringLiteral("Couldn't turn on Launch at Login");

    // `shortVersion` is the bundle's short version string, if it has one that is a string. A
    // refused login item is told through `notices`.
    SettingsCardModel(PairBackend& pair, ShellServices& shell, Scheduler& scheduler,
                      WindowNotices& notices, std::optional<QString> shortVersion,
                      QObject* parent = nullptr);

    // Reads the shell's login item and Dock icon anew (the window appeared).
    void appear();

    bool launchAtLogin() const { return launchAtLogin_; }
    void setLaunchAtLogin(bool on);
    bool hideDockIcon() const { return hideDockIcon_; }
    void setHideDockIcon(bool hidden);
    // The two video settings live in the pair's controller; the card reads them from there.
    bool pauseVideoWhenCovered() const;
    bool pauseVideoOnBattery() const;
    void setPauseVideoWhenCovered(bool pauses);
    void setPauseVideoOnBattery(bool pauses);
    bool showingLoginPrompt() const { return showingLoginPrompt_; }
    Q_INVOKABLE void confirmLoginPrompt();
    Q_INVOKABLE void declineLoginPrompt();
    QString versionText() const { return QStringLiteral("Version ") + version_; }
    // Puts the refusal's text in the running system's terms (see SystemInfo::inSystemTerms).
    void setSystemTerms(std::function<QString(const QString&)> terms) {
        systemTerms_ = std::move(terms);
    }

signals:
    void launchAtLoginChanged();
    void hideDockIconChanged();
    void videoPausingChanged();
    void showingLoginPromptChanged();

private:
    void setLaunchAtLoginQuietly(bool on);
    void setShowingLoginPrompt(bool showing);

    PairBackend& pair_;
    ShellServices& shell_;
    Scheduler& scheduler_;
    WindowNotices& notices_;
    QString version_;
    bool launchAtLogin_ = false;
    bool showingLoginPrompt_ = false;
    bool hideDockIcon_ = false;
    std::function<QString(const QString&)> systemTerms_;
};

} // namespace plindo
