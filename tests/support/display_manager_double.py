#!/usr/bin/env python3
"""A stand-in for GDM on a private bus: GNOME Shell has a lock screen only when a display manager
of version 3.5.91 or later owns org.gnome.DisplayManager on the system bus. Usage:
    DBUS_SESSION_BUS_ADDRESS=<private bus> display_manager_double.py READY_FILE
"""
import dbus

from bus_double import PropertiesObject, serve


def objects(bus):
    PropertiesObject(bus, "/org/gnome/DisplayManager/Manager", "org.gnome.DisplayManager.Manager",
                     {"Version": dbus.String("43.0")})
    return {}


if __name__ == "__main__":
    serve("org.gnome.DisplayManager", objects)
