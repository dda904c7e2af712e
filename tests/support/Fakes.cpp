/*
 * Implements the in-memory platform fakes. There is a desktop-picture store keyed by display
 * number, a path layout under a temporary root, a tool runner that hands each call to a
 * per-executable handler, a variant-backed defaults store that counts writes, and a login-item
 * service that can fail once. The picture, tool and defaults fakes lock their own mutex around
 * every access to their state. TestPlatform holds each of these as a member and points the fields
 * of its `Platform` at them.
 */
#include "support/Fakes.h"

#include <QDir>
#include <QMutexLocker>

namespace plindo::test {

// Display 2 starts at x = 1920, the right edge of display 1, so the pair forms one desktop 3200
// points wide.
QList<Display> twoDisplays() {
    return {Display{1u, QRectF(0, 0, 1920, 1080), 2.0},
            Display{2u, QRectF(1920, 0, 1280, 720), 1.0}};
}

std::optional<QUrl> FakeDesktopPictures::desktopImageUrl(const Display& display) const {
    QMutexLocker lock(&mutex_);
    // A display without a number has no entry to look up, so it never reports a picture.
    if (!display.number)
        return std::nullopt;
    auto it = current_.find(*display.number);
    if (it == current_.end())
        return std::nullopt;
    return it->second;
}

Result<void> FakeDesktopPictures::setDesktopImageUrl(const QUrl& url, const Display& display,
                                                     const DesktopImageOptions& options) {
    QMutexLocker lock(&mutex_);
    // The call is logged before the refusal check, so refused attempts also appear in `calls()`.
    calls_.append({url, display.number, options});
    if (display.number && refusing.contains(*display.number))
        return Error::platform(QStringLiteral("The display refused the picture."));
    // Only numbered displays keep the URL; a call for an unnumbered display succeeds but changes
    // nothing that can be read back.
    if (display.number)
        current_[*display.number] = url;
    return {};
}

// Writes straight to the shown state without logging a call, as a change made outside the code
// under test would; an empty `url` removes the display's entry.
void FakeDesktopPictures::show(quint32 display, std::optional<QUrl> url) {
    QMutexLocker lock(&mutex_);
    if (url)
        current_[display] = *url;
    else
        current_.erase(display);
}

std::optional<QUrl> FakeDesktopPictures::shown(quint32 display) const {
    // Builds a Display with only the number set and reuses the locked lookup, so it follows the
    // same rules as the interface method.
    return desktopImageUrl(Display{display, {}, 1.0});
}

QList<FakeDesktopPictures::SetCall> FakeDesktopPictures::calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
}

void FakeDesktopPictures::clearCalls() {
    QMutexLocker lock(&mutex_);
    calls_.clear();
}

// Creates the home and tmp folders up front, so code writing into Application Support or the
// temporary directory finds their parents present.
TempPaths::TempPaths() {
    QDir root(dir_.path());
    root.mkpath(QStringLiteral("Users/tester/Library/Application Support"));
    root.mkpath(QStringLiteral("tmp"));
}

// Plain concatenation with the temporary root: "/Library/X" becomes "<root>/Library/X", so the
// argument needs its leading slash.
QString TempPaths::system(const QString& absoluteSystemPath) const {
    return dir_.path() + absoluteSystemPath;
}
QString TempPaths::homeDirectory() const {
    return dir_.path() + QStringLiteral("/Users/tester");
}
QString TempPaths::applicationSupportDirectory() const {
    return homeDirectory() + QStringLiteral("/Library/Application Support");
}
QString TempPaths::temporaryDirectory() const {
    return dir_.path() + QStringLiteral("/tmp");
}

Result<ToolOutput> FakeToolRunner::run(const QString& executable, const QStringList& arguments) {
    // The handler is copied under the lock and called after the lock is released, so a handler may
    // call back into the runner, e.g. `calls()`, without blocking on the non-recursive mutex.
    Handler handler;
    {
        QMutexLocker lock(&mutex_);
        calls_.append({executable, arguments, true});
        handler = handlers_.value(executable);
    }
    // A missing handler stands for a missing executable: the call is still recorded, then fails
    // with a platform error.
    if (!handler)
        return Error::platform(QStringLiteral("The file “%1” doesn’t exist.").arg(executable));
    return handler(arguments);
}

void FakeToolRunner::start(const QString& executable, const QStringList& arguments) {
    Handler handler;
    {
        QMutexLocker lock(&mutex_);
        // Recorded with `waited` false to tell launches that are not waited for from `run` calls;
        // the handler's result is discarded.
        calls_.append({executable, arguments, false});
        handler = handlers_.value(executable);
    }
    if (handler)
        (void)handler(arguments);
}

