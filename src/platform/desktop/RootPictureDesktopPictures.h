#pragma once

#include "platform/desktop/SessionDesktopPictures.h"

#include <QMutex>

class QSocketNotifier;
struct xcb_connection_t;

namespace plindo::desktop {

// The system wallpaper under a plain EWMH window manager: the root window's picture, as
// wallpaper setters (xsetroot, feh, hsetroot) leave it. A set draws the picture into the display's
// part of a root-sized pixmap by the cover rule (the rest of the pixmap keeps what the other
// displays showed), makes it the root's background and publishes it as `_XROOTPMAP_ID` and
// `ESETROOT_PMAP_ID`, where compositors and terminals look for it. The pixmap is made on a
// connection of its own whose resources the server keeps after it closes, so the picture stays
// when Plindo quits; the next set frees the previous one's (the usual hand-over between setters).
//
// Which file each display shows is recorded beside it in the root's `_PLINDO_ROOT_PICTURES`; a
// read answers only while the root still shows that pixmap. A picture another setter put there has
// no file to read back, so it reads as nothing. A change of `_XROOTPMAP_ID` by anyone is
// `changed`, watched through PropertyNotify.
//
// Made on the main thread; reads and sets are safe from any thread. Only the X screen of $DISPLAY
// is drawn.
class RootPictureDesktopPictures : public SessionDesktopPictures {
    Q_OBJECT
public:
    explicit RootPictureDesktopPictures(QObject* parent = nullptr);
    ~RootPictureDesktopPictures() override;

    std::optional<QUrl> desktopImageUrl(const Display& display) const override;
    Result<void> setDesktopImageUrl(const QUrl& url, const Display& display,
                                    const DesktopImageOptions& options) override;
    QString problem() const override { return problem_; }

private:
    void readEvents();

    QString problem_;
    mutable QMutex mutex_;
    xcb_connection_t* connection_ = nullptr; // reads and PropertyNotify, guarded by mutex_
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace plindo::desktop
