/*
 * Schedules a trim `settle` after construction and after each hide of the window; a token makes
 * only the newest pending request call `trimNow_`.
 */
#include "app/MemoryTrim.h"

#include "platform/Scheduler.h"

#include <QWindow>
#include <chrono>
#include <malloc.h>

namespace plindo {

namespace {
// After the launch's re-sets (at 2 and 8 seconds) and the decodes they make.
constexpr std::chrono::seconds settle(10);
} // namespace

MemoryTrim::MemoryTrim(Scheduler& scheduler, QWindow* window, std::function<void()> trimNow,
                       QObject* parent)
    : QObject(parent), scheduler_(scheduler), trimNow_(std::move(trimNow)) {
    if (window) {
        connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                trimLater();
        });
    }
    trimLater();
}

void MemoryTrim::trim() {
    malloc_trim(0);
}

void MemoryTrim::trimLater() {
    // Bumping the token voids earlier pending requests: hides at 0 s and 4 s give one trim, at 14
    // s, because at 10 s the token no longer matches.
    const quint64 token = ++token_;
    scheduler_.after(settle, this, [this, token] {
        if (token == token_)
            trimNow_();
    });
}

} // namespace plindo
