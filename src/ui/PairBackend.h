#pragma once

#include "platform/Result.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <optional>

namespace plindo {

// What the main window reads from and asks of the pair's controller. The window holds only
// presentation state; the truth about the pair is here. `SwitcherPairBackend` is the real one;
// tests substitute a fake. Main thread only.
class PairBackend {
public:
    virtual ~PairBackend() = default;

    virtual std::optional<QUrl> savedDesktopURL() const = 0;
    virtual std::optional<QUrl> savedLoginURL() const = 0;
    virtual bool isPaused() const = 0;
    // Pauses or resumes switching, with all its effects, even when the value does not change.
    virtual void setPaused(bool paused) = 0;
    // Whether a video desktop pauses on covered displays, and everywhere on battery; saved.
    virtual bool pausesVideoWhenCovered() const = 0;
    virtual void setPausesVideoWhenCovered(bool pauses) = 0;
    virtual bool pausesVideoOnBattery() const = 0;
    virtual void setPausesVideoOnBattery(bool pauses) = 0;
    // True once the launch re-apply has run, whether or not it found a pair.
    virtual bool hasReappliedAtLaunch() const = 0;
    // Applies and saves the pair, each side inferred from its file's extension; on success, the
    // system's own word on what was set (where to look for the lock screen picture).
    virtual QCoro::Task<Result<QString>> applyAndArm(QUrl desktop, QUrl login,
                                                     bool legacyInstall) = 0;
    // The image file known to serve the lock or login screen now, or none.
    virtual std::optional<QUrl> currentLoginImageURL() const = 0;
    // The chosen file as the pair would keep it when it can be a wallpaper (judged by its content,
    // its kind by its extension); otherwise why not. This default takes any file as it is.
    virtual QCoro::Task<Result<QUrl>> checkedChoice(QUrl file) { co_return file; }
};

// The poster frames of video previews and the folder dropped data is written to.
class PreviewSources {
public:
    virtual ~PreviewSources() = default;
    // A poster-frame image of the video, or none.
    virtual QCoro::Task<std::optional<QUrl>> posterFrame(QUrl video, QString preferredID) = 0;
    virtual QString dropsDirectory() const = 0;
    // Shows the file in the desktop's file manager.
    virtual void revealInFileManager(const QUrl& file) = 0;
    // The catalog's name for the file, where the catalog listed what it is or was made from.
    virtual std::optional<QString> listedName(const QUrl& file) const {
        Q_UNUSED(file);
        return std::nullopt;
    }
};

} // namespace plindo
