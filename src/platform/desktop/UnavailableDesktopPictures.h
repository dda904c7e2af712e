#pragma once

#include "platform/desktop/SessionDesktopPictures.h"

namespace plindo::desktop {

// The wallpaper store of a session where Plindo cannot keep a desktop (Wayland, no display): it
// shows nothing, and every set fails with the reason.
class UnavailableDesktopPictures : public SessionDesktopPictures {
    Q_OBJECT
public:
    explicit UnavailableDesktopPictures(QString reason, QObject* parent = nullptr)
        : SessionDesktopPictures(parent), reason_(std::move(reason)) {}

    std::optional<QUrl> desktopImageUrl(const Display&) const override { return std::nullopt; }
    Result<void> setDesktopImageUrl(const QUrl&, const Display&,
                                    const DesktopImageOptions&) override {
        return Error::platform(reason_);
    }
    QString problem() const override { return reason_; }

private:
    QString reason_;
};

} // namespace plindo::desktop
