#pragma once

#include "platform/Result.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace plindo::test {

// Plasma's desktop containments as its desktop scripts see them, in a real script engine: each has
// a wallpaper plugin and config entries stored under "Wallpaper/<plugin>/General:<key>". `run`
// evaluates a script as plasmashell does and keeps what it changed, also when it failed part way.
struct StandInDesktops {
    // [{"plugin": ..., "stored": {"Wallpaper/<plugin>/General:<key>": value}, "refusesWrites":
    // true}]; a containment that refuses writes throws from writeConfig, as a locked one may.
    QJsonArray desktops;

    // What the script printed, or its error.
    Result<QString> run(const QString& script) {
        QJSEngine engine;
        const QJSValue loaded = engine.evaluate(
            QStringLiteral(R"(
            var state = %1;
            var made = [];
            var printed = [];
            function print(text) { printed.push(String(text)); }
            function desktops() {
                made = state.map(function (s, i) {
                    return {screen: i, wallpaperPlugin: s.plugin || "org.kde.image",
                            currentConfigGroup: [], stored: s.stored || {},
                            refusesWrites: !!s.refusesWrites,
                            writeConfig: function (k, v) {
                                if (this.refusesWrites)
                                    throw new Error("Widgets are locked");
                                this.stored[this.currentConfigGroup.join("/") + ":" + k] = v;
                            },
                            readConfig: function (k, fallback) {
                                var key = this.currentConfigGroup.join("/") + ":" + k;
                                return key in this.stored ? this.stored[key] : fallback;
                            }};
                });
                return made;
            }
        )")
                .arg(QString::fromUtf8(QJsonDocument(desktops).toJson(QJsonDocument::Compact))));
        if (loaded.isError())
            return Error::platform(loaded.toString());
        const QJSValue result = engine.evaluate(script);
        const QJSValue out = engine.evaluate(QStringLiteral(
            "JSON.stringify({desktops: made.length ? made.map(function (d) { return {plugin: "
            "d.wallpaperPlugin, stored: d.stored, refusesWrites: d.refusesWrites}; }) : state, "
            "printed: printed.join('\\n')})"));
        const QJsonObject all = QJsonDocument::fromJson(out.toString().toUtf8()).object();
        desktops = all.value(QStringLiteral("desktops")).toArray();
        if (result.isError())
            return Error::platform(result.toString());
        return all.value(QStringLiteral("printed")).toString();
    }

    QString plugin(int desktop) const {
        return desktops[desktop].toObject().value(QStringLiteral("plugin")).toString();
    }
    QString entry(int desktop, const QString& key) const {
        return desktops[desktop]
            .toObject()
            .value(QStringLiteral("stored"))
            .toObject()
            .value(QStringLiteral("Wallpaper/") + plugin(desktop) + QStringLiteral("/General:") +
                   key)
            .toString();
    }
};

} // namespace plindo::test
