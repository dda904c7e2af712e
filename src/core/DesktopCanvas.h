#pragma once

#include "core/DesktopSource.h"
#include "core/ImageLoading.h"
#include "platform/CanvasWindows.h"
#include "platform/DisplayVisibility.h"
#include "platform/Screens.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <map>
#include <memory>
#include <optional>

namespace plindo {

// Draws the desktop choice in one desktop-level window per display, above the system wallpaper and
// below everything else. An image is decoded once at the largest display's pixel size and drawn by
// the cover rule; a video plays muted and looping from one player shared by every window. The
// windows follow display changes by themselves. A video is shown only where someone can see it: a
// covered display's window gets no frames, and when no display needs any (all covered, the session
// locked, the machine asleep or, if so set, on battery) the one decoder pauses. Main thread only:
// `generation` is the one guard against decodes that complete after a newer `show` or a
// `tearDown`.
class DesktopCanvas : public QObject {
    Q_OBJECT
public:
    static inline const QString windowIdentifier = QStringLiteral("PlindoCanvas");
    // The smallest long side an image is decoded at.
    static constexpr int minimumDecodeSize = 1800;

    // When to stop feeding a video to the displays.
    struct VideoPausing {
        bool whenCovered = true;
        bool onBattery = true;
        bool operator==(const VideoPausing&) const = default;
    };

    // `visibility` may be null: every display is then seen.
    DesktopCanvas(Screens& screens, CanvasWindowFactory& windows, ImageLoading& images,
                  DisplayVisibility* visibility = nullptr, QObject* parent = nullptr);
    ~DesktopCanvas() override;

    // Shows `source` on every display, replacing what was shown. A video replaces the windows at
    // once; an image keeps the old windows until it has decoded, and one that cannot be decoded
    // leaves them in place.
    void show(const DesktopSource& source);
    // Brings the windows in line with the current displays; nothing while idle.
    void reconcile();
    // Removes every window, stops playback and forgets the content.
    void tearDown();
    // Whether the session keeps the desktop choice after `tearDown` (see CanvasWindowFactory).
    bool keepsDesktopChoice() const { return windowFactory_.keepsDesktopChoice(); }

    const std::optional<DesktopSource>& content() const { return content_; }
    qint64 generation() const { return generation_; }
    // The display numbers that have a window now.
    QList<quint32> displaysWithWindows() const;
    // The long side an image would be decoded at for the current displays.
    int decodeSize() const;

    void setVideoPausing(VideoPausing pausing);
    VideoPausing videoPausing() const { return pausing_; }
    // Whether the video's decoder is paused now because no display needs its frames.
    bool isVideoPaused() const { return videoPaused_; }
    // The display numbers whose windows follow the video's frames now.
    QList<quint32> displaysReceivingFrames() const;

private:
    void stopPlayback();
    void removeAllWindows();
    void attachObserver();
    void rebuildForCurrentScreens();
    // Tells each video window whether it gets frames and pauses or resumes the player to match.
    void applyVisibility();

    Screens& screens_;
    CanvasWindowFactory& windowFactory_;
    ImageLoading& images_;
    DisplayVisibility* visibility_;
    VideoPausing pausing_;

    std::optional<DesktopSource> content_;
    QImage image_;
    std::unique_ptr<CanvasVideoPlayer> player_;
    // Declared after the player: the windows show its frames and must go first.
    std::map<quint32, std::unique_ptr<CanvasWindow>> windowsByDisplay_;
    QMetaObject::Connection screenObserver_;
    qint64 generation_ = 0;
    bool videoPaused_ = false;
    QSet<quint32> receiving_;
};

} // namespace plindo
