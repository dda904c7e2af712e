#include "platform/host/HostCanvasWindow.h"

#include "platform/CoverGeometry.h"
#include "platform/host/HostFrameLog.h"
#include "platform/host/HostVideoPlayer.h"
#include "platform/x11/X11DesktopHints.h"

#include <QPainter>
#include <QScreen>

namespace plindo::host {

HostCanvasWindow::HostCanvasWindow(QScreen* screen, const QRectF& frame) {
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

HostCanvasWindow::HostCanvasWindow(QScreen* screen, const QRectF& frame, QImage image)
    : HostCanvasWindow(screen, frame) {
    image_ = std::move(image);
}

HostCanvasWindow::HostCanvasWindow(QScreen* screen, const QRectF& frame, HostVideoPlayer* player)
    : HostCanvasWindow(screen, frame) {
    player_ = player;
    if (player) {
        connect(player, &HostVideoPlayer::frameChanged, this, &HostCanvasWindow::frameArrived);
        updateViewer();
    }
}

HostCanvasWindow::~HostCanvasWindow() {
    receivesFrames_ = false;
    updateViewer();
}

QRectF HostCanvasWindow::frame() const {
    return QRectF(geometry());
}

void HostCanvasWindow::setFrame(const QRectF& frame) {
    setGeometry(frame.toRect());
}

void HostCanvasWindow::orderFront() {
    // Every sweep orders the windows front. A desktop-type window is kept at the bottom of the
    // stack by the window manager whatever we ask, so a raise of a shown window only costs a
    // restack and a repaint of the whole screen: show and raise only when it is not on screen.
    if (isVisible())
        return;
    show();
    raise();
}

void HostCanvasWindow::orderOut() {
    hide();
}

void HostCanvasWindow::setReceivesFrames(bool receives) {
    receivesFrames_ = receives;
    if (log_)
        log_->write(QStringLiteral("receiving %1 %2").arg(display_).arg(receives ? "on" : "off"));
    updateViewer();
    frameArrived();
}

void HostCanvasWindow::setFrameLog(HostFrameLog* log, quint32 display) {
    log_ = log;
    display_ = display;
}

QSize HostCanvasWindow::pixelSize() const {
    return (QSizeF(size()) * devicePixelRatio()).toSize();
}

void HostCanvasWindow::updateViewer() {
    const QSize wanted = player_ && receivesFrames_ ? pixelSize() : QSize();
    if (wanted == viewerSize_)
        return;
    if (player_ && !viewerSize_.isEmpty())
        player_->removeViewer(viewerSize_);
    viewerSize_ = wanted.isEmpty() ? QSize() : wanted;
    if (player_ && !viewerSize_.isEmpty())
        player_->addViewer(viewerSize_);
}

void HostCanvasWindow::frameArrived() {
    if (!player_ || !receivesFrames_ || viewerSize_.isEmpty())
        return;
    HostVideoPlayer::Shown shown = player_->currentFrame(viewerSize_);
    if (shown.image.isNull() ||
        (shown.serial == frameSerial_ && shown.image.size() == frame_.size()))
        return;
    frame_ = std::move(shown.image);
    frameSerial_ = shown.serial;
    frameLoop_ = shown.stamp.loop;
    frameTimestampUs_ = shown.stamp.timestampUs;
    update();
}

void HostCanvasWindow::resizeEvent(QResizeEvent*) {
    scaled_ = {};
    if (player_) {
        updateViewer();
        frameArrived();
    }
}

QImage HostCanvasWindow::scaledStill() {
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

void HostCanvasWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    // The cover rule fills the whole window whenever there is something to draw, so black is
    // painted only where nothing opaque covers it (a transparent image shows black through).
    auto paintBlackUnless = [&](const QRectF& covered, const QImage& image) {
        if (!covered.contains(bounds) || image.hasAlphaChannel())
            painter.fillRect(bounds, Qt::black);
    };

    if (player_) {
        if (!frame_.isNull() && frameSerial_ != shownSerial_) {
            shownSerial_ = frameSerial_;
            ++shownFrames_;
            if (log_)
                log_->write(QStringLiteral("shown %1 %2 %3")
                                .arg(display_)
                                .arg(frameLoop_)
                                .arg(frameTimestampUs_));
        }
        if (frame_.size() == pixelSize()) {
            // Already at the window's size by the cover rule: a plain copy of opaque pixels.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(bounds, frame_, QRectF(frame_.rect()));
            ++paintedImages_;
            return;
        }
        // Made for another size (the window was just resized): scaled until the next frame.
        const QRectF target = coverRect(QSizeF(frame_.size()), bounds.size());
        paintBlackUnless(target, frame_);
        if (target.isEmpty())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, frame_);
        ++paintedImages_;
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

} // namespace plindo::host
