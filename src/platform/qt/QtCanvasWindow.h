#pragma once

#include "platform/CanvasWindows.h"

#include <QImage>
#include <QPointer>
#include <QRasterWindow>

class QPainter;
class QScreen;

namespace plindo::qt {

class FrameLog;
class QtVideoPlayer;

// A canvas window on the host: a frameless raster window of desktop type (on X11) that covers one
// screen, ignores input and focus, and paints black plus an image or the current frame of a video
// player by the cover rule. A video window asks its player for frames at its own pixel size while
// it receives them and has each new frame written straight into its buffer (converted there, or
// copied from the image windows of one size share), never scaled by the painter; it repaints only
// when a new frame comes, and an expose only puts the buffer it has back on screen. Main thread
// only.
class QtCanvasWindow : public QRasterWindow, public CanvasWindow {
    Q_OBJECT
public:
    static constexpr const char* identifier = "PlindoCanvas";

    // A window that shows `image` (black when null).
    QtCanvasWindow(QScreen* screen, const QRectF& frame, QImage image);
    // A window that shows `player`'s frames as they come.
    QtCanvasWindow(QScreen* screen, const QRectF& frame, QtVideoPlayer* player);
    ~QtCanvasWindow() override;

    QRectF frame() const override;
    void setFrame(const QRectF& frame) override;
    void orderFront() override;
    void orderOut() override;
    void setReceivesFrames(bool receives) override;
    // Records the frames this window shows, as display `display` (the log may be null).
    void setFrameLog(FrameLog* log, quint32 display);

    // Paints so far that drew an image or a frame (not just black). For tests.
    int paintedImages() const { return paintedImages_; }
    // Video frames shown so far, each counted once however often it is painted.
    int shownFrames() const { return shownFrames_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QtCanvasWindow(QScreen* screen, const QRectF& frame);

    // The still image scaled once to the window's pixel size, so repaints only copy pixels.
    QImage scaledStill();
    QSize pixelSize() const;
    // Asks the player for frames at the window's pixel size while it receives them, and no more
    // once it stops, is resized or goes away.
    void updateViewer();
    // Takes the player's current frame and asks for a repaint when it is not the one on screen.
    void frameArrived();
    void paintFrame(QPainter& painter);

    QImage image_;
    QImage scaled_;
    QPointer<QtVideoPlayer> player_;
    QSize viewerSize_; // the size frames are asked for at; empty while none are
    bool receivesFrames_ = true;
    quint64 shownSerial_ = 0;       // the serial of the frame last painted
    bool bufferHoldsFrame_ = false; // the window\'s buffer still holds that frame
    int paintedImages_ = 0;
    int shownFrames_ = 0;
    FrameLog* log_ = nullptr;
    quint32 display_ = 0;
};

} // namespace plindo::qt
