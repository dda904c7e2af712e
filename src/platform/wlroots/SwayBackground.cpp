/*
 * Keeps sway's output background on the last image shown. `show` writes the image as a PNG in the
 * folder, points every output's bg at it over IPC and deletes earlier such files. `apply` sends
 * that command again after a config reload, or when the 100 ms single-shot timer started by
 * `keepBelow` fires, so a burst of `keepBelow` calls sends one command.
 */
#include "platform/wlroots/SwayBackground.h"

#include "platform/AtomicFile.h"
#include "platform/wlroots/SwayIpc.h"
#include "platform/wlroots/SwaylockConfig.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QJsonObject>

namespace plindo::wlroots {

namespace {

// Every file written starts with this prefix, which is how `show` finds the old ones to delete,
// including files from earlier runs.
const QLatin1String filePrefix("sway-background-");

} // namespace

SwayBackground::SwayBackground(SwayIpc& ipc, QString folder, QObject* parent)
    : QObject(parent), ipc_(ipc), folder_(std::move(folder)) {
    restack_.setSingleShot(true);
    restack_.setInterval(100);
    connect(&restack_, &QTimer::timeout, this, [this] {
        if (!file_.isEmpty())
            (void)apply();
    });
    connect(&ipc_, &SwayIpc::event, this, [this](quint32 type, const QJsonObject& body) {
        // A reload puts the config's own background back.
        if (type == SwayIpcMessage::workspaceEvent &&
            body.value(QLatin1String("change")).toString() == QLatin1String("reload") &&
            !file_.isEmpty())
            (void)apply();
    });
}

Result<QString> SwayBackground::command(const QString& file) {
    // sway expands the path as a shell word: only a plain one goes in.
    if (!SwaylockConfig::isPlainWord(file))
        return Error::platform(QStringLiteral("sway's background can't name this file: ") + file);
    return QStringLiteral("output * bg %1 fill").arg(SwayIpc::quoted(file));
}

Result<void> SwayBackground::show(const QImage& image) {
    if (image.isNull())
        return Result<void>::success();
    // The same image already applied rewrites nothing; modifying a QImage gives it a new cacheKey,
    // so a changed picture is written again.
    if (image.cacheKey() == shownKey_ && !file_.isEmpty())
        return Result<void>::success();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(90); // light compression: written at every apply
    if (!writer.write(image))
        return Error::platform(QStringLiteral("Can't write sway's background: ") +
                               writer.errorString());
    // Each name carries the pid and a rising serial, for example sway-background-4242-3.png, so
    // each show names a new file.
    const QString name =
        filePrefix +
        QStringLiteral("%1-%2.png").arg(QCoreApplication::applicationPid()).arg(++serial_);
    const QString file = QDir(folder_).filePath(name);
    if (Result<void> written = AtomicFile::write(file, png); !written)
        return written;
    // `file_` changes only after the write has succeeded, so a failed write leaves the previous
    // background in place for reapplying.
    const QString previous = file_;
    file_ = file;
    shownKey_ = image.cacheKey();
    Result<void> applied = apply();
    // The earlier pictures, this run's and older runs', are no longer named by sway.
    const QStringList old =
        QDir(folder_).entryList({filePrefix + QStringLiteral("*.png")}, QDir::Files);
    // Cleanup runs even if `apply` failed; `file_` still names the new file, so a later reload or
    // `keepBelow` retries it.
    for (const QString& entry : old)
        if (entry != name)
            QFile::remove(QDir(folder_).filePath(entry));
    return applied;
}

void SwayBackground::keepBelow() {
    restack_.start();
}

Result<void> SwayBackground::apply() {
    Result<QString> text = command(file_);
    if (!text)
        return text.error();
    return ipc_.command(text.value());
}

} // namespace plindo::wlroots
