/*
 * Declares the PairBackend that works on a real WallpaperSwitcher. Each override forwards to it,
 * adding only the URL-to-source conversion in applyAndArm and the video test in checkedChoice.
 */
#pragma once

#include "ui/PairBackend.h"

namespace plindo {

class WallpaperSwitcher;

// The pair as the real switcher holds it.
class SwitcherPairBackend : public PairBackend {
public:
    // Only a reference is kept, so the switcher must outlive this backend.
    explicit SwitcherPairBackend(WallpaperSwitcher& switcher) : switcher_(switcher) {}

    std::optional<QUrl> savedDesktopURL() const override;
    std::optional<QUrl> savedLoginURL() const override;
    bool isPaused() const override;
    void setPaused(bool paused) override;
    bool pausesVideoWhenCovered() const override;
    void setPausesVideoWhenCovered(bool pauses) override;
    bool pausesVideoOnBattery() const override;
    void setPausesVideoOnBattery(bool pauses) override;
    bool hasReappliedAtLaunch() const override;
    QCoro::Task<Result<QString>> applyAndArm(QUrl desktop, QUrl login, bool legacyInstall) override;
    std::optional<QUrl> currentLoginImageURL() const override;
    QCoro::Task<Result<QUrl>> checkedChoice(QUrl file) override;

private:
    WallpaperSwitcher& switcher_;
};

} // namespace plindo
