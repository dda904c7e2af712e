#pragma once

#include <QByteArray>
#include <QString>

namespace plindo {

// How the wallpaper agent's own files (its store, its aerial manifest) are saved: whole and
// atomically, with a failure logged ("Plindo: failed to write <path>: <error>") and never reported,
// since the agent then simply keeps what it had. Threads: stateless; any thread.
class AgentFiles {
public:
    // Writes through a temporary sibling that then replaces the destination, creating the folder.
    static void writeAtomically(const QByteArray& data, const QString& path);
};

} // namespace plindo
