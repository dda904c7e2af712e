#pragma once

// A fresh host root for a test, initialised by the built plindo-host tool (so it has the state and
// the usr/bin links), and helpers to run the tool and its stand-ins.

#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace plindo::test {

struct ProcessResult {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

class HostRootFixture {
public:
    // Creates and initialises the root (`plindo-host init` with `initArguments`).
    explicit HostRootFixture(const QStringList& initArguments = {});

    // The built tool: $PLINDO_BINARY_DIR/tools/plindo-host/plindo-host.
    static QString toolPath();

    const QString& root() const { return root_; }
    QString path(const QString& relative) const { return root_ + QLatin1Char('/') + relative; }

    // `plindo-host --root ROOT ARGS...`
    ProcessResult control(const QStringList& arguments) const;
    // A stand-in tool through its link, e.g. tool("osascript", {"-e", ...}).
    ProcessResult tool(const QString& name, const QStringList& arguments) const;
    // The parsed `status` output.
    QJsonObject status() const;

    static ProcessResult
    run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

private:
    QTemporaryDir dir_;
    QString root_;
};

} // namespace plindo::test
