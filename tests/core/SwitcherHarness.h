#pragma once

#include "core/WallpaperSwitcher.h"
#include "platform/UserDefaults.h"
#include "support/FakeCanvasWindowFactory.h"
#include "support/FakeImageLoader.h"
#include "support/FakeLiveLockScreen.h"
#include "support/Fakes.h"
#include "support/TestMovie.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

namespace plindo::test {

// A switcher on fakes, with real image files in a temporary folder. Decodes of files made by
// `image()` are cache hits, so the canvas shows them at once.
struct SwitcherHarness {
    TestPlatform p;
    FakeCanvasWindowFactory windows;
    FakeImageLoader images;
    FakeLiveLockScreen live;
    QTemporaryDir files;
    std::unique_ptr<WallpaperSwitcher> switcher;

    QString path(const QString& name) const { return QDir(files.path()).filePath(name); }

    // A real PNG file.
    QUrl image(const QString& name, QColor color = Qt::blue) {
        QImage pixels(8, 4, QImage::Format_RGB32);
        pixels.fill(color);
        pixels.save(path(name), "PNG");
        const QUrl url = QUrl::fromLocalFile(path(name));
        images.cache.insert(url, pixels);
        return url;
    }
    // A file with the given bytes (a "video" or a broken image).
    QUrl file(const QString& name, const QByteArray& bytes = "data") {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return QUrl::fromLocalFile(path(name));
    }

    // A real movie (a short raw clip) under the given name.
    QUrl movie(const QString& name) {
        QFile::remove(path(name));
        QFile::copy(TestMovie::cached(QStringLiteral("clip.mov"), {}), path(name));
        return QUrl::fromLocalFile(path(name));
    }

    void save(const QUrl& desktop, const QString& desktopKind, const QUrl& login,
              const QString& loginKind) {
        p.defaults.setString(QStringLiteral("PlindoDesktopImagePath"), desktop.toLocalFile());
        p.defaults.setString(QStringLiteral("PlindoDesktopSourceKind"), desktopKind);
        p.defaults.setString(QStringLiteral("PlindoLoginImagePath"), login.toLocalFile());
        p.defaults.setString(QStringLiteral("PlindoLoginSourceKind"), loginKind);
    }

    // `loader` replaces the fake image loader (a real store, for tests of real decodes).
    WallpaperSwitcher& make(bool withLive = true, ImageLoading* loader = nullptr) {
        PosterLocation posters{QDir(files.path()).filePath(QStringLiteral("Posters")),
                               [](const QString& name) { return name; }};
        switcher = std::make_unique<WallpaperSwitcher>(
            p.platform, windows, loader ? *loader : images, withLive ? &live : nullptr, posters);
        return *switcher;
    }

    std::optional<QString> saved(const char* key) const {
        return p.defaults.string(QString::fromLatin1(key));
    }
    int stateChangedCount() const {
        return int(p.posted.count(QStringLiteral("PlindoStateChanged")));
    }
};

} // namespace plindo::test
