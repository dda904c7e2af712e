/*
 * Creates a certificate authority and a server certificate signed by it by running the openssl
 * command three times in the target folder, and reuses an earlier result when all four files
 * exist. Each step needs the files the previous step wrote, so the chain stops at the first
 * failure and returns nothing.
 */
#include "support/LoopbackCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace plindo::test {

namespace {

// The folder is the working directory, so the relative file names in the arguments land there; the
// channels are merged so a failure logs all output, headed by the subcommand name.
bool openssl(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // Waits at most 60 seconds; a timeout counts as a failure, just like a non-zero exit.
    const bool ok = process.waitForFinished(60000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        qWarning("openssl %s failed: %s", qPrintable(arguments.value(0)),
                 process.readAll().constData());
    return ok;
}

} // namespace

std::optional<LoopbackCertificates> LoopbackCertificates::generate(const QString& folder) {
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return std::nullopt;
    LoopbackCertificates files{dir.filePath(QStringLiteral("ca.pem")),
                               dir.filePath(QStringLiteral("server.pem")),
                               dir.filePath(QStringLiteral("server.key"))};
    // All four files must exist, ca.key included even though it is not returned; otherwise
    // everything is generated again.
    if (QFile::exists(files.caFile) && QFile::exists(files.certificateFile) &&
        QFile::exists(files.keyFile) && QFile::exists(dir.filePath(QStringLiteral("ca.key"))))
        return files;

    const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
    QFile extensions(dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::nullopt;
    extensions.write("basicConstraints=critical,CA:FALSE\n"
                     "keyUsage=critical,digitalSignature,keyEncipherment\n"
                     "extendedKeyUsage=serverAuth\n"
                     "subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\n");
    extensions.close();

    // The order is required: first the CA key and self-signed certificate, then the server key and
    // signing request, then the CA signs that request; && stops at the first step that fails.
    const bool made =
        openssl(folder,
                {"req", "-x509", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-keyout", "ca.key",
                 "-out", "ca.pem", "-days", "3650", "-subj", "/CN=Plindo Loopback Authority",
                 "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                 "keyUsage=critical,keyCertSign,cRLSign"}) &&
        openssl(folder, {"req", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-keyout",
                         "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}) &&
        openssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                         "-CAcreateserial", "-out", "server.pem", "-days", "825", "-extfile",
                         "server.ext"});
    if (!made)
        return std::nullopt;
    return files;
}

} // namespace plindo::test
