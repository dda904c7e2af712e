#pragma once

#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/SessionDesktopPictures.h"

#include <QMutex>
#include <QStringList>

namespace plindo::desktop {

// The system wallpaper of GNOME, Cinnamon and MATE, kept in GSettings (read through GIO, so the
// session's backend, dconf or a key file, is used as every other settings client uses it):
// - GNOME: org.gnome.desktop.background picture-uri and picture-uri-dark;
// - Cinnamon: org.cinnamon.desktop.background picture-uri;
// - MATE: org.mate.background picture-filename (a path, not a URI).
// A set also turns picture-options to "zoom", the same cover rule as the canvas, so the lock screen
// frames the picture as the desktop would.
//
// These desktops keep one picture for every display. The per-display operations map onto it:
// every display reads the one picture, and a set on one display is a set on all.
//
// Made on the main thread (its change signal is delivered there); reads and sets are safe from
// any thread.
class GSettingsDesktopPictures : public SessionDesktopPictures {
    Q_OBJECT
public:
    explicit GSettingsDesktopPictures(DesktopKind kind, QObject* parent = nullptr);
    ~GSettingsDesktopPictures() override;

    std::optional<QUrl> desktopImageUrl(const Display& display) const override;
    Result<void> setDesktopImageUrl(const QUrl& url, const Display& display,
                                    const DesktopImageOptions& options) override;
    QString problem() const override { return problem_; }

private:
    static void onChanged(void* settings, const char* key, void* self);

    QString schema_;
    QStringList pictureKeys_; // the first is read
    bool keysHoldUris_ = true;
    QString problem_;
    mutable QMutex mutex_;
    void* settings_ = nullptr; // GSettings*, guarded by mutex_
};

} // namespace plindo::desktop
