
function init() {
    return new PlindoShell();
}
