#pragma once

// A catalog fixture with an HTTPS server on loopback whose authority the transfers trust, made
// once per suite (openssl is slow) and a fresh server per test.

#include "CatalogFixture.h"
#include "catalog/DownloadToFileDelegate.h"
#include "support/LoopbackHttpsServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>

namespace plindo::test {

class LoopbackServerFixture : public CatalogFixture {
protected:
    static void SetUpTestSuite() {
        certificatesDir_ = new QTemporaryDir;
        certificates_ = new std::optional<LoopbackCertificates>(
            LoopbackCertificates::generate(certificatesDir_->path()));
    }
    static void TearDownTestSuite() {
        delete certificates_;
        delete certificatesDir_;
    }

    void SetUp() override {
        ASSERT_TRUE(certificates_->has_value()) << "openssl could not make the test certificates";
        server_.emplace(**certificates_);
        ASSERT_TRUE(server_->isListening());
    }

    // Transfers that trust the server; a generous stall time-out unless a test sets a short one,
    // so a slow or busy machine cannot turn a healthy transfer into a time-out.
    DownloadSettings settings(std::chrono::seconds stall = std::chrono::seconds(120)) const {
        DownloadSettings s;
        QFile authority((*certificates_)->caFile);
        if (authority.open(QIODevice::ReadOnly))
            s.extraCertificateAuthorities = authority.readAll();
        s.stallTimeout = stall;
        return s;
    }

    static inline QTemporaryDir* certificatesDir_ = nullptr;
    static inline std::optional<LoopbackCertificates>* certificates_ = nullptr;
    std::optional<LoopbackHttpsServer> server_;
};

} // namespace plindo::test
