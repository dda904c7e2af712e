#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

namespace plindo::test {

// Qt's animation driver, advanced by hand: installed, it replaces the 60 Hz timer that ticks every
// running animation of the process (QML animations and behaviours included), so a test sees whether
// anything still animates and moves animation time one frame at a time. Main thread only.
class ManualAnimationDriver : public QAnimationDriver {
public:
    ManualAnimationDriver() { install(); }
    ~ManualAnimationDriver() override { uninstall(); }

    qint64 elapsed() const override { return now_; }
    // Frames ticked so far.
    int ticks() const { return ticks_; }

    // Delivers pending events, then ticks while something animates, at most `frames` times (a
    // 60 Hz frame each). True once nothing animates any more.
    bool runsDown(int frames) {
        for (int i = 0; i <= frames; ++i) {
            QCoreApplication::processEvents();
            if (!isRunning())
                return true;
            if (i < frames)
                tick();
        }
        return false;
    }

    void tick() {
        now_ += 16;
        ++ticks_;
        advance();
    }

private:
    qint64 now_ = 0;
    int ticks_ = 0;
};

} // namespace plindo::test
