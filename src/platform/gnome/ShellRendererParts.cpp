/*
 * Builds the pieces a Shell-started desktop renderer draws with. One screen list is shared by a
 * window factory and a visibility source. The factory titles each canvas window with its display's
 * logical rectangle. The visibility source maps the extension's monitor rectangles back to that
 * list's display numbers. The visibility source and the desktop choice both use the session bus.
 */
#include "platform/gnome/ShellRendererParts.h"

#include "platform/gnome/ShellVisibility.h"
#include "platform/qt/QtCanvasWindowFactory.h"
#include "platform/qt/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace plindo::gnome {

namespace {

// The host's canvas windows, each titled "PlindoCanvas X,Y WxH" after its display's logical
// rectangle: a Wayland client cannot place its windows, so the extension places them by it.
class TitledWindowFactory : public CanvasWindowFactory {
public:
    // Wraps the Qt factory, which gets the same screen list; this class only adds the titles.
    explicit TitledWindowFactory(const qt::QtScreens& screens) : windows_(&screens) {}

    std::unique_ptr<CanvasWindow> createImageWindow(const Display& display,
                                                    const QImage& image) override {
        return titled(windows_.createImageWindow(display, image), display);
    }
    std::unique_ptr<CanvasWindow> createVideoWindow(const Display& display,
                                                    CanvasVideoPlayer& player) override {
        return titled(windows_.createVideoWindow(display, player), display);
    }
    std::unique_ptr<CanvasVideoPlayer> createVideoPlayer(const QUrl& url) override {
        return windows_.createVideoPlayer(url);
    }

private:
    static std::unique_ptr<CanvasWindow> titled(std::unique_ptr<CanvasWindow> window,
                                                const Display& display) {
        // Windows that are not QWindows pass through with no title. A display frame of (1920, 0,
        // 2560×1440) gives the title "PlindoCanvas 1920,0 2560x1440", and toRect rounds fractional
        // edges.
        if (auto* qwindow = dynamic_cast<QWindow*>(window.get())) {
            const QRect frame = display.frame.toRect();
            qwindow->setTitle(QStringLiteral("PlindoCanvas %1,%2 %3x%4")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(frame.width())
                                  .arg(frame.height()));
        }
        return window;
    }

    qt::QtCanvasWindowFactory windows_;
};

} // namespace

ShellRendererParts::ShellRendererParts() = default;
ShellRendererParts::~ShellRendererParts() = default;
ShellRendererParts::ShellRendererParts(ShellRendererParts&&) noexcept = default;

ShellRendererParts ShellRendererParts::make() {
    ShellRendererParts parts;
    auto screens = std::make_unique<qt::QtScreens>();
    // Taken before the screens move into parts. Moving the unique_ptr leaves the QtScreens object
    // where it is, so the pointer captured below stays valid while parts.screens owns it.
    const qt::QtScreens* numbered = screens.get();
    parts.windows = std::make_unique<TitledWindowFactory>(*numbered);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    parts.visibility =
        std::make_unique<ShellVisibility>(bus, [numbered](QRect monitor) -> std::optional<quint32> {
            // A monitor counts only when some Qt screen's geometry equals it exactly; otherwise it
            // maps to no display.
            for (QScreen* screen : QGuiApplication::screens())
                if (screen->geometry() == monitor)
                    return numbered->numberOf(screen);
            return std::nullopt;
        });
    parts.choice = std::make_unique<ShellDesktopChoice>(bus);
    parts.screens = std::move(screens);
    return parts;
}

} // namespace plindo::gnome
