// Plindo's desktop in GNOME Shell. The shell is the only one that may draw below every window on
// Wayland, so the extension starts Plindo's desktop renderer as a Wayland client of the shell's
// own launcher (it then knows that client's windows for certain), keeps those windows out of
// sight and out of every window list, and shows a clone of each as the background of its monitor
// and in the overview's workspace previews. It also gives Plindo a menu in the top bar, since
// GNOME has no tray, and tells the renderer which monitors nobody can see so a movie pauses.
// Under X11 Plindo draws its own desktop windows; there the extension only shows them in the
// overview's previews (the running app's windows titled "PlindoCanvas") and gives the menu.
//
// This body is shared by both formats the build makes: GNOME 43/44 (imports.*, init()) and 45+
// (ES modules). The build puts the imports before it and the entry point after it; they provide
// Clutter, Gio, GLib, Meta, St, Main, PanelMenu, PopupMenu and SHELL_MAJOR.

const APP_BUS_NAME = 'com.plindo.Plindo';
const APP_PATH = '/com/plindo/Plindo';
const APP_INTERFACE = 'com.plindo.Plindo1';
const SHELL_PATH = '/com/plindo/Shell';
const SHELL_INTERFACE_XML = `<node>
  <interface name="com.plindo.Shell1">
    <method name="GetVisibility">
      <arg type="a(iiii)" name="covered" direction="out"/>
      <arg type="b" name="hidden" direction="out"/>
    </method>
    <signal name="VisibilityChanged">
      <arg type="a(iiii)" name="covered"/>
      <arg type="b" name="hidden"/>
    </signal>
  </interface>
</node>`;
// The title a renderer window carries: its monitor's logical rectangle.
const RENDERER_TITLE = /^PlindoCanvas (-?\d+),(-?\d+) (\d+)x(\d+)$/;
// A renderer that dies is started again, at most this many times in this many seconds.
const RESTART_LIMIT = 5;
const RESTART_PERIOD_S = 60;
const RESTART_DELAY_MS = 1000;

function log_(message) {
    log(`Plindo: ${message}`);
}

// Where the renderer is: PLINDO_RENDERER in the shell's own environment, else `plindo` on PATH.
// Never taken from the bus: nothing another process says decides what the shell runs.
function rendererProgram() {
    const configured = GLib.getenv('PLINDO_RENDERER');
    if (configured && GLib.path_is_absolute(configured))
        return configured;
    return GLib.find_program_in_path('plindo');
}

function busCall(name, path, iface, method, args, replyType, callback) {
    Gio.DBus.session.call(name, path, iface, method, args,
        replyType ? new GLib.VariantType(replyType) : null, Gio.DBusCallFlags.NONE, -1, null,
        (connection, result) => {
            let reply = null;
            try {
                reply = connection.call_finish(result);
            } catch (e) {
                if (callback)
                    callback(null, e);
                return;
            }
            if (callback)
                callback(reply.deepUnpack(), null);
        });
}

function busCredential(method, sender, callback) {
    busCall('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', method,
        new GLib.Variant('(s)', [sender]), '(u)', (reply, error) =>
            callback(error ? null : reply[0]));
}

class RendererWindow {
    constructor(window, monitorIndex) {
        this.window = window;
        this.monitorIndex = monitorIndex;
        this.clones = [];
    }

    destroy() {
        if (this.fitting) {
            GLib.source_remove(this.fitting);
            this.fitting = 0;
        }
        this.destroyClones();
    }

    destroyClones() {
        for (const clone of this.clones) {
            if (clone._plindoParentSignal)
                clone._plindoParent.disconnect(clone._plindoParentSignal);
            clone.destroy();
        }
        this.clones = [];
    }
}

