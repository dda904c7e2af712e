#include "platform/qt/QtCanvasWindow.h"

#include "platform/CoverGeometry.h"
#include "platform/qt/FrameLog.h"
#include "platform/qt/QtVideoPlayer.h"
#include "platform/x11/X11DesktopHints.h"

#include <QPaintEngine>
#include <QPainter>
#include <QScreen>

namespace plindo::qt {

QtCanvasWindow::QtCanvasWindow(QScreen* screen, const QRectF& frame) {
    setObjectName(QString::fromLatin1(identifier));
    setTitle(QString::fromLatin1(identifier));
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
             Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnBottomHint);
    if (screen)
        setScreen(screen);
    setGeometry(frame.toRect());
    x11::X11DesktopHints::prepare(*this);
    create();
    x11::X11DesktopHints::apply(*this);
}

QtCanvasWindow::QtCanvasWindow(QScreen* screen, const QRectF& frame, QImage image)
    : QtCanvasWindow(screen, frame) {
    image_ = std::move(image);
}

QtCanvasWindow::QtCanvasWindow(QScreen* screen, const QRectF& frame, QtVideoPlayer* player)
    : QtCanvasWindow(screen, frame) {
    player_ = player;
    if (player) {
        connect(player, &QtVideoPlayer::frameChanged, this, &QtCanvasWindow::frameArrived);
        updateViewer();
    }
}

QtCanvasWindow::~QtCanvasWindow() {
    receivesFrames_ = false;
    updateViewer();
}

QRectF QtCanvasWindow::frame() const {
    return QRectF(geometry());
}

void QtCanvasWindow::setFrame(const QRectF& frame) {
    setGeometry(frame.toRect());
}

void QtCanvasWindow::orderFront() {
    // Every sweep orders the windows front. A desktop-type window is kept at the bottom of the
    // stack by the window manager whatever we ask, so a raise of a shown window only costs a
    // restack and a repaint of the whole screen: show and raise only when it is not on screen.
    if (isVisible())
        return;
    show();
    raise();
}

void QtCanvasWindow::orderOut() {
    hide();
    bufferHoldsFrame_ = false;
}

void QtCanvasWindow::setReceivesFrames(bool receives) {
    receivesFrames_ = receives;
    if (log_)
        log_->write(QStringLiteral("receiving %1 %2").arg(display_).arg(receives ? "on" : "off"));
    updateViewer();
    frameArrived();
}

void QtCanvasWindow::setFrameLog(FrameLog* log, quint32 display) {
    log_ = log;
    display_ = display;
}

QSize QtCanvasWindow::pixelSize() const {
    return (QSizeF(size()) * devicePixelRatio()).toSize();
}

void QtCanvasWindow::updateViewer() {
    const QSize wanted = player_ && receivesFrames_ ? pixelSize() : QSize();
    if (wanted == viewerSize_)
        return;
    if (player_ && !viewerSize_.isEmpty())
        player_->removeViewer(viewerSize_);
    viewerSize_ = wanted.isEmpty() ? QSize() : wanted;
    if (player_ && !viewerSize_.isEmpty())
        player_->addViewer(viewerSize_);
}

void QtCanvasWindow::frameArrived() {
    if (!player_ || !receivesFrames_ || viewerSize_.isEmpty())
        return;
    const quint64 serial = player_->currentSerial();
    if (serial != 0 && (serial != shownSerial_ || !bufferHoldsFrame_))
        update();
}

void QtCanvasWindow::resizeEvent(QResizeEvent*) {
    scaled_ = {};
    bufferHoldsFrame_ = false;
    if (player_) {
        updateViewer();
        frameArrived();
    }
}

void QtCanvasWindow::paintFrame(QPainter& painter) {
    const bool newFrame = receivesFrames_ && player_->currentSerial() != shownSerial_;
    if (bufferHoldsFrame_ && !newFrame)
        return; // an expose: the buffer still holds the frame on screen
    QtVideoPlayer::Stamp stamp;
    quint64 serial = 0;
    // The window's own buffer, when the painter writes to one in memory (it does on X11 and
    // offscreen): the frame is written there at once, without an image in between.
    auto* buffer = dynamic_cast<QImage*>(painter.paintEngine()->paintDevice());
    if (!buffer || buffer->size() != pixelSize() || !player_->renderFrame(*buffer, stamp, serial)) {
        const QtVideoPlayer::Shown shown = player_->currentFrame(pixelSize());
        const QRectF bounds(QPointF(0, 0), QSizeF(size()));
        const QRectF target = coverRect(QSizeF(shown.image.size()), bounds.size());
        if (!target.contains(bounds))
            painter.fillRect(bounds, Qt::black);
        if (target.isEmpty())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, shown.image);
        stamp = shown.stamp;
        serial = shown.serial;
    }
    bufferHoldsFrame_ = true;
    ++paintedImages_;
    if (serial == shownSerial_)
        return;
    shownSerial_ = serial;
    ++shownFrames_;
    if (log_)
        log_->write(
            QStringLiteral("shown %1 %2 %3").arg(display_).arg(stamp.loop).arg(stamp.timestampUs));
}

QImage QtCanvasWindow::scaledStill() {
    if (image_.isNull() || image_.width() <= 0 || image_.height() <= 0)
        return {};
    const qreal dpr = devicePixelRatio();
    const QRectF cover = coverRect(QSizeF(image_.size()), QSizeF(size()) * dpr);
    const QSize pixels = cover.size().toSize();
    if (scaled_.isNull() || scaled_.size() != pixels) {
        scaled_ = pixels == image_.size()
                      ? image_
                      : image_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled_.setDevicePixelRatio(dpr);
    }
    return scaled_;
}

void QtCanvasWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    // The cover rule fills the whole window whenever there is something to draw, so black is
    // painted only where nothing opaque covers it (a transparent image shows black through).
    auto paintBlackUnless = [&](const QRectF& covered, const QImage& image) {
        if (!covered.contains(bounds) || image.hasAlphaChannel())
            painter.fillRect(bounds, Qt::black);
    };

    if (player_) {
        paintFrame(painter);
        return;
    }
    const QImage still = scaledStill();
    const QRectF target =
        still.isNull() ? QRectF() : coverRect(QSizeF(image_.size()), bounds.size());
    paintBlackUnless(target, still);
    if (target.isEmpty())
        return;
    painter.drawImage(target.topLeft(), still);
    ++paintedImages_;
}

} // namespace plindo::qt
