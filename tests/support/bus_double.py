"""What the D-Bus doubles of the end-to-end tests share.

A double owns a well-known name on the bus in DBUS_SESSION_BUS_ADDRESS (a private bus that the
test hands to the app as its system bus), serves a few objects, changes their state on Unix
signals, writes its READY_FILE (the first argument) once the name is owned, and stops on SIGTERM.
"""
import signal
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PROPERTIES = "org.freedesktop.DBus.Properties"


class PropertiesObject(dbus.service.Object):
    """An object whose properties of one interface are read with Get and GetAll and whose changes
    are announced with PropertiesChanged, as the real services do."""

    def __init__(self, bus, path, interface, values):
        super().__init__(bus, path)
        self.interface = interface
        self.values = dict(values)

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == self.interface and name in self.values:
            return self.values[name]
        raise dbus.exceptions.DBusException("no such property " + name)

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dict(self.values) if interface == self.interface else {}

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def set(self, name, value):
        self.values[name] = value
        self.PropertiesChanged(self.interface, {name: value}, [])


def serve(bus_name, make_objects):
    """Owns `bus_name` and runs until SIGTERM. `make_objects(bus)` makes the served objects and
    gives {Unix signal number: action}; each action runs on every such signal."""
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(bus_name, bus)
    loop = GLib.MainLoop()

    def repeating(action):
        def run():
            action()
            return GLib.SOURCE_CONTINUE
        return run

    for number, action in make_objects(bus).items():
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, number, repeating(action))
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    with open(sys.argv[1], "w") as ready:
        ready.write("ready\n")
    loop.run()
    del name