var PlindoShell = class PlindoShell {
    enable() {
        this._enabled = true;
        this._x11 = !Meta.is_wayland_compositor();
        this._appPid = 0;
        this._windows = new Map(); // Meta.Window -> RendererWindow
        this._signals = [];
        this._restarts = [];
        this._covered = [];
        this._hidden = false;
        this._exportInterface();
        this._connect(global.display, 'window-created', (display, window) => this._adopt(window));
        this._connect(global.display, 'notify::focus-window', () => this._refuseFocus());
        this._connect(global.display, 'restacked', () => {
            this._lowerRenderers();
            this._updateVisibility();
        });
        for (const signal of ['in-fullscreen-changed', 'grab-op-end'])
            this._connect(global.display, signal, () => this._updateVisibility());
        this._connect(global.workspace_manager, 'active-workspace-changed',
            () => this._updateVisibility());
        this._connect(global.window_manager, 'size-change', () => this._updateVisibility());
        this._connect(global.window_manager, 'minimize', () => this._updateVisibility());
        this._connect(global.window_manager, 'unminimize', () => this._updateVisibility());
        this._connect(Main.layoutManager, 'monitors-changed', () => this._placeAll());
        // 'child-added' from GNOME 44 (Clutter's own), 'actor-added' before.
        const group = Main.layoutManager._backgroundGroup;
        try {
            this._connect(group, 'child-added', () => this._raiseBackgroundClones());
        } catch (e) {
            this._connect(group, 'actor-added', () => this._raiseBackgroundClones());
        }
        this._connect(Main.overview, 'showing', () => {
            this._fillOverview();
            this._updateVisibility();
        });
        this._connect(Main.overview, 'hidden', () => this._updateVisibility());
        this._connect(Main.sessionMode, 'updated', () => this._updateVisibility());
        if (Main.screenShield) {
            this._connect(Main.screenShield, 'active-changed', () => this._updateVisibility());
            this._connect(Main.screenShield, 'locked-changed', () => this._updateVisibility());
        }
        this._watch = Gio.bus_watch_name_on_connection(Gio.DBus.session, APP_BUS_NAME,
            Gio.BusNameWatcherFlags.NONE,
            (connection, name, owner) => this._appAppeared(owner),
            () => this._appVanished());
    }

    disable() {
        this._enabled = false;
        if (this._watch) {
            Gio.bus_unwatch_name(this._watch);
            this._watch = 0;
        }
        this._appVanished();
        for (const [object, id] of this._signals)
            object.disconnect(id);
        this._signals = [];
        if (this._exported) {
            this._exported.unexport();
            this._exported = null;
        }
    }

    _connect(object, signal, handler) {
        this._signals.push([object, object.connect(signal, handler)]);
    }

    // The interface the renderer reads; its one method answers only the renderer this extension
    // started.
    _exportInterface() {
        this._exported = Gio.DBusExportedObject.wrapJSObject(SHELL_INTERFACE_XML, this);
        this._exported.export(Gio.DBus.session, SHELL_PATH);
    }

    GetVisibilityAsync(parameters, invocation) {
        const pid = this._process ? Number(this._process.get_identifier()) : 0;
        busCredential('GetConnectionUnixProcessID', invocation.get_sender(), callerPid => {
            if (!pid || callerPid !== pid) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                    'Only the renderer Plindo\'s extension started may ask.');
                return;
            }
            invocation.return_value(new GLib.Variant('(a(iiii)b)', [this._covered, this._hidden]));
        });
    }

    // The app came on the bus: it must be this user's, then it gets its renderer and its menu.
    _appAppeared(owner) {
        const uid = new Gio.Credentials().get_unix_user();
        busCredential('GetConnectionUnixUser', owner, ownerUid => {
            if (!this._enabled || ownerUid !== uid) {
                log_(`ignoring ${APP_BUS_NAME} owned by another user`);
                return;
            }
            this._appOwner = owner;
            this._restarts = [];
            this._addMenu();
            if (!this._x11) {
                this._startRenderer();
                return;
            }
            busCredential('GetConnectionUnixProcessID', owner, pid => {
                if (this._appOwner !== owner)
                    return;
                this._appPid = pid ?? 0;
                for (const window of global.display.list_all_windows())
                    this._adopt(window);
            });
        });
    }

    _appVanished() {
        this._appOwner = null;
        this._appPid = 0;
        this._removeMenu();
        this._stopRenderer();
    }

    _startRenderer() {
        if (!this._enabled || !this._appOwner || this._process)
            return;
        const program = rendererProgram();
        if (!program) {
            log_('no plindo program to start as the desktop renderer');
            return;
        }
        const launcher = new Gio.SubprocessLauncher({flags: Gio.SubprocessFlags.NONE});
        launcher.setenv('QT_QPA_PLATFORM', 'wayland', true);
        launcher.setenv('QT_WAYLAND_DISABLE_WINDOWDECORATION', '1', true);
        // The Shell sends no frame callbacks to a window nobody sees, and only its clones are
        // seen: without this Qt would take the window for hidden and stop drawing it.
        launcher.setenv('QT_WAYLAND_FRAME_CALLBACK_TIMEOUT', '0', true);
        const argv = [program, '--desktop-renderer'];
        try {
            if (Meta.WaylandClient.new_subprocess) {
                this._client = Meta.WaylandClient.new_subprocess(global.context, launcher, argv);
                this._process = this._client.get_subprocess();
            } else {
                this._client = SHELL_MAJOR >= 44
                    ? Meta.WaylandClient.new(global.context, launcher)
                    : Meta.WaylandClient.new(launcher);
                this._process = this._client.spawnv(global.display, argv);
            }
        } catch (e) {
            log_(`could not start the desktop renderer: ${e.message}`);
            this._client = null;
            this._process = null;
            return;
        }
        const process = this._process;
        process.wait_async(null, (p, result) => {
            try {
                p.wait_finish(result);
            } catch (e) {
            }
            this._rendererExited(process);
        });
    }

    // Ends the renderer through its process. Never through its windows: mutter reports the
    // shell's own process for a client it launched.
    _stopRenderer() {
        const process = this._process;
        this._process = null;
        this._client = null;
        if (this._restartTimeout) {
            GLib.source_remove(this._restartTimeout);
            this._restartTimeout = 0;
        }
        for (const renderer of this._windows.values())
            renderer.destroy();
        this._windows.clear();
        if (process)
            process.send_signal(15);
    }

    _rendererExited(process) {
        if (process !== this._process)
            return;
        this._process = null;
        this._client = null;
        for (const renderer of this._windows.values())
            renderer.destroy();
        this._windows.clear();
        if (!this._enabled || !this._appOwner)
            return;
        const now = GLib.get_monotonic_time() / 1e6;
        this._restarts = this._restarts.filter(t => now - t < RESTART_PERIOD_S);
        if (this._restarts.length >= RESTART_LIMIT) {
            log_(`the desktop renderer stopped ${RESTART_LIMIT} times in ${RESTART_PERIOD_S} s; not starting it again`);
            return;
        }
        this._restarts.push(now);
        this._restartTimeout = GLib.timeout_add(GLib.PRIORITY_DEFAULT, RESTART_DELAY_MS, () => {
            this._restartTimeout = 0;
            this._startRenderer();
            return GLib.SOURCE_REMOVE;
        });
    }

    _owns(window) {
        if (this._x11)
            return this._appPid > 0 && window.get_pid() === this._appPid &&
                window.get_title() === 'PlindoCanvas';
        return this._client !== null && this._client !== undefined && this._client.owns_window(window);
    }

    // The app's own desktop window under X11: drawn by itself, shown in the overview by a clone.
    _adoptX11(window) {
        const renderer = new RendererWindow(window, window.get_monitor());
        this._windows.set(window, renderer);
        const place = () => {
            renderer.destroyClones();
            renderer.monitorIndex = window.get_monitor();
            this._fillOverview();
        };
        window.connect('position-changed', place);
        window.connect('unmanaged', () => {
            renderer.destroy();
            this._windows.delete(window);
        });
        place();
    }

    // A renderer window: out of every list, on every workspace, never seen itself (its clones are).
    _adopt(window) {
        if (!this._owns(window) || this._windows.has(window))
            return;
        if (this._x11) {
            this._adoptX11(window);
            return;
        }
        this._client.hide_from_window_list(window);
        const renderer = new RendererWindow(window, -1);
        this._windows.set(window, renderer);
        const actor = window.get_compositor_private();
        if (actor)
            this._hideActor(actor);
        window.connect('shown', () => {
            const shown = window.get_compositor_private();
            if (shown)
                this._hideActor(shown);
            window.stick();
            this._place(renderer);
            this._refuseFocus();
        });
        window.connect('notify::title', () => this._place(renderer));
        // GNOME moves windows on its own now and then (a window placed anew, the work area
        // changing): a renderer window goes back to its monitor.
        for (const signal of ['position-changed', 'size-changed'])
            window.connect(signal, () => this._queueFit(renderer));
        window.connect('unmanaged', () => {
            renderer.destroy();
            this._windows.delete(window);
        });
        this._place(renderer);
    }

    _hideActor(actor) {
        if (actor._plindoHidden)
            return;
        actor._plindoHidden = true;
        Main.wm.skipNextEffect(actor);
        actor.remove_all_transitions();
        actor.opacity = 0;
        actor.reactive = false;
        // GNOME's map animation eases the opacity back up: it stays at 0.
        actor.connect('notify::opacity', () => {
            if (actor.opacity !== 0) {
                actor.remove_all_transitions();
                actor.opacity = 0;
            }
        });
    }

    // Focus never rests on a renderer window: it goes to the topmost other window of the
    // workspace, or to none.
    _refuseFocus() {
        const focused = global.display.focus_window;
        if (!focused || !this._windows.has(focused))
            return;
        const time = global.get_current_time();
        const workspace = global.workspace_manager.get_active_workspace();
        const others = global.display.get_tab_list(Meta.TabList.NORMAL, workspace)
            .filter(w => !this._windows.has(w));
        if (others.length > 0)
            others[0].activate(time);
        else
            global.display.unset_input_focus(time);
    }

    _monitorOf(window) {
        const match = RENDERER_TITLE.exec(window.get_title() ?? '');
        if (!match)
            return -1;
        const [x, y, width, height] = match.slice(1).map(Number);
        const monitors = Main.layoutManager.monitors;
        const index = monitors.findIndex(m => m.x === x && m.y === y &&
            m.width === width && m.height === height);
        if (index >= 0)
            return index;
        return monitors.findIndex(m => m.x === x && m.y === y);
    }

    _place(renderer) {
        const monitorIndex = this._monitorOf(renderer.window);
        const actor = renderer.window.get_compositor_private();
        renderer.destroyClones();
        renderer.monitorIndex = monitorIndex;
        if (monitorIndex < 0 || !actor)
            return;
        const monitor = Main.layoutManager.monitors[monitorIndex];
        this._fit(renderer.window, monitor);
        const clone = new Clutter.Clone({
            source: actor, reactive: false,
            x: monitor.x, y: monitor.y, width: monitor.width, height: monitor.height,
        });
        clone.name = 'PlindoDesktop';
        this._addClone(renderer, clone, Main.layoutManager._backgroundGroup);
        this._raiseBackgroundClones();
        this._fillOverview();
    }

    // The window at its monitor's full size, so the renderer draws as many pixels as the monitor
    // has. GNOME maximises a window as big as the work area when it maps; a move the Shell makes
    // for the user is not kept off the top bar.
    _fit(window, monitor) {
        if (window.get_maximized())
            window.unmaximize(Meta.MaximizeFlags.BOTH);
        const frame = window.get_frame_rect();
        if (frame.x !== monitor.x || frame.y !== monitor.y || frame.width !== monitor.width ||
            frame.height !== monitor.height)
            window.move_resize_frame(true, monitor.x, monitor.y, monitor.width, monitor.height);
        this._lowerRenderers();
    }

    _queueFit(renderer) {
        if (renderer.fitting)
            return;
        renderer.fitting = GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
            renderer.fitting = 0;
            const monitor = Main.layoutManager.monitors[renderer.monitorIndex];
            if (monitor && this._windows.get(renderer.window) === renderer)
                this._fit(renderer.window, monitor);
            return GLib.SOURCE_REMOVE;
        });
    }

    // The renderer windows stay below every other window: though never drawn themselves, an
    // opaque window hides what is below it from the Shell's painting.
    _lowerRenderers() {
        if (this._x11 || this._windows.size === 0)
            return;
        const stack = global.display.sort_windows_by_stacking(global.display.list_all_windows());
        const lowest = stack.findIndex(w => !this._windows.has(w));
        if (lowest >= 0 && stack.slice(lowest).some(w => this._windows.has(w))) {
            for (const window of this._windows.keys())
                window.lower();
        }
    }

    _placeAll() {
        for (const renderer of this._windows.values()) {
            if (this._x11) {
                renderer.destroyClones();
                renderer.monitorIndex = renderer.window.get_monitor();
            } else {
                this._place(renderer);
            }
        }
        if (this._x11)
            this._fillOverview();
        this._updateVisibility();
    }

    _addClone(renderer, clone, parent) {
        parent.add_child(clone);
        clone._plindoParent = parent;
        clone._plindoParentSignal = parent.connect('destroy', () => {
            clone._plindoParentSignal = 0;
            renderer.clones = renderer.clones.filter(c => c !== clone);
        });
        renderer.clones.push(clone);
    }

    // GNOME puts a new background actor in the group when the picture changes: ours stay on top.
    _raiseBackgroundClones() {
        const group = Main.layoutManager._backgroundGroup;
        for (const renderer of this._windows.values()) {
            for (const clone of renderer.clones) {
                if (clone.get_parent() === group)
                    group.set_child_above_sibling(clone, null);
            }
        }
    }

    // Each workspace preview of the overview draws its monitor's background in a group of its own:
    // a clone of that monitor's renderer window goes in each, once.
    _fillOverview() {
        const backgrounds = [];
        const walk = actor => {
            if (actor._bgManager !== undefined && actor._backgroundGroup !== undefined &&
                actor._monitorIndex !== undefined)
                backgrounds.push(actor);
            for (const child of actor.get_children())
                walk(child);
        };
        walk(Main.layoutManager.overviewGroup);
        for (const renderer of this._windows.values()) {
            const actor = renderer.window.get_compositor_private();
            if (renderer.monitorIndex < 0 || !actor)
                continue;
            for (const background of backgrounds) {
                const group = background._backgroundGroup;
                if (background._monitorIndex !== renderer.monitorIndex ||
                    renderer.clones.some(c => c.get_parent() === group))
                    continue;
                const clone = new Clutter.Clone({source: actor, reactive: false});
                clone.name = 'PlindoDesktop';
                clone.add_constraint(new Clutter.BindConstraint({
                    source: group, coordinate: Clutter.BindCoordinate.SIZE,
                }));
                this._addClone(renderer, clone, group);
                group.set_child_above_sibling(clone, null);
            }
        }
    }

    // Which monitors nobody can see now (a fullscreen or maximised window of another program on
    // the workspace shown), and whether nothing is seen at all (locked or blank).
    // The overview shows every monitor's desktop in its previews.
    _updateVisibility() {
        const covered = [];
        const monitors = Main.layoutManager.monitors;
        if (!Main.overview.visible) {
            const workspace = global.workspace_manager.get_active_workspace();
            const windows = global.get_window_actors().map(a => a.meta_window)
                .filter(w => w && !this._windows.has(w) && !w.minimized &&
                    w.located_on_workspace(workspace) && w.showing_on_its_workspace() &&
                    (w.is_fullscreen() || w.get_maximized() === Meta.MaximizeFlags.BOTH));
            for (const monitor of monitors) {
                if (windows.some(w => w.get_monitor() === monitor.index))
                    covered.push([monitor.x, monitor.y, monitor.width, monitor.height]);
            }
        }
        const hidden = Boolean(Main.sessionMode.isLocked || Main.screenShield?.active);
        if (hidden === this._hidden && JSON.stringify(covered) === JSON.stringify(this._covered))
            return;
        this._covered = covered;
        this._hidden = hidden;
        if (this._exported)
            this._exported.emit_signal('VisibilityChanged',
                new GLib.Variant('(a(iiii)b)', [covered, hidden]));
    }

    // The status item's menu, in the top bar: the running app gives the items each time it opens.
    _addMenu() {
        if (this._button)
            return;
        this._button = new PanelMenu.Button(0.0, 'Plindo', false);
        this._button.add_child(new St.Icon({
            icon_name: 'preferences-desktop-wallpaper-symbolic', style_class: 'system-status-icon',
        }));
        this._button.menu.connect('open-state-changed', (menu, open) => {
            if (open)
                this._refreshMenu();
        });
        Main.panel.addToStatusArea('plindo', this._button);
        this._refreshMenu();
    }

    _removeMenu() {
        if (this._button) {
            this._button.destroy();
            this._button = null;
        }
    }

    _refreshMenu() {
        if (!this._appOwner)
            return;
        busCall(this._appOwner, APP_PATH, APP_INTERFACE, 'MenuItems', null, '(a(ssbbbb))',
            (reply, error) => {
                if (error || !this._button) {
                    if (error)
                        log_(`no menu from Plindo: ${error.message}`);
                    return;
                }
                this._fillMenu(reply[0]);
            });
    }

    _fillMenu(items) {
        const menu = this._button.menu;
        menu.removeAll();
        for (const [action, title, separator, enabled, checkable, checked] of items) {
            if (separator) {
                menu.addMenuItem(new PopupMenu.PopupSeparatorMenuItem());
                continue;
            }
            const item = checkable
                ? new PopupMenu.PopupSwitchMenuItem(title, checked)
                : new PopupMenu.PopupMenuItem(title);
            item.setSensitive(enabled);
            item.connect('activate', () => this._activate(action));
            menu.addMenuItem(item);
        }
    }

    _activate(action) {
        if (!this._appOwner)
            return;
        busCall(this._appOwner, APP_PATH, APP_INTERFACE, 'Activate',
            new GLib.Variant('(s)', [action]), null, (reply, error) => {
                if (error)
                    log_(`Plindo did not take "${action}": ${error.message}`);
            });
    }
};
