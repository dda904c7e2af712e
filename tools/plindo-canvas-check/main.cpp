// Shows the host's canvas windows on every screen, for screenshots and for measuring the video
// desktop's cost as a process of its own:
//   plindo-canvas-check (--image FILE | --video FILE) [--seconds N] [--cover-after S]
// It quits after N seconds (runs until killed without --seconds). With --cover-after, every window
// stops receiving frames and the player pauses after S seconds, as when every display is covered.
#include "platform/qt/QtCanvasWindowFactory.h"
#include "platform/qt/QtScreens.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImageReader>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

using namespace plindo;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"image", "Shows this image on every screen.", "file"});
    parser.addOption({"video", "Loops this video on every screen from one decoder.", "file"});
    parser.addOption({"seconds", "Quits after this many seconds.", "n"});
    parser.addOption(
        {"cover-after", "Pauses as if every display were covered after S seconds.", "s"});
    parser.addHelpOption();
    parser.process(app);
    if (parser.isSet("image") == parser.isSet("video")) {
        std::fprintf(stderr, "plindo-canvas-check: give --image or --video\n");
        return 2;
    }

    qt::QtScreens screens;
    qt::QtCanvasWindowFactory factory(&screens);
    std::unique_ptr<CanvasVideoPlayer> player;
    std::vector<std::unique_ptr<CanvasWindow>> windows;
    if (parser.isSet("video")) {
        player = factory.createVideoPlayer(QUrl::fromLocalFile(parser.value("video")));
        for (const plindo::Display& display : screens.screens())
            windows.push_back(factory.createVideoWindow(display, *player));
        player->play();
    } else {
        QImageReader reader(parser.value("image"));
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        for (const plindo::Display& display : screens.screens())
            windows.push_back(factory.createImageWindow(display, image));
    }
    for (auto& window : windows)
        window->orderFront();
    if (player && parser.isSet("cover-after")) {
        QTimer::singleShot(int(parser.value("cover-after").toDouble() * 1000), &app, [&] {
            for (auto& window : windows)
                window->setReceivesFrames(false);
            player->pause();
        });
    }
    if (parser.isSet("seconds"))
        QTimer::singleShot(int(parser.value("seconds").toDouble() * 1000), &app,
                           &QCoreApplication::quit);
    const int status = app.exec();
    if (player)
        player->stop();
    return status;
}
