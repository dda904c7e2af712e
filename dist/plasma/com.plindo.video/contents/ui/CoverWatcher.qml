// Whether a window hides the desktop under the wallpaper, as Plasma's task manager sees it: a
// maximized or full-screen window, not minimized, on this screen, the current virtual desktop and
// the current activity. The desktop's wallpaper rests while it is hidden.
import QtQuick 2.15
import QtQuick.Window 2.15
import org.kde.taskmanager 0.1 as TaskManager

Item {
    id: watcher

    readonly property alias covered: state.covered

    QtObject {
        id: state
        property bool covered: false
    }

    TaskManager.VirtualDesktopInfo {
        id: desktops
    }

    TaskManager.ActivityInfo {
        id: activities
    }

    TaskManager.TasksModel {
        id: tasks

        groupMode: TaskManager.TasksModel.GroupDisabled
        screenGeometry: Qt.rect(watcher.Screen.virtualX, watcher.Screen.virtualY,
                                watcher.Screen.width, watcher.Screen.height)
        filterByScreen: true
        virtualDesktop: desktops.currentDesktop
        filterByVirtualDesktop: true
        activity: activities.currentActivity
        filterByActivity: true
    }

    Repeater {
        id: windows

        model: tasks
        delegate: Item {
            readonly property bool covers: model.IsMinimized !== true
                                           && (model.IsMaximized === true || model.IsFullScreen === true)
            onCoversChanged: Qt.callLater(watcher.update)
        }
        onItemAdded: Qt.callLater(watcher.update)
        onItemRemoved: Qt.callLater(watcher.update)
    }

    function update() {
        let covered = false;
        for (let i = 0; i < windows.count; ++i) {
            const window = windows.itemAt(i);
            if (window && window.covers)
                covered = true;
        }
        state.covered = covered;
    }
}
