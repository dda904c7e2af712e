/*
 * Runs the renderer process. It builds the shell parts and a canvas over their screens and
 * windows, then routes the app's desktop choice to that canvas until the app leaves.
 */
#include "app/DesktopRenderer.h"

#include "core/DesktopCanvas.h"
#include "core/WallpaperImageStore.h"
#include "platform/gnome/ShellRendererParts.h"

#include <QCoreApplication>

namespace plindo {

int DesktopRenderer::run() {
    gnome::ShellRendererParts parts = gnome::ShellRendererParts::make();
    WallpaperImageStore images;
    DesktopCanvas canvas(*parts.screens, *parts.windows, images, parts.visibility.get());
    QObject::connect(parts.choice.get(), &gnome::ShellDesktopChoice::changed, &canvas,
                     [&canvas](const QUrl& url, bool video) {
                         if (url.isEmpty())
                             canvas.tearDown();
                         else
                             canvas.show(video ? DesktopSource::video(url)
                                               : DesktopSource::image(url));
                     });
    QObject::connect(parts.choice.get(), &gnome::ShellDesktopChoice::appGone, &canvas,
                     [] { QCoreApplication::exit(0); });
    parts.choice->start();
    const int status = QCoreApplication::exec();
    canvas.tearDown();
    return status;
}

} // namespace plindo
