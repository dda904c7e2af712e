
export default class PlindoExtension extends Extension {
    enable() {
        this._shell = new PlindoShell();
        this._shell.enable();
    }

    disable() {
        this._shell.disable();
        this._shell = null;
    }
}
