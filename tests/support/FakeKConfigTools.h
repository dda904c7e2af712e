/*
 * Stands in for kreadconfig5 and kwriteconfig5 by registering handlers on a FakeToolRunner. Both
 * handlers turn their argument lists into a "group/group:key" entry of `store`. Reads answer with
 * the stored value, or the `--default` value, plus a newline. Writes store the value and append
 * the key to `writes`. Each tool answers a `--help` probe with the options it supports. Tests
 * steer failures through `failKey` and `missing`.
 */
#pragma once

#include "platform/plasma/KScreenLockerConfig.h"
#include "support/Fakes.h"

#include <QMap>
#include <gtest/gtest.h>

namespace plindo::test {

// kreadconfig5 and kwriteconfig5 over an in-memory store keyed "group/group:key", answering as the
// real tools do; a write of `failKey` fails, and a tool in `missing` does not start.
class FakeKConfigTools {
public:
    // The handlers capture `this`, so this object must outlive every tool call made through
    // `runner`.
    explicit FakeKConfigTools(FakeToolRunner& runner, bool notifies = false) {
        runner.on(desktop::KScreenLockerConfig::readTool, [this](const QStringList& arguments) {
            // A tool named in `missing` answers with a platform error, as one that cannot be
            // started does.
            if (missing.contains(desktop::KScreenLockerConfig::readTool))
                return Result<ToolOutput>(Error::platform(QStringLiteral("No such file")));
            ToolOutput output;
            // A bare `--help` probe lists `--default`, telling the caller that reads may pass a
            // fallback.
            if (arguments == QStringList{QStringLiteral("--help")}) {
                output.standardOutput = "  --default  Default";
                return Result<ToolOutput>(output);
            }
            const Parsed p = parse(arguments);
            // A key that is not stored reads as the fallback, which is empty when no `--default`
            // was given.
            output.standardOutput = store.value(p.key, p.fallback).toUtf8() + '\n';
            return Result<ToolOutput>(output);
        });
        runner.on(desktop::KScreenLockerConfig::writeTool, [this, notifies](
                                                               const QStringList& arguments) {
            if (missing.contains(desktop::KScreenLockerConfig::writeTool))
                return Result<ToolOutput>(Error::platform(QStringLiteral("No such file")));
            ToolOutput output;
            if (arguments == QStringList{QStringLiteral("--help")}) {
                // Whether the write tool offers `--notify` or only `--delete` depends on
                // `notifies`, so callers can be tested against both tool versions.
                output.standardOutput = notifies ? "  --notify  Notify" : "  --delete  Delete";
                return Result<ToolOutput>(output);
            }
            const Parsed p = parse(arguments);
            // A write whose key name equals `failKey`, in any group, exits with status 1 and
            // leaves `store` and `writes` unchanged.
            if (p.key.endsWith(QLatin1Char(':') + failKey)) {
                output.status = 1;
                output.standardError = "disk full";
                return Result<ToolOutput>(output);
            }
            store.insert(p.key, p.value);
            writes.append(p.key);
            return Result<ToolOutput>(output);
        });
    }

    QMap<QString, QString> store;
    QStringList writes;
    QString failKey;
    QStringList missing;

private:
    struct Parsed {
        QString key;
        QString fallback;
        QString value;
    };
    // Walks the flags, each taking the next argument as its value. `--file` must name
    // kscreenlockerrc, and repeated groups nest. For example, "--group A --group B --key k -- v"
    // gives key "A/B:k" and value "v". Any unknown flag fails the test.
    static Parsed parse(const QStringList& arguments) {
        Parsed p;
        QStringList groups;
        QString key;
        for (int i = 0; i < arguments.size(); ++i) {
            const QString& a = arguments[i];
            if (a == "--file")
                EXPECT_EQ(arguments[++i], "kscreenlockerrc");
            else if (a == "--group")
                groups << arguments[++i];
            else if (a == "--key")
                key = arguments[++i];
            else if (a == "--default")
                p.fallback = arguments[++i];
            else if (a == "--")
                p.value = arguments[++i];
            else if (a != "--notify")
                ADD_FAILURE() << "unexpected argument " << a.toStdString();
        }
        p.key = groups.join('/') + ':' + key;
        return p;
    }
};

} // namespace plindo::test
