#!/usr/bin/env python3
"""A small stand-in for UPower on a private bus, for the end-to-end battery test.

It owns org.freedesktop.UPower and answers the OnBattery property of /org/freedesktop/UPower
(false at first); SIGUSR1 puts the machine on battery, SIGUSR2 back on mains, each with the
PropertiesChanged signal UPower sends. Usage:
    DBUS_SESSION_BUS_ADDRESS=<private bus> upower_double.py READY_FILE
READY_FILE is written once the name is owned.
"""
import signal
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PATH = "/org/freedesktop/UPower"
UPOWER = "org.freedesktop.UPower"
PROPERTIES = "org.freedesktop.DBus.Properties"


class UPower(dbus.service.Object):
    on_battery = False

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == UPOWER and name == "OnBattery":
            return dbus.Boolean(self.on_battery)
        raise dbus.exceptions.DBusException("no such property " + name)

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"OnBattery": dbus.Boolean(self.on_battery)} if interface == UPOWER else {}

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def set_on_battery(self, on_battery):
        self.on_battery = on_battery
        self.PropertiesChanged(UPOWER, {"OnBattery": dbus.Boolean(on_battery)}, [])
        return GLib.SOURCE_CONTINUE


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(UPOWER, bus)
    upower = UPower(bus, PATH)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, upower.set_on_battery, True)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR2, upower.set_on_battery, False)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    with open(sys.argv[1], "w") as ready:
        ready.write("ready\n")
    loop.run()
    del name


if __name__ == "__main__":
    main()
