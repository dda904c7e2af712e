// GNOME Shell 43 and 44: the legacy imports and init().
'use strict';

const {Clutter, Gio, GLib, Meta, St} = imports.gi;
const Main = imports.ui.main;
const PanelMenu = imports.ui.panelMenu;
const PopupMenu = imports.ui.popupMenu;
const SHELL_MAJOR = Number(imports.misc.config.PACKAGE_VERSION.split('.')[0]);

