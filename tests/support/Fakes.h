#pragma once

// In-memory stand-ins for the platform interfaces. Each records what the logic asked of it so that
// tests can assert on calls as well as on state.

#include "platform/ActivationPolicy.h"
#include "platform/ApplicationEvents.h"
#include "platform/DesktopPictures.h"
#include "platform/DisplayVisibility.h"
#include "platform/LoginItemService.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "platform/SystemInfo.h"
#include "platform/ToolRunner.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "support/ManualScheduler.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <map>

namespace plindo::test {

class FakeScreens : public Screens {
public:
    QList<Display> screens() const override { return displays; }
    // Replaces the display list and sends the change notification.
    void setDisplays(QList<Display> list) {
        displays = std::move(list);
        emit screensChanged();
    }
    QList<Display> displays;
};

// Who can see the displays, set by the test; every setter sends the change notification.
class FakeDisplayVisibility : public DisplayVisibility {
public:
    QSet<quint32> coveredDisplays() const override { return covered; }
    bool isLocked() const override { return locked; }
    bool isAsleep() const override { return asleep; }
    bool isOnBattery() const override { return onBattery; }

    void setCovered(QSet<quint32> displays) {
        covered = std::move(displays);
        emit changed();
    }
    void setLocked(bool value) {
        locked = value;
        emit changed();
    }
    void setAsleep(bool value) {
        asleep = value;
        emit changed();
    }
    void setOnBattery(bool value) {
        onBattery = value;
        emit changed();
    }

    QSet<quint32> covered;
    bool locked = false;
    bool asleep = false;
    bool onBattery = false;
};

// Two displays: 1 at 1920 × 1080 @2x and 2 at 1280 × 720 @1x to its right.
QList<Display> twoDisplays();

class FakeDesktopPictures : public DesktopPictures {
public:
    struct SetCall {
        QUrl url;
        std::optional<quint32> display;
        DesktopImageOptions options;
    };

    std::optional<QUrl> desktopImageUrl(const Display& display) const override;
    Result<void> setDesktopImageUrl(const QUrl& url, const Display& display,
                                    const DesktopImageOptions& options) override;

    // What a display shows, as if set in the system settings.
    void show(quint32 display, std::optional<QUrl> url);
    std::optional<QUrl> shown(quint32 display) const;
    QList<SetCall> calls() const;
    void clearCalls();

    QSet<quint32> refusing; // displays whose setter fails

private:
    mutable QMutex mutex_;
    std::map<quint32, QUrl> current_;
    QList<SetCall> calls_;
};

class FakeSystemInfo : public SystemInfo {
public:
    OperatingSystemVersion operatingSystemVersion() const override { return version; }
    QString userName() const override { return user; }
    QStringList preferredLanguages() const override { return languages; }
    QString appliedMessage() const override { return applied; }

    OperatingSystemVersion version{26, 1, 0};
    QString applied =
        QStringLiteral("Done. Lock your Mac (⌃⌘Q) to see your lock screen wallpaper.");
    QString user = QStringLiteral("tester");
    QStringList languages{QStringLiteral("en-US")};
};

// Paths under a fresh temporary folder, which stands for the file-system root.
class TempPaths : public Paths {
public:
    TempPaths();
    QString system(const QString& absoluteSystemPath) const override;
    QString homeDirectory() const override;
    QString applicationSupportDirectory() const override;
    QString temporaryDirectory() const override;
    QString root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

class FakeToolRunner : public ToolRunner {
public:
    struct Call {
        QString executable;
        QStringList arguments;
        bool waited = false;
    };
    using Handler = std::function<Result<ToolOutput>(const QStringList& arguments)>;

    Result<ToolOutput> run(const QString& executable, const QStringList& arguments) override;
    void start(const QString& executable, const QStringList& arguments) override;

    // Answers for a tool; a tool without a handler fails to launch.
    void on(const QString& executable, Handler handler);
    QList<Call> calls() const;

private:
    mutable QMutex mutex_;
    QHash<QString, Handler> handlers_;
    QList<Call> calls_;
};

class MemoryUserDefaults : public UserDefaults {
public:
    std::optional<QString> string(const QString& key) const override;
    std::optional<bool> boolean(const QString& key) const override;
    std::optional<StringDictionary> dictionary(const QString& key) const override;
    void setString(const QString& key, const QString& value) override;
    void setBool(const QString& key, bool value) override;
    void setDictionary(const QString& key, const StringDictionary& value) override;
    void remove(const QString& key) override;
    void setStrings(const StringDictionary& values) override;

    // Stores any value, e.g. one of the wrong type.
    void setRaw(const QString& key, const QVariant& value);
    int writeCount(const QString& key) const;
    // The keys of each `setStrings`, in order.
    QList<QStringList> batches() const;

private:
    mutable QMutex mutex_;
    QList<QStringList> batches_;
    QVariantMap values_;
    QHash<QString, int> writes_;
};

class FakeLoginItemService : public LoginItemService {
public:
    Status status() const override { return state; }
    Result<void> registerApp() override;
    Result<void> unregisterApp() override;
    bool isInstalledLocation() const override { return installed; }

    Status state = Status::notRegistered;
    bool installed = true;
    std::optional<Error> failNext;
};

class FakeActivationPolicy : public ActivationPolicy {
public:
    Policy current() const override { return policy; }
    void set(Policy p) override {
        policy = p;
        history.append(p);
    }
    Policy policy = Policy::regular;
    QList<Policy> history;
};

class FakeApplicationEvents : public ApplicationEvents {
public:
    bool launchedByUser() const override { return byUser; }
    void requestQuit() { emit quitRequested(); }
    bool byUser = true;
};

// Every fake, wired into one `Platform`.
struct TestPlatform {
    TestPlatform();

    FakeScreens screens;
    FakeDesktopPictures desktopPictures;
    Workspace workspace;
    FakeSystemInfo systemInfo;
    TempPaths paths;
    FakeToolRunner tools;
    MemoryUserDefaults defaults;
    FakeLoginItemService loginItems;
    FakeActivationPolicy activationPolicy;
    FakeApplicationEvents applicationEvents;
    ManualScheduler scheduler;
    NotificationCenter notifications;
    Platform platform;

    // Every post of the notification centre, in order.
    QStringList posted;
};

} // namespace plindo::test