void FakeToolRunner::on(const QString& executable, Handler handler) {
    QMutexLocker lock(&mutex_);
    handlers_.insert(executable, std::move(handler));
}

QList<FakeToolRunner::Call> FakeToolRunner::calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
}

std::optional<QString> MemoryUserDefaults::string(const QString& key) const {
    QMutexLocker lock(&mutex_);
    auto it = values_.constFind(key);
    // A value of any other stored type, e.g. one written with `setRaw`, reads as absent instead of
    // being converted.
    if (it == values_.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<bool> MemoryUserDefaults::boolean(const QString& key) const {
    QMutexLocker lock(&mutex_);
    auto it = values_.constFind(key);
    if (it == values_.constEnd() || it->typeId() != QMetaType::Bool)
        return std::nullopt;
    return it->toBool();
}

std::optional<StringDictionary> MemoryUserDefaults::dictionary(const QString& key) const {
    QMutexLocker lock(&mutex_);
    auto it = values_.constFind(key);
    // Only a value stored exactly as StringDictionary, as `setDictionary` stores it, is returned;
    // any other variant type reads as absent.
    if (it == values_.constEnd() || !it->canConvert<StringDictionary>() ||
        it->typeId() != QMetaType::fromType<StringDictionary>().id())
        return std::nullopt;
    return it->value<StringDictionary>();
}

void MemoryUserDefaults::setString(const QString& key, const QString& value) {
    setRaw(key, value);
}
void MemoryUserDefaults::setBool(const QString& key, bool value) {
    setRaw(key, value);
}
void MemoryUserDefaults::setDictionary(const QString& key, const StringDictionary& value) {
    setRaw(key, QVariant::fromValue(value));
}
void MemoryUserDefaults::remove(const QString& key) {
    QMutexLocker lock(&mutex_);
    values_.remove(key);
    // A removal also counts as a write, so `writeCount` covers every change to the key, not only
    // stores.
    ++writes_[key];
}
void MemoryUserDefaults::setStrings(const StringDictionary& values) {
    QMutexLocker lock(&mutex_);
    // The key list of each batch is kept, so a test can tell one `setStrings` call from several
    // single writes; each key's write count rises once per batch.
    batches_.append(values.keys());
    for (auto it = values.begin(); it != values.end(); ++it) {
        values_.insert(it.key(), it.value());
        ++writes_[it.key()];
    }
}
QList<QStringList> MemoryUserDefaults::batches() const {
    QMutexLocker lock(&mutex_);
    return batches_;
}
// Each typed single-value setter ends here, so each one raises the key's write count by one.
void MemoryUserDefaults::setRaw(const QString& key, const QVariant& value) {
    QMutexLocker lock(&mutex_);
    values_.insert(key, value);
    ++writes_[key];
}
int MemoryUserDefaults::writeCount(const QString& key) const {
    QMutexLocker lock(&mutex_);
    // A key never written reads as 0 through QHash's default value.
    return writes_.value(key);
}

Result<void> FakeLoginItemService::registerApp() {
    // `failNext` fails exactly one call to either method: the error is copied, cleared, then
    // returned, and `state` is left unchanged.
    if (failNext) {
        auto error = *failNext;
        failNext.reset();
        return error;
    }
    state = Status::enabled;
    return {};
}

Result<void> FakeLoginItemService::unregisterApp() {
    if (failNext) {
        auto error = *failNext;
        failNext.reset();
        return error;
    }
    state = Status::notRegistered;
    return {};
}

// Every pointer in `platform` refers to a sibling member, so the Platform is valid only while this
// object lives at this address; the one ManualScheduler answers as both clock and scheduler.
TestPlatform::TestPlatform() {
    screens.displays = twoDisplays();
    platform.screens = &screens;
    platform.desktopPictures = &desktopPictures;
    platform.workspace = &workspace;
    platform.systemInfo = &systemInfo;
    platform.paths = &paths;
    platform.tools = &tools;
    platform.defaults = &defaults;
    platform.loginItems = &loginItems;
    platform.activationPolicy = &activationPolicy;
    platform.applicationEvents = &applicationEvents;
    platform.clock = &scheduler;
    platform.scheduler = &scheduler;
    platform.notifications = &notifications;
    // The lambda captures `this`, so posts are appended to `posted` only while this object exists
    // at this address.
    QObject::connect(&notifications, &NotificationCenter::posted,
                     [this](const QString& name) { posted.append(name); });
}

} // namespace plindo::test
