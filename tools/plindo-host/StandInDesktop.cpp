#include "StandInDesktop.h"

#include "platform/CoverGeometry.h"
#include "platform/standin/HostDesktopPictures.h"
#include "platform/x11/X11DesktopHints.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

namespace plindo::host {

class StandInDesktop::PictureWindow : public QRasterWindow {
public:
    explicit PictureWindow(QScreen* screen) {
        setTitle(QStringLiteral("PlindoHostDesktop"));
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                 Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnBottomHint);
        setScreen(screen);
        setGeometry(screen->geometry());
        // prepare() runs before create() makes the native window and apply() runs after it, so
        // these three calls must keep this order.
        x11::X11DesktopHints::prepare(*this);
        create();
        x11::X11DesktopHints::apply(*this);
    }

    void show(const QUrl& url, const QRect& geometry) {
        if (geometry != this->geometry())
            setGeometry(geometry);
        // With an unchanged URL the decoded image is kept, so refreshes triggered by unrelated
        // state changes do not re-read the file.
        if (url != url_) {
            url_ = url;
            QImageReader reader(url.toLocalFile());
            reader.setAutoTransform(true);
            // A non-local URL, or a file that cannot be decoded, leaves a null image, and the
            // window paints plain black.
            image_ = url.isLocalFile() ? reader.read() : QImage();
            update();
        }
        if (!isVisible()) {
            QRasterWindow::show();
            // lower() runs on first show so the window starts beneath other windows.
            lower();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRectF bounds(QPointF(0, 0), QSizeF(size()));
        painter.fillRect(bounds, Qt::black);
        if (image_.isNull())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image is scaled to fill the whole window while keeping its aspect ratio.
        painter.drawImage(coverRect(QSizeF(image_.size()), bounds.size()), image_);
    }

private:
    QUrl url_;
    QImage image_;
};

StandInDesktop::StandInDesktop(HostState& state, QObject* parent)
    : QObject(parent), state_(state), watcher_(state) {
    connect(&watcher_, &HostStateWatcher::changed, this, &StandInDesktop::refresh);
    connect(&screens_, &Screens::screensChanged, this, &StandInDesktop::refresh);
    refresh();
}

StandInDesktop::~StandInDesktop() = default;

void StandInDesktop::refresh() {
    const QJsonObject state = state_.read();
    std::map<quint32, std::unique_ptr<PictureWindow>> kept;
    for (QScreen* screen : QGuiApplication::screens()) {
        const std::optional<quint32> number = screens_.numberOf(screen);
        // A screen without a number gets no window, and its old window, if any, is dropped with
        // the rest.
        if (!number)
            continue;
        auto found = windows_.find(*number);
        std::unique_ptr<PictureWindow> window = found != windows_.end()
                                                    ? std::move(found->second)
                                                    : std::make_unique<PictureWindow>(screen);
        window->show(QUrl(HostDesktopPictures::systemWallpaperOf(state, *number)),
                     screen->geometry());
        kept.emplace(*number, std::move(window));
    }
    // Windows still in the old map belong to screens that are gone; the entries moved out are
    // empty, and both are destroyed by this assignment.
    windows_ = std::move(kept);
}

} // namespace plindo::host
