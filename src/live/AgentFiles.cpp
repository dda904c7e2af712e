/*
 * Saves agent files through `AtomicFile`, turning a failed write into a logged warning with the
 * path and error, and into nothing more.
 */
#include "live/AgentFiles.h"

#include "platform/AtomicFile.h"

#include <QDebug>

namespace plindo {

void AgentFiles::writeAtomically(const QByteArray& data, const QString& path) {
    const Result<void> written = AtomicFile::write(path, data);
    if (!written)
        qWarning().noquote() << QStringLiteral("Plindo: failed to write ") + path +
                                    QStringLiteral(": ") + written.error().localizedDescription();
}

} // namespace plindo
