#pragma once

#include "app/InstanceCommands.h"

#include <functional>

namespace plindo {

class DesktopPictures;
class PairBackend;
class Screens;

// The command line's requests carried out on the app's own parts: the pair's controller for apply
// and status, the platform for what each display shows, and the menu's quit and open actions.
class AppInstanceCommands : public InstanceCommands {
public:
    AppInstanceCommands(PairBackend& pair, const Screens& screens, const DesktopPictures& pictures,
                        std::function<void()> quit, std::function<void()> showWindow);

    QCoro::Task<Result<QString>> apply(QUrl desktop, QUrl lock) override;
    QJsonObject status() const override;
    void quit() override { quit_(); }
    void showWindow() override { showWindow_(); }
    // What the status line says about the session (why the pair is not kept whole); `status`
    // carries it as "notice" while it is not empty, and an apply's message ends with it.
    void setNotice(std::function<QString()> notice) { notice_ = std::move(notice); }

private:
    PairBackend& pair_;
    const Screens& screens_;
    const DesktopPictures& pictures_;
    std::function<void()> quit_;
    std::function<void()> showWindow_;
    std::function<QString()> notice_;
};

} // namespace plindo
