/*
 * Runs a D-Bus virtual object on its own QThread, over a connection named "accounts" on the
 * private test bus. The constructor and destructor hop onto that thread with blocking queued
 * calls, first to register and later to disconnect. The picture and the refuse flag are shared
 * between the test thread and the object's thread, and both sit behind one mutex. A successful
 * Set, or a call to setBackground, is followed by a Changed signal on the affected path.
 */
#pragma once

#include "platform/desktop/GreeterBackground.h"
#include "support/PrivateBus.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QThread>

namespace plindo::test {

// The only user the double knows; FindUserById answers with this path whatever id is asked for.
inline const QString userPath = QStringLiteral("/org/freedesktop/Accounts/User1000");

// accounts-daemon as far as the greeter's picture needs it, answering from its own thread (the
// client's calls block): FindUserById, and LightDM's BackgroundFile through Get and Set, with the
// user's Changed signal after a set. A set can be refused, as polkit refuses one.
class AccountsDouble : public QDBusVirtualObject {
public:
    explicit AccountsDouble(const PrivateBus& bus) : bus_(bus) {
        // The object is moved before the thread starts, so every queued invocation of it runs on
        // thread_.
        moveToThread(&thread_);
        thread_.start();
        // The connection is opened and the object registered from thread_. onThread blocks until
        // that is done, so the service is on the bus before the constructor returns.
        onThread([this] {
            QDBusConnection connection = bus_.connect(QStringLiteral("accounts"));
            connection.registerVirtualObject(QStringLiteral("/org/freedesktop/Accounts"), this,
                                             QDBusConnection::SubPath);
            connection.registerService(desktop::GreeterBackground::service);
        });
    }
    ~AccountsDouble() override {
        // The named connection is dropped from its own thread before that thread quits, and wait
        // then joins the thread.
        onThread([] { QDBusConnection::disconnectFromBus(QStringLiteral("accounts")); });
        thread_.quit();
        thread_.wait();
    }

    QString background() {
        QMutexLocker lock(&mutex_);
        return background_;
    }
    // Someone else sets the picture (the greeter's own settings, another tool).
    void setBackground(const QString& file, const QString& path = userPath) {
        // A path other than userPath leaves the stored picture alone but still sends Changed on
        // that path.
        onThread([this, file, path] {
            {
                QMutexLocker lock(&mutex_);
                if (path == userPath)
                    background_ = file;
            }
            // The signal is sent after the inner scope has released the mutex.
            changed(path);
        });
    }
    void refuse(bool value) {
        QMutexLocker lock(&mutex_);
        refuse_ = value;
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QMutexLocker lock(&mutex_);
        // FindUserById is answered before the path and interface checks, whatever object it was
        // sent to.
        if (message.member() == QLatin1String("FindUserById")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(userPath))));
            return true;
        }
        // Get and Set carry the interface as their first argument. Returning false leaves messages
        // for any other path or interface unanswered by this object.
        if (message.path() != userPath ||
            message.arguments().value(0) != desktop::GreeterBackground::interface)
            return false;
        if (message.member() == QLatin1String("Get")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(background_))));
            return true;
        }
        if (message.member() == QLatin1String("Set")) {
            if (refuse_) {
                connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.Accounts.Error.PermissionDenied"),
                    QStringLiteral("Not authorized")));
                return true;
            }
            // Set's arguments are interface, property and value. The third is unwrapped from its
            // QDBusVariant to a string, and the property name is not checked.
            background_ = message.arguments().value(2).value<QDBusVariant>().variant().toString();
            connection.send(message.createReply());
            // The mutex is released before the signal goes out, so no send happens while the lock
            // is held.
            lock.unlock();
            changed(userPath);
            return true;
        }
        return false;
    }

private:
    void changed(const QString& path) {
        // An empty address with an existing connection name returns the already-open "accounts"
        // connection.
        QDBusConnection(QDBusConnection::connectToBus(QString(), QStringLiteral("accounts")))
            .send(QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.Accounts.User"),
                                             QStringLiteral("Changed")));
    }
    template <typename F> void onThread(F f) {
        // The caller waits until f has run on thread_. Calling this from thread_ itself would
        // block forever.
        QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
    }

    // Held by reference, so the PrivateBus must outlive the double.
    const PrivateBus& bus_;
    QThread thread_;
    QMutex mutex_;
    QString background_;
    bool refuse_ = false;
};

} // namespace plindo::test
