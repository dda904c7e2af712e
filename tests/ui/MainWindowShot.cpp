// ui_main_window_shot OUTPUT_DIR [SCENE...]
// Shows the main window over fakes in each scene (empty, two-images, video-lock-screen, applying,
// paused, settings, dark, alert; all when none is named) and saves what it draws, for the design
// check under a real display (not a test). Pictures: main-empty, main-two-images,
// main-video-lock-screen, main-toast, main-applying, main-paused, main-settings, main-dark,
// main-alert.
#include "design/Design.h"
#include "support/Await.h"
#include "support/MainWindowScene.h"
#include "ui/ContentViewModel.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <cstdio>
#include <functional>

using namespace plindo;
using namespace plindo::test;

namespace {

// One scene's window over fresh fakes.
class Scene : public MainWindowScene {
public:
    // Builds the window through makeWindow and keeps it in `window`, where shoot finds it, so
    // every scene must call open before its first shot; it returns the window so the scene can
    // reach its model and design.
    MainWindow& open() {
        window = makeWindow();
        // The first appearance shows the saved pair; the scenes choose files after it.
        window->window()->show();
        return *window;
    }

    // Lets the window settle and saves what it draws.
    bool shoot(const QString& file) {
        QQuickWindow* quick = window->quickWindow();
        // Without a quick window there is nothing to grab, and the false result makes main count
        // the scene as a failure.
        if (!quick)
            return false;
        // Shows the window again if it is hidden, since a hidden window has nothing to grab.
        if (!quick->isVisible())
            quick->show();
        // The condition never holds, so the call waits out its whole limit of 900, which gives the
        // scene's changes time to be drawn before the grab.
        waitUntil([] { return false; }, 900);
        const QImage image = quick->grabWindow();
        // A null grab and a failed save both return false; the image format follows the .png
        // suffix that main adds.
        return !image.isNull() && image.save(file);
    }

    // Empty until open; it owns the window for as long as the Scene lives, which main limits to
    // one pass of its loop.
    std::unique_ptr<MainWindow> window;
};

// Each scene sets up its window and saves one or more pictures through `shot(name)`.
using Shot = std::function<bool(const char*)>;
// The name is matched against the command-line scene names; play returns false as soon as one of
// its shots fails.
struct SceneSpec {
    const char* name;
    std::function<bool(Scene&, const Shot&)> play;
};

// Built once, on the first call; the order here is the order in which scenes run and pictures are
// saved.
const QList<SceneSpec>& scenes() {
    static const QList<SceneSpec> all{
        {"empty",
         [](Scene& s, const Shot& shot) {
             s.open();
             return shot("main-empty");
         }},
        {"two-images",
         [](Scene& s, const Shot& shot) {
             MainWindow& w = s.open();
             w.model()->setImage(ImportTarget::Desktop, s.desert);
             w.model()->setImage(ImportTarget::Login, s.lake);
             return shot("main-two-images");
         }},
        {"video-lock-screen",
         [](Scene& s, const Shot& shot) {
             // Set before open, so the fake pair already answers with its applied text when
             // applyWallpapers runs, and the second shot saves as main-toast.
             s.pair.autoResult = s.pair.appliedText;
             MainWindow& w = s.open();
             w.model()->setImage(ImportTarget::Desktop, s.desert);
             w.model()->setImage(ImportTarget::Login, s.video);
             // Stops before applying if the first picture fails, so the second picture is never
             // attempted.
             if (!shot("main-video-lock-screen"))
                 return false;
             w.model()->applyWallpapers();
             return shot("main-toast");
         }},
        {"applying",
         [](Scene& s, const Shot& shot) {
             MainWindow& w = s.open();
             w.model()->setImage(ImportTarget::Desktop, s.desert);
             w.model()->setImage(ImportTarget::Login, s.lake);
             w.model()->applyWallpapers();
             return shot("main-applying");
         }},
        {"paused",
         [](Scene& s, const Shot& shot) {
             // The pair is saved before open, so the first appearance has a saved pair to show
             // behind the paused state.
             s.savePair();
             MainWindow& w = s.open();
             w.model()->setPaused(true);
             return shot("main-paused");
         }},
        {"settings",
         [](Scene& s, const Shot& shot) {
             s.savePair();
             // Set on the shell fake before open, so the settings sheet is drawn with the login
             // item already on.
             s.shell.loginItemEnabled = true;
             MainWindow& w = s.open();
             w.model()->setSettingsVisible(true);
             return shot("main-settings");
         }},
        {"dark",
         [](Scene& s, const Shot& shot) {
             MainWindow& w = s.open();
             // Turns on the design's dark override, so this picture is drawn dark whatever the
             // display's own setting is.
             w.design()->setDarkOverride(true);
             w.model()->setImage(ImportTarget::Desktop, s.desert);
             w.model()->setImage(ImportTarget::Login, s.video);
             return shot("main-dark");
         }},
        {"alert",
         [](Scene& s, const Shot& shot) {
             // The fake pair answers apply with this error, code 2, so applyWallpapers ends in the
             // alert this scene saves.
             s.pair.autoResult = Result<QString>(
                 Error("WallpaperSwitcherError", 2, "The lock screen file could not be read."));
             MainWindow& w = s.open();
             w.model()->setImage(ImportTarget::Desktop, s.desert);
             w.model()->setImage(ImportTarget::Login, s.lake);
             w.model()->applyWallpapers();
             return shot("main-alert");
         }},
    };
    return all;
}

} // namespace

int main(int argc, char** argv) {
    // The application must exist before any window or QDir work, and it takes Qt's own options out
    // of argc and argv before the arguments are read below.
    QGuiApplication app(argc, argv);
    // Bad usage exits with 2, which keeps it apart from 1, the code for a scene whose picture
    // could not be saved.
    if (argc < 2) {
        std::fputs("usage: ui_main_window_shot OUTPUT_DIR [SCENE...]\n", stderr);
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    // mkpath makes any missing parents and succeeds when the folder already exists; its result is
    // not checked, so a folder that can't be made shows up later as failed saves.
    QDir().mkpath(output.path());
    QStringList wanted;
    for (int i = 2; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    int failures = 0;
    for (const SceneSpec& spec : scenes()) {
        // With no scene names, every scene runs; otherwise only exact matches run, and a name that
        // matches no scene is skipped without a message.
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(spec.name)))
            continue;
        // A fresh Scene for each pass gives every scene its own fakes and window, which are
        // destroyed at the end of the pass.
        Scene scene;
        // Captures scene and output by reference, so it is only valid during this pass's play
        // call; each picture name becomes NAME.png in the output folder, with success reported on
        // stdout and failure on stderr.
        const Shot shot = [&](const char* picture) {
            const QString file = output.filePath(QString::fromLatin1(picture) + ".png");
            const bool saved = scene.shoot(file);
            std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "saved" : "could not save",
                         qPrintable(file));
            return saved;
        };
        // A scene adds at most one failure, because each play returns at its first failed shot.
        if (!spec.play(scene, shot))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
