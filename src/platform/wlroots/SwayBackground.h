#pragma once

#include "platform/Result.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

namespace plindo::wlroots {

class SwayIpc;

// sway's own background (`output * bg FILE fill`, drawn by swaybg) kept on the desktop choice.
// It is what shows below Plindo's canvas, on an output before its canvas surface is up, and after
// Plindo quits; and it replaces the background of the person's config (Debian's starts swaybg
// with sway's default picture), which on sway 1.7 could otherwise be drawn above the canvas. The
// picture is written as a PNG into `folder` (a new name each time, so sway starts swaybg again),
// and set again after sway reloads its config. Main thread only.
class SwayBackground : public QObject {
    Q_OBJECT
public:
    SwayBackground(SwayIpc& ipc, QString folder, QObject* parent = nullptr);

    // Makes `image` sway's background on every output, present and future. An image already shown
    // (the same pixels) costs nothing.
    Result<void> show(const QImage& image);

    // A canvas surface came on screen: sway draws the layer surface mapped first on top, so the
    // background is started again (once, for surfaces that come together) to map after it.
    void keepBelow();

    // The command that sets `file` on every output; an error for a path sway would expand.
    static Result<QString> command(const QString& file);

private:
    Result<void> apply();

    SwayIpc& ipc_;
    QString folder_;
    qint64 shownKey_ = 0;
    QString file_;
    int serial_ = 0;
    QTimer restack_;
};

} // namespace plindo::wlroots
