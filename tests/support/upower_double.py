#!/usr/bin/env python3
"""A small stand-in for UPower on a private bus, for the end-to-end battery test.

It owns org.freedesktop.UPower and answers the OnBattery property of /org/freedesktop/UPower
(false at first); SIGUSR1 puts the machine on battery, SIGUSR2 back on mains, each with the
PropertiesChanged signal UPower sends. Usage:
    DBUS_SESSION_BUS_ADDRESS=<private bus> upower_double.py READY_FILE
READY_FILE is written once the name is owned.
"""
import signal

import dbus

from bus_double import PropertiesObject, serve


def objects(bus):
    upower = PropertiesObject(bus, "/org/freedesktop/UPower", "org.freedesktop.UPower",
                              {"OnBattery": dbus.Boolean(False)})

    def on_battery(value):
        return lambda: upower.set("OnBattery", dbus.Boolean(value))

    return {signal.SIGUSR1: on_battery(True), signal.SIGUSR2: on_battery(False)}


if __name__ == "__main__":
    serve("org.freedesktop.UPower", objects)
