// plindo-catalog --root DIR              prints the catalog listing of a host root as JSON
// plindo-catalog --root DIR --download ID downloads one entry and prints its local file

#include "CatalogJson.h"
#include "DownloadCommand.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "platform/standin/HostPaths.h"
#include "platform/standin/HostRoot.h"
#include "platform/standin/HostState.h"
#include "platform/standin/HostSystemInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("plindo-catalog"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists the system wallpaper catalog of a host root."));
    parser.addHelpOption();
    QCommandLineOption rootOption(QStringLiteral("root"), QStringLiteral("The host root."),
                                  QStringLiteral("DIR"));
    QCommandLineOption downloadOption(QStringLiteral("download"),
                                      QStringLiteral("Download the entry with this id."),
                                      QStringLiteral("ID"));
    parser.addOption(rootOption);
    parser.addOption(downloadOption);
    parser.process(app);

    // An explicit --root wins; the environment is consulted only when it is absent.
    QString rootPath = parser.value(rootOption);
    if (rootPath.isEmpty())
        rootPath = plindo::host::HostRoot::fromEnvironment().path();
    if (rootPath.isEmpty()) {
        std::fputs("plindo-catalog: give --root DIR (or set PLINDO_HOST_ROOT)\n", stderr);
        return 2;
    }
    // Made absolute before either command, so both see the same path.
    rootPath = QDir(rootPath).absolutePath();
    // The download command builds its own platform and returns its status directly, skipping the
    // listing.
    if (parser.isSet(downloadOption))
        return runDownloadCommand(rootPath, parser.value(downloadOption));

    const plindo::host::HostRoot root(rootPath);
    const plindo::host::HostState state(root);
    plindo::host::HostSystemInfo systemInfo(state);
    plindo::host::HostPaths paths(root, systemInfo.userName());
    // The listing needs only paths and system info; unlike the download command, no tool runner is
    // set.
    plindo::Platform platform;
    platform.paths = &paths;
    platform.systemInfo = &systemInfo;
    plindo::SystemWallpaperCatalog catalog(platform);

    const QByteArray json =
        QJsonDocument(catalogListingJson(catalog.items(true))).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    return 0;
}
