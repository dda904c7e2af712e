#pragma once

#include "support/FakeBrowserBackend.h"
#include "support/FakeImageLoader.h"
#include "support/FakePairBackend.h"
#include "support/FakeShellServices.h"
#include "support/Fakes.h"
#include "ui/MainWindow.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <memory>

namespace plindo::test {

// The main window over fakes, with three sample pictures in a temporary folder: two decoded images
// (`desert`, `lake`) and a video (`video`) with a poster frame. For the window's tests and its
// screenshot tool.
struct MainWindowScene {
    MainWindowScene() {
        sources.drops = dir.filePath("Drops");
        desert =
            save("Desert Dusk.jpg", landscape(QColor(0x2B, 0x3A, 0x67), QColor(0xF2, 0x9E, 0x6B),
                                              QColor(0x6B, 0x3F, 0x5E), QColor(0xFF, 0xD8, 0x9B)));
        lake =
            save("Alpine Lake.png", landscape(QColor(0x7F, 0xB7, 0xE8), QColor(0xE3, 0xF1, 0xF6),
                                              QColor(0x2F, 0x6D, 0x5B), QColor(0xFF, 0xFF, 0xF0)));
        images.cache.insert(desert, QImage(desert.toLocalFile()));
        images.cache.insert(lake, QImage(lake.toLocalFile()));
        video = QUrl::fromLocalFile(dir.filePath("Coastline.mov"));
        QFile(video.toLocalFile()).open(QIODevice::WriteOnly);
        sources.posters.insert(video,
                               save("Coastline-poster.png",
                                    landscape(QColor(0x1D, 0x4E, 0x89), QColor(0x9B, 0xD3, 0xE0),
                                              QColor(0x16, 0x3A, 0x4F), QColor(0xFF, 0xF4, 0xD6))));
    }

    // A small painted landscape: a sky gradient, a sun and two hills.
    static QImage landscape(QColor top, QColor bottom, QColor hills, QColor sun) {
        QImage image(960, 600, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, 600);
        sky.setColorAt(0, top);
        sky.setColorAt(1, bottom);
        p.fillRect(image.rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(sun);
        p.drawEllipse(QPointF(640, 300), 70, 70);
        QPainterPath back;
        back.moveTo(0, 420);
        back.cubicTo(240, 330, 520, 470, 960, 360);
        back.lineTo(960, 600);
        back.lineTo(0, 600);
        p.setBrush(hills.lighter(125));
        p.drawPath(back);
        QPainterPath front;
        front.moveTo(0, 500);
        front.cubicTo(300, 420, 600, 560, 960, 470);
        front.lineTo(960, 600);
        front.lineTo(0, 600);
        p.setBrush(hills);
        p.drawPath(front);
        return image;
    }

    QUrl save(const QString& name, const QImage& image) {
        const QString path = dir.filePath(name);
        image.save(path);
        return QUrl::fromLocalFile(path);
    }

    // The saved pair a launch would have re-applied: desert on the desktop, lake on the lock
    // screen.
    void savePair() {
        pair.savedDesktop = desert;
        pair.savedLogin = lake;
        pair.reappliedAtLaunch = true;
    }

    std::unique_ptr<MainWindow> makeWindow() {
        return std::make_unique<MainWindow>(tp.platform, pair, shell, browser, &images, &sources,
                                            nullptr, std::nullopt);
    }

    QTemporaryDir dir;
    TestPlatform tp;
    FakePairBackend pair;
    FakeShellServices shell;
    FakeBrowserBackend browser{dir.filePath(QStringLiteral("Catalog"))};
    FakeImageLoader images;
    FakePreviewSources sources;
    QUrl desert, lake, video;
};

} // namespace plindo::test
