#pragma once

// The pieces of the plindo-host multi-call binary. Each stand-in tool takes the arguments after its
// name and the host root it was called in (the root is found from the link it was called through:
// <root>/usr/bin/<tool>, else PLINDO_HOST_ROOT) and returns the exit status.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace plindo::host {

int dittoMain(const QString& root, const QStringList& arguments);
int osascriptMain(const QString& root, const QStringList& arguments);
int dsclMain(const QString& root, const QStringList& arguments);
int killallMain(const QString& root, const QStringList& arguments);

// The stand-in wallpaper agent: re-reads what the real agent reads (its store and aerial manifest)
// and records what the lock screen now plays. Called when killall names the agent's processes.
void restartWallpaperAgent(const QString& root);
// What the stand-in agent plays now, for `plindo-host status` ("agent" member).
QJsonObject wallpaperAgentStatus(const QString& root);

// Writes a realistic generated system tree (desktop pictures, dynamic pictures, aerial manifest,
// name tables, thumbnails) under the root, for `init --demo`.
void generateDemoSystem(const QString& root);

} // namespace plindo::host
