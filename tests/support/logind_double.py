#!/usr/bin/env python3
"""A small stand-in for logind on a private bus, for the end-to-end wake test.

It owns org.freedesktop.login1, answers the Manager's GetSession with one session object and that
session's LockedHint, and on SIGUSR1 signals the end of a sleep (PrepareForSleep(false)); on
SIGUSR2 it locks and unlocks the session (LockedHint true, then false); SIGHUP turns the lock on
when it is off and off when it is on. Usage:
    DBUS_SESSION_BUS_ADDRESS=<private bus> logind_double.py READY_FILE
READY_FILE is written once the name is owned.
"""
import signal
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

MANAGER_PATH = "/org/freedesktop/login1"
SESSION_PATH = "/org/freedesktop/login1/session/_31"
MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Manager(dbus.service.Object):
    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSession(self, session_id):
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, starting):
        pass


class Session(dbus.service.Object):
    locked = False

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == SESSION and name == "LockedHint":
            return dbus.Boolean(self.locked)
        raise dbus.exceptions.DBusException("no such property " + name)

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def set_locked(self, locked):
        self.locked = locked
        self.PropertiesChanged(SESSION, {"LockedHint": dbus.Boolean(locked)}, [])


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.freedesktop.login1", bus)
    manager = Manager(bus, MANAGER_PATH)
    session = Session(bus, SESSION_PATH)
    loop = GLib.MainLoop()

    def wake():
        manager.PrepareForSleep(True)
        manager.PrepareForSleep(False)
        return GLib.SOURCE_REMOVE

    def lock_and_unlock():
        session.set_locked(True)
        session.set_locked(False)
        return GLib.SOURCE_REMOVE

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, wake)
    def toggle_lock():
        session.set_locked(not session.locked)
        return GLib.SOURCE_CONTINUE

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR2, lock_and_unlock)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGHUP, toggle_lock)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    with open(sys.argv[1], "w") as ready:
        ready.write("ready\n")
    loop.run()
    del name


if __name__ == "__main__":
    main()
