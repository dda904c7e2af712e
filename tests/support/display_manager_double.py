#!/usr/bin/env python3
"""A stand-in for GDM on a private bus: GNOME Shell locks the screen only when a display manager
owns org.gnome.DisplayManager on the system bus. Usage:
    DBUS_SESSION_BUS_ADDRESS=<private bus> display_manager_double.py READY_FILE
"""
from bus_double import serve

if __name__ == "__main__":
    serve("org.gnome.DisplayManager", lambda bus: {})
