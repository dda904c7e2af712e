#!/usr/bin/env python3
"""An ordinary window of one colour, for the end-to-end tests on Wayland desktops.
Usage: ordinary_window.py TITLE R,G,B WIDTH HEIGHT [fullscreen]"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

title, colour, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
css = Gtk.CssProvider()
css.load_from_data(("window { background-color: rgb(%s); background-image: none; }" % colour).encode())
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css,
                                         Gtk.STYLE_PROVIDER_PRIORITY_USER)
window = Gtk.Window(title=title)
window.set_default_size(width, height)
window.connect("destroy", Gtk.main_quit)
if len(sys.argv) > 5 and sys.argv[5] == "fullscreen":
    window.fullscreen()
window.show_all()
Gtk.main()
