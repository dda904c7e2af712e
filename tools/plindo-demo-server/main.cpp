// plindo-demo-server [--root DIR] [--port N] [--throttle BYTES]
//
// Serves the downloads the demo catalog names (<root>/.plindo-host/demo-downloads.json) over HTTPS
// on 127.0.0.1 (a free port unless told), with a certificate authority of its own whose
// certificate it writes to <root>/.plindo-host/ca.pem, the one extra authority the host lets
// Plindo trust. Once it listens it writes <root>/.plindo-host/demo-server.json,
// {"address": "127.0.0.1:8443", "port": N}: the host then sends connections for the address the
// demo catalog names to the port the server took, so the demo works whatever else runs. Media are
// generated on first start and kept in <root>/.plindo-host/demo-media. Paths whose media are still
// being made answer 503; unknown paths 404. `--throttle` sends at most that many bytes a second per
// download, so that progress can be watched. Prints "demo-server: listening on
// https://127.0.0.1:PORT" once it listens and "demo-server: serving N of M downloads" once the
// media are ready. Runs until it is terminated.

#include "DemoMedia.h"
#include "support/LoopbackCertificates.h"
#include "support/LoopbackHttpsServer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>

using plindo::test::LoopbackCertificates;
using plindo::test::LoopbackHttpsServer;

namespace {

// The address the demo catalog's download links name.
const QString kCatalogAddress = QStringLiteral("127.0.0.1:8443");

QJsonArray readDownloads(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(f.read(16 << 20));
    if (document.isArray())
        return document.array();
    return document.object().value(QStringLiteral("downloads")).toArray();
}

} // namespace

int main(int argc, char** argv) {
    // Pictures are painted off-screen; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the demo catalog's downloads over HTTPS."));
    parser.addHelpOption();
    const QCommandLineOption rootOption(QStringLiteral("root"), QStringLiteral("The host root."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("The port (0, the default: a free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption throttleOption(
        QStringLiteral("throttle"),
        QStringLiteral("At most BYTES a second per download (0, the default: no limit)."),
        QStringLiteral("BYTES"), QStringLiteral("0"));
    parser.addOption(rootOption);
    parser.addOption(portOption);
    parser.addOption(throttleOption);
    parser.process(app);

    QString root = parser.value(rootOption);
    if (root.isEmpty())
        root = qEnvironmentVariable("PLINDO_HOST_ROOT");
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    bool throttleOk = false;
    const qint64 throttle = parser.value(throttleOption).toLongLong(&throttleOk);
    if (root.isEmpty() || !portOk || port > 65535 || !throttleOk || throttle < 0) {
        std::fputs("usage: plindo-demo-server [--root DIR] [--port N] [--throttle BYTES]\n",
                   stderr);
        return 2;
    }
    const QString state = QDir(root).absoluteFilePath(QStringLiteral(".plindo-host"));

    const auto certificates = LoopbackCertificates::generate(state + QStringLiteral("/demo-tls"));
    if (!certificates) {
        std::fputs("demo-server: could not make the certificates (is openssl installed?)\n",
                   stderr);
        return 1;
    }
    const QString trusted = state + QStringLiteral("/ca.pem");
    const QString announcement = state + QStringLiteral("/demo-server.json");
    QFile::remove(announcement);
    QFile::remove(trusted);
    if (!QFile::copy(certificates->caFile, trusted)) {
        std::fprintf(stderr, "demo-server: could not write %s\n", qPrintable(trusted));
        return 1;
    }

    LoopbackHttpsServer server(*certificates, quint16(port));
    if (!server.isListening()) {
        std::fprintf(stderr, "demo-server: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }

    const QJsonArray downloads = readDownloads(state + QStringLiteral("/demo-downloads.json"));
    if (downloads.isEmpty())
        std::fprintf(stderr, "demo-server: %s names no downloads\n",
                     qPrintable(state + QStringLiteral("/demo-downloads.json")));
    QList<QJsonObject> servable;
    for (const QJsonValue& value : downloads) {
        const QJsonObject download = value.toObject();
        const QString path = download.value(QStringLiteral("path")).toString();
        if (!DemoMedia::isServablePath(path)) {
            std::fprintf(stderr, "demo-server: skipping the path \"%s\"\n", qPrintable(path));
            continue;
        }
        server.serveStatus(path, 503, "being prepared, try again in a moment\n");
        servable.append(download);
    }
    QSaveFile announced(announcement);
    if (!announced.open(QIODevice::WriteOnly) ||
        announced.write(QJsonDocument(QJsonObject{{QStringLiteral("address"), kCatalogAddress},
                                                  {QStringLiteral("port"), int(server.port())}})
                            .toJson()) < 0 ||
        !announced.commit()) {
        std::fprintf(stderr, "demo-server: could not write %s\n", qPrintable(announcement));
        return 1;
    }
    std::fprintf(stderr, "demo-server: listening on https://127.0.0.1:%u (trust %s)\n",
                 unsigned(server.port()), qPrintable(trusted));
    int ready = 0;
    for (qsizetype i = 0; i < servable.size(); ++i) {
        const QString path = servable[i].value(QStringLiteral("path")).toString();
        const QString file =
            DemoMedia::prepare(servable[i], state + QStringLiteral("/demo-media"), int(i));
        if (file.isEmpty()) {
            server.serveStatus(path, 500, "the demo media could not be made\n");
            continue;
        }
        LoopbackHttpsServer::Response response;
        response.file = file;
        response.bytesPerSecond = throttle;
        server.setResponse(path, std::move(response));
        ++ready;
    }
    std::fprintf(stderr, "demo-server: serving %d of %lld downloads\n", ready,
                 static_cast<long long>(servable.size()));
    return app.exec();
}
