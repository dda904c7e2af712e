#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace plindo::x11 {

// Which displays other applications' windows hide on X11, by `CoveringRule`: it reads the window
// manager's stacking list (`_NET_CLIENT_LIST_STACKING`), each window's EWMH state, frame extents,
// process and geometry, and the work area, on a connection of its own. It recomputes only when the
// server reports a change (property changes of the roots and the listed windows, their configure,
// map and unmap events); there is no polling. Without an X server or an EWMH window manager every
// display reads as seen, with one "Plindo: " log line. Main thread only.
class X11CoveredDisplays : public QObject {
    Q_OBJECT
public:
    // A display as this class needs it: its number, the root window of its X screen and its
    // rectangle in that root's coordinates.
    struct Area {
        quint32 number = 0;
        quint32 root = 0;
        QRect frame;
    };
    using Areas = std::function<QList<Area>()>;
    using ScreenNumber = std::function<std::optional<quint32>(const QScreen*)>;

    // Each Qt screen that `numberOf` numbers, with its X screen's root and its rectangle in native
    // pixels. Empty unless Qt runs on X11.
    static QList<Area> areasOf(const ScreenNumber& numberOf);

    // `areas` is asked for the displays at every recomputation.
    explicit X11CoveredDisplays(Areas areas, QObject* parent = nullptr);
    ~X11CoveredDisplays() override;

    QSet<quint32> covered() const { return covered_; }
    // Recomputes now (e.g. after the displays changed); emits `changed` when the result differs.
    void refresh();
    // Whether the connection is up and the window manager publishes a stacking list.
    bool isWatching() const;

signals:
    void changed();

private:
    struct Connection;
    void readEvents();
    void scheduleRefresh();

    Areas areas_;
    std::unique_ptr<Connection> x_;
    QSet<quint32> covered_;
    bool refreshPending_ = false;
    bool warnedNoStackingList_ = false;
};

} // namespace plindo::x11
