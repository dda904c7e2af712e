#pragma once

#include "catalog/DownloadToFileDelegate.h"
#include "platform/Result.h"

#include <QFutureWatcher>
#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

namespace plindo {

// One running download of the download center, shared by every caller waiting for the same entry.
// Main thread, apart from `cancellation`, which the worker reads.
class DownloadTransfer : public QObject {
    Q_OBJECT

public:
    DownloadTransfer() = default;

    // Set once, just before `finished`.
    std::optional<Result<QUrl>> result;
    std::shared_ptr<DownloadCancellation> cancellation = std::make_shared<DownloadCancellation>();
    QFutureWatcher<Result<QUrl>> watcher;

signals:
    void finished();
};

} // namespace plindo
