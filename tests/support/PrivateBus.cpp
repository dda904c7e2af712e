/*
 * Runs a private dbus-daemon whose config, written into a temporary folder, listens on a socket in
 * that same folder. The constructor blocks until the daemon prints its address. Any failure along
 * the way leaves `address_` empty, which is what `isRunning` reports.
 */
#include "support/PrivateBus.h"

#include <QFile>

namespace plindo::test {

PrivateBus::PrivateBus() {
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    // Without the config no daemon is started, and the address stays empty.
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(
        QStringLiteral(
            R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
            .arg(folder_.path())
            .toUtf8());
    file.close();
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    // `--print-address=1` writes the address to standard output, which is read below. Errors go to
    // the test's own standard error.
    daemon_.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start();
    if (!daemon_.waitForStarted(30000))
        return;
    // The daemon prints its address once it listens.
    while (!daemon_.canReadLine())
        if (!daemon_.waitForReadyRead(30000))
            return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    // Asks the daemon to stop and kills it if it has not ended within ten seconds.
    daemon_.terminate();
    if (!daemon_.waitForFinished(10000))
        daemon_.kill();
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    return QDBusConnection::connectToBus(address_, name);
}

} // namespace plindo::test
