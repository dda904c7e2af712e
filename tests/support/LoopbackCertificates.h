#pragma once

#include <QString>
#include <optional>

namespace plindo::test {

// A certificate authority of its own and a server certificate it signed for 127.0.0.1 and
// localhost, generated with the `openssl` command-line tool into a folder, so that clients can
// verify a loopback HTTPS server exactly as they verify a real one (by trusting `caFile`).
struct LoopbackCertificates {
    QString caFile;          // PEM: the authority's certificate, what a client trusts
    QString certificateFile; // PEM: the server's certificate
    QString keyFile;         // PEM: the server's private key

    // Writes "ca.pem", "ca.key", "server.pem" and "server.key" into `folder` (created if missing),
    // reusing the files when all four are there already. None when `openssl` fails.
    static std::optional<LoopbackCertificates> generate(const QString& folder);
};

} // namespace plindo::test
