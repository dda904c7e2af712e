#pragma once

#include "app/InstanceCommands.h"

#include <functional>

namespace plindo {

class DesktopPictures;
class PairControl;
class Screens;

// The command line's requests carried out on the app's own parts: the pair's controller (the
// switcher itself) for apply and status, the platform for what each display shows, and the menu's
// quit and open actions.
class AppInstanceCommands : public InstanceCommands {
public:
    AppInstanceCommands(PairControl& pair, const Screens& screens, const DesktopPictures& pictures,
                        std::function<void()> quit, std::function<void()> showWindow);

    QCoro::Task<Result<QString>> apply(QUrl desktop, QUrl lock) override;
    QJsonObject status() const override;
    // The catalog's names for the saved files, shown beside their paths in `status`.
    void setListedNames(std::function<std::optional<QString>(const QUrl&)> listedName) {
        listedName_ = std::move(listedName);
    }
    void quit() override { quit_(); }
    void showWindow() override { showWindow_(); }
    // What the status line says about the session (why the pair is not kept whole); `status`
    // carries it as "notice" while it is not empty, and an apply's message ends with it.
    void setNotice(std::function<QString()> notice) { notice_ = std::move(notice); }

private:
    PairControl& pair_;
    const Screens& screens_;
    const DesktopPictures& pictures_;
    std::function<void()> quit_;
    std::function<void()> showWindow_;
    std::function<std::optional<QString>(const QUrl&)> listedName_;
    std::function<QString()> notice_;
};

} // namespace plindo
