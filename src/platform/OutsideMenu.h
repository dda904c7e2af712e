#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace plindo {

// One item of the status item's menu as another program draws it: the action handed back when it
// is chosen ("" for none), its one-line title, and whether it is a separator, enabled, a switch and
// switched on.
struct OutsideMenuItem {
    QString action;
    QString title;
    bool separator = false;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;

    bool operator==(const OutsideMenuItem&) const = default;
};

// The status item's menu drawn by another program where the desktop has no tray (a desktop shell's
// top bar). The app gives the items, asked for each time the menu opens, and hears which one was
// chosen. Main thread. Abstract so that tests can stand in.
class OutsideMenu : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setItems(std::function<QList<OutsideMenuItem>()> items) = 0;
    // Whether the menu is on screen now (the program that draws it is there).
    virtual bool isShown() const = 0;

signals:
    void activated(const QString& action);
};

} // namespace plindo
