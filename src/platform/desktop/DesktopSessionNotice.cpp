/*
 * Keeps the status line's notice for a desktop session by recomputing it from the problem, the
 * running screen lockers and the canvas notice, in that order of precedence, and emits `changed`
 * only when the resulting text differs.
 */
#include "platform/desktop/DesktopSessionNotice.h"

#include "platform/Scheduler.h"
#include "platform/desktop/ScreenLockers.h"

#include <cstdio>

namespace plindo::desktop {

DesktopSessionNotice::DesktopSessionNotice(const ScreenLockers& lockers, Scheduler& scheduler,
                                           QObject* parent)
    : SessionNotice(parent), lockers_(lockers), scheduler_(scheduler) {}

DesktopSessionNotice::~DesktopSessionNotice() = default;

void DesktopSessionNotice::setProblem(const QString& problem) {
    problem_ = problem;
    // Before `start` there is no timer, so a setter only stores the value and the first look
    // happens in `start`.
    if (timer_)
        refresh();
}

void DesktopSessionNotice::setCanvasNotice(const QString& notice) {
    canvasNotice_ = notice;
    if (timer_)
        refresh();
}

void DesktopSessionNotice::start() {
    refresh();
    // A second `start` looks again but keeps the one timer.
    if (!timer_)
        timer_ = scheduler_.every(std::chrono::seconds(30), this, [this] { refresh(); });
}

void DesktopSessionNotice::refresh() {
    QString notice = problem_;
    if (notice.isEmpty())
        if (const QString locker = lockers_.withoutWallpaper(); !locker.isEmpty())
            notice = ScreenLockers::notice(locker);
    if (notice.isEmpty())
        notice = canvasNotice_;
    if (notice == text_)
        return;
    // The session's own problem is not echoed; a locker or canvas notice is written once each time
    // the text changes to it.
    if (!notice.isEmpty() && notice != problem_)
        std::fprintf(stderr, "Plindo: %s\n", qPrintable(notice));
    text_ = notice;
    emit changed();
}

} // namespace plindo::desktop
