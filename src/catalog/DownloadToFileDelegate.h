#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

namespace plindo {

// Ends a running transfer from any thread, promptly (the transfer is woken, not polled).
class DownloadCancellation {
public:
    void cancel();
    bool isCancelled() const;

    // Used by the transfer: registers the wake-up hook while it waits for the network; false when
    // cancellation came first.
    bool attach(std::function<void()> wake);
    void detach();

private:
    mutable QMutex mutex_;
    bool cancelled_ = false;
    std::function<void()> wake_; // guarded by mutex_
};

// How transfers connect. The defaults are the platform's: TLS verified against the system's
// certificate store, a transfer that receives nothing for a minute ends with `timedOut`.
struct DownloadSettings {
    // PEM certificate authorities trusted in addition to the system's store (a host's own
    // authority); empty: the system's store alone. Verification is never turned off.
    QByteArray extraCertificateAuthorities;
    // A transfer (or connection attempt) that moves no byte for this long fails with `timedOut`.
    std::chrono::seconds stallTimeout{60};
    // A small file (a catalog's manifest or list) that has not arrived whole in this long fails
    // with `timedOut`, however steadily its bytes trickle in.
    std::chrono::seconds smallFileDeadline{30};
    // Connections to an address ("host:port") listed here go to that port on 127.0.0.1 instead: a
    // host's loopback server answering for the address its catalog names, on whatever port it
    // could take. The URL, the Host header and the certificate check stay those of the address.
    QHash<QString, quint16> loopbackRoutes;

    // The defaults plus the authorities in `pemFile` when that file exists (a host's own
    // authority, e.g. the one its loopback download server uses).
    static DownloadSettings trusting(const QString& pemFile);
    // What a host's state folder announces: the authority in "ca.pem" and the loopback server of
    // "demo-server.json" ({"address": "HOST:PORT", "port": N}), each only when present and valid.
    static DownloadSettings forHostState(const QString& stateDirectory);
};

struct DownloadResponse {
    int statusCode = 0; // the HTTP status code
};

// Drives one HTTPS transfer into a file and turns it into one blocking result. The body streams to
// a temporary file beside `destination` that replaces `destination` only once the whole body has
// arrived, so a failed transfer leaves nothing there. Progress goes to `onProgress` as the fraction
// done, only when the size is known, only after bytes were written and only in steps of at least
// 0.01. Only https is fetched, redirects included.
//
// `run` blocks; call it on a worker thread. `onProgress` is called on that thread.
class DownloadToFileDelegate {
public:
    DownloadToFileDelegate(QString destination, std::function<void(double)> onProgress);

    // The response once the body is in `destination` (whatever the status code), or the transport
    // failure as an `UrlLoadingError` (`cancelled` after `cancellation->cancel()`), or the failure
    // of writing the file.
    Result<DownloadResponse> run(const QUrl& url, const DownloadSettings& settings,
                                 DownloadCancellation* cancellation = nullptr);

    // Looks at a finished body (in its temporary file, with the response's status code) before it
    // takes the destination's name; a failure is the transfer's result and nothing is kept.
    using Check = std::function<Result<void>(const QString& file, int statusCode)>;
    void setCheck(Check check) { check_ = std::move(check); }

    // A body longer than `bytes` ends the transfer as soon as that is known (from its announced
    // length, or from the bytes received when none is announced) with `dataLengthExceedsMaximum`,
    // and nothing is kept. Without a limit (the default) any length is taken.
    void setSizeLimit(qint64 bytes) { sizeLimit_ = bytes; }
    // The whole transfer, connection included, ends with `timedOut` after `limit` (none: only
    // the stall time-out ends it).
    void setDeadline(std::chrono::seconds limit) { deadline_ = limit; }

    // Progress steps taken by the rules above; used by the transfer's callbacks.
    void bytesWritten(qint64 written, qint64 expected);

private:
    QString destination_;
    std::function<void(double)> onProgress_;
    Check check_;
    std::optional<qint64> sizeLimit_;
    std::optional<std::chrono::seconds> deadline_;
    double lastReported_ = -1.0; // touched only on the transfer's thread
    qint64 lastWritten_ = 0;
};

} // namespace plindo
