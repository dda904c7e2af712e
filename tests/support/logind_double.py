#!/usr/bin/env python3
"""A small stand-in for logind on a private bus, for the end-to-end wake and pause tests.

It owns org.freedesktop.login1, answers the Manager's GetSession with one session object and that
session's LockedHint, and on SIGUSR1 signals the end of a sleep (PrepareForSleep(false)); on
SIGUSR2 it locks and unlocks the session (LockedHint true, then false); SIGHUP turns the lock on
when it is off and off when it is on. Usage:
    DBUS_SESSION_BUS_ADDRESS=<private bus> logind_double.py READY_FILE
READY_FILE is written once the name is owned.
"""
import signal

import dbus
import dbus.service

from bus_double import PropertiesObject, serve

MANAGER_PATH = "/org/freedesktop/login1"
SESSION_PATH = "/org/freedesktop/login1/session/_31"
MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"


class Manager(dbus.service.Object):
    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSession(self, session_id):
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, starting):
        pass


def objects(bus):
    manager = Manager(bus, MANAGER_PATH)
    session = PropertiesObject(bus, SESSION_PATH, SESSION, {"LockedHint": dbus.Boolean(False)})

    def wake():
        manager.PrepareForSleep(True)
        manager.PrepareForSleep(False)

    def lock(locked):
        session.set("LockedHint", dbus.Boolean(locked))

    def lock_and_unlock():
        lock(True)
        lock(False)

    return {signal.SIGUSR1: wake, signal.SIGUSR2: lock_and_unlock,
            signal.SIGHUP: lambda: lock(not session.values["LockedHint"])}


if __name__ == "__main__":
    serve("org.freedesktop.login1", objects)
