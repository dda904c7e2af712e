/*
 * Downloads one HTTPS URL into a file with libcurl, driving a single easy handle through a multi
 * handle so the wait can be woken to cancel. run() streams the body through writeBody into an
 * AtomicFile temporary beside the destination and reports progress through transferInfo and
 * bytesWritten. It commits the file only after the transfer, the status and the optional check all
 * succeed. DownloadSettings adds extra certificate authorities and loopback routes read from a
 * state folder. DownloadCancellation is the mutex-guarded flag and wake hook shared between the
 * downloading thread and whoever cancels.
 */
#include "catalog/DownloadToFileDelegate.h"

#include "catalog/UrlLoadingError.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace plindo {

namespace {

constexpr long kBufferSize = 256 * 1024;
constexpr long kMaxRedirects = 16;
constexpr const char* kSystemBundleFallback = "/etc/ssl/certs/ca-certificates.crt";

// curl_global_init is not thread-safe, so call_once runs it exactly once however many threads
// start downloads.
void initializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Maps libcurl results to URL-loading errors; any code not listed becomes unknown.
UrlLoadingError urlErrorFor(CURLcode code) {
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        return UrlLoadingError::cancelled;
    case CURLE_URL_MALFORMAT:
        return UrlLoadingError::badURL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return UrlLoadingError::unsupportedURL;
    case CURLE_OPERATION_TIMEDOUT:
        return UrlLoadingError::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
        return UrlLoadingError::cannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return UrlLoadingError::cannotConnectToHost;
    // Every break in the middle of a transfer, including HTTP/2 framing and stream errors, is
    // reported as a lost connection.
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return UrlLoadingError::networkConnectionLost;
    case CURLE_TOO_MANY_REDIRECTS:
        return UrlLoadingError::httpTooManyRedirects;
    case CURLE_WEIRD_SERVER_REPLY:
        return UrlLoadingError::badServerResponse;
    case CURLE_PEER_FAILED_VERIFICATION:
        return UrlLoadingError::serverCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return UrlLoadingError::secureConnectionFailed;
    case CURLE_FILESIZE_EXCEEDED:
        return UrlLoadingError::dataLengthExceedsMaximum;
    // writeBody's own refusals also end as CURLE_WRITE_ERROR, but run() checks tooLarge and
    // writeError first, so this case covers the remaining write failures.
    case CURLE_WRITE_ERROR:
        return UrlLoadingError::cannotWriteToFile;
    default:
        return UrlLoadingError::unknown;
    }
}

// The system's certificate bundle followed by the extra authorities, for CURLOPT_CAINFO_BLOB (which
// replaces the bundle file, so the system's store has to be part of it).
QByteArray trustedBundle(CURL* easy, const QByteArray& extra) {
    // CURLINFO_CAINFO gives libcurl's default bundle path; when that is unavailable the fixed
    // fallback path is used. An unreadable file contributes only the separating newline.
    const char* systemFile = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &systemFile) != CURLE_OK || !systemFile)
        systemFile = kSystemBundleFallback;
    QFile system(QFile::decodeName(systemFile));
    QByteArray bundle = system.open(QIODevice::ReadOnly) ? system.readAll() : QByteArray();
    // The newline keeps the last system certificate apart from the first extra one when the system
    // file has no final newline.
    bundle += '\n';
    bundle += extra;
    return bundle;
}

// writeBody and transferInfo share this state through their user pointer. It lives on run()'s
// stack, which outlasts every callback because the handle is removed before run() returns.
struct TransferState {
    DownloadToFileDelegate* delegate = nullptr;
    AtomicFile::Temporary* file = nullptr;
    DownloadCancellation* cancellation = nullptr;
    std::optional<Error> writeError;
    std::optional<qint64> sizeLimit;
    qint64 received = 0;
    bool tooLarge = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    // libcurl always passes size 1 to write callbacks, so length is the chunk's byte count.
    const qint64 length = qint64(size * count);
    // The count includes the chunk that crosses the limit. For example, with a 10-byte limit and
    // two 6-byte chunks, the first is stored and the second is refused at 12.
    state->received += length;
    // The announced length is checked before the body starts; this catches a body without one
    // (or longer than announced) before more of it is taken.
    if (state->sizeLimit && state->received > *state->sizeLimit) {
        state->tooLarge = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    if (Result<void> written = state->file->append(data, length); !written) {
        state->writeError = Error::platform(
            QStringLiteral("The download could not be written to “%1”: %2")
                .arg(state->file->target(), written.error().localizedDescription()));
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    return size * count;
}

// A non-zero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which run() maps to
// cancelled. The upload counts are ignored.
int transferInfo(void* user, curl_off_t expected, curl_off_t written, curl_off_t, curl_off_t) {
    auto* state = static_cast<TransferState*>(user);
    if (state->cancellation && state->cancellation->isCancelled())
        return 1;
    state->delegate->bytesWritten(written, expected);
    return 0;
}

// These deleters let unique_ptr free libcurl objects on every early return. multi is declared
// after easy, so it is cleaned up first.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

// A missing or unreadable PEM file leaves the extra authorities empty, so run() keeps libcurl's
// default trust.
DownloadSettings DownloadSettings::trusting(const QString& pemFile) {
    DownloadSettings settings;
    QFile file(pemFile);
    if (file.open(QIODevice::ReadOnly))
        settings.extraCertificateAuthorities = file.readAll();
    return settings;
}

// At most 4 KiB of JSON is read. A missing, malformed or non-object file yields an empty address
// and port 0, and so adds no route.
DownloadSettings DownloadSettings::forHostState(const QString& stateDirectory) {
    DownloadSettings settings = trusting(stateDirectory + QStringLiteral("/ca.pem"));
    QFile file(stateDirectory + QStringLiteral("/demo-server.json"));
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    const QJsonObject server = QJsonDocument::fromJson(file.read(4096)).object();
    const QString address = server.value(QStringLiteral("address")).toString();
    const int port = server.value(QStringLiteral("port")).toInt();
    // Only a plain "host:port" is taken, so the file cannot smuggle options into the transfer.
    static const QRegularExpression plainAddress(
        QStringLiteral("^[A-Za-z0-9.-]{1,253}:[0-9]{1,5}$"));
    if (plainAddress.match(address).hasMatch() && port > 0 && port <= 65535)
        settings.loopbackRoutes.insert(address, quint16(port));
    return settings;
}

// The hook is called under the mutex, so detach() cannot clear it while it runs. The hook only
// calls curl_multi_wakeup, which may be used from another thread.
void DownloadCancellation::cancel() {
    QMutexLocker lock(&mutex_);
    cancelled_ = true;
    if (wake_)
        wake_();
}

bool DownloadCancellation::isCancelled() const {
    QMutexLocker lock(&mutex_);
    return cancelled_;
}

// Refusing when the flag is already set means a cancel() that came before attach is not lost:
// run() stops without transferring.
bool DownloadCancellation::attach(std::function<void()> wake) {
    QMutexLocker lock(&mutex_);
    if (cancelled_)
        return false;
    wake_ = std::move(wake);
    return true;
}

void DownloadCancellation::detach() {
    QMutexLocker lock(&mutex_);
    wake_ = nullptr;
}

DownloadToFileDelegate::DownloadToFileDelegate(QString destination,
                                               std::function<void(double)> onProgress)
    : destination_(std::move(destination)), onProgress_(std::move(onProgress)) {}

// lastWritten_ and lastReported_ persist across calls, and reports go out in steps of at least 1%.
// With 1000 expected bytes, the first report comes once 10 or more bytes are written and the next
// at 20 or more.
void DownloadToFileDelegate::bytesWritten(qint64 written, qint64 expected) {
    // Only moments when bytes arrived count, and nothing is known before the size is.
    if (written <= lastWritten_)
        return;
    lastWritten_ = written;
    if (expected < 1)
        return;
    const double fraction = double(written) / double(expected);
    if (fraction - lastReported_ >= 0.01) {
        lastReported_ = fraction;
        if (onProgress_)
            onProgress_(fraction);
    }
}

// Each call makes one transfer. The order is: open the temporary, create the handles, set the
// options, poll until done or cancelled, then check the outcome.
Result<DownloadResponse> DownloadToFileDelegate::run(const QUrl& url,
                                                     const DownloadSettings& settings,
                                                     DownloadCancellation* cancellation) {
    initializeCurlOnce();
    // The body goes to a temporary file beside the destination, removed unless the transfer
    // succeeds and the body passes the check.
    AtomicFile::Temporary temporary(destination_);
    if (Result<void> opened = temporary.open(); !opened)
        return Error::platform(QStringLiteral("The download could not be written to “%1”: %2")
                                   .arg(destination_, opened.error().localizedDescription()));

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        return Error::of(UrlLoadingError::unknown);

    TransferState state{this, &temporary, cancellation, std::nullopt, sizeLimit_};
    const QByteArray address = url.toEncoded();
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, address.constData());
    // The first request and every redirect target are limited to HTTPS, and at most 16 redirects
    // are followed.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    // NOSIGNAL stops libcurl from using signals for timeouts, which matters when downloads run on
    // worker threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Plindo");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &transferInfo);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &state);
    // The stall timeout's count is used as seconds and clamped to at least 1. It bounds the
    // connect phase, and with a low-speed limit of 1 byte per second, a transfer that falls below
    // that rate for this long ends as timed out.
    const long stall = long(std::max<qint64>(1, settings.stallTimeout.count()));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, stall);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, stall);
    // The deadline caps the whole transfer and is also clamped to at least one second.
    if (deadline_)
        curl_easy_setopt(e, CURLOPT_TIMEOUT, long(std::max<qint64>(1, deadline_->count())));
    // Peer and host-name checks are set explicitly; extra authorities only widen the trusted set.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // A longer announced length ends the transfer before any of the body is taken.
    if (sizeLimit_)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                         curl_off_t(std::max<qint64>(0, *sizeLimit_)));
    std::unique_ptr<curl_slist, SlistDeleter> routes;
    // curl_slist_append returns the list's head and leaves the old list intact on failure, so
    // routes keeps ownership during the call. Release followed by reset hands the possibly new
    // head back to routes without freeing it.
    for (auto it = settings.loopbackRoutes.begin(); it != settings.loopbackRoutes.end(); ++it) {
        const QByteArray route =
            it.key().toLatin1() + ":127.0.0.1:" + QByteArray::number(it.value());
        curl_slist* extended = curl_slist_append(routes.get(), route.constData());
        if (!extended)
            return Error::of(UrlLoadingError::unknown);
        (void)routes.release();
        routes.reset(extended);
    }
    if (routes)
        curl_easy_setopt(e, CURLOPT_CONNECT_TO, routes.get());
    // bundle is declared outside the block because CURL_BLOB_NOCOPY makes libcurl use its bytes in
    // place, so they must live until the transfer ends. The curl_blob struct itself may be a
    // temporary because the option copies it.
    QByteArray bundle;
    if (!settings.extraCertificateAuthorities.isEmpty()) {
        bundle = trustedBundle(e, settings.extraCertificateAuthorities);
        curl_blob blob{bundle.data(), size_t(bundle.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }

    // The handle is added before attach, so the wake hook always targets a live multi handle. If
    // the flag is already set, the handle is removed again before anything is transferred.
    curl_multi_add_handle(multi.get(), e);
    CURLM* m = multi.get();
    if (cancellation && !cancellation->attach([m] { curl_multi_wakeup(m); })) {
        curl_multi_remove_handle(m, e);
        return Error::of(UrlLoadingError::cancelled);
    }
    CURLcode outcome = CURLE_OK;
    bool cancelled = false;
    for (;;) {
        int running = 0;
        const CURLMcode step = curl_multi_perform(m, &running);
        // Cancellation is checked before the step's result, so a cancel wins even over a transfer
        // that has just finished.
        if (cancellation && cancellation->isCancelled()) {
            cancelled = true;
            break;
        }
        // A multi-interface failure is reported as a receive error, which maps to a lost
        // connection.
        if (step != CURLM_OK) {
            outcome = CURLE_RECV_ERROR;
            break;
        }
        // With nothing running, the result comes from the handle's DONE message; if no such
        // message is read, outcome stays CURLE_OK.
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(m, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == e)
                    outcome = message->data.result;
            break;
        }
        // Woken by data, by the one-second tick that drives the stall check, or by cancel().
        curl_multi_poll(m, nullptr, 0, 1000, nullptr);
    }
    // The hook is detached while the multi handle still exists, so a cancel() after run() returns
    // cannot wake a freed handle.
    if (cancellation)
        cancellation->detach();
    curl_multi_remove_handle(m, e);

    // Order matters here. A too-large body and a failed write both come back from libcurl as
    // CURLE_WRITE_ERROR, so the state flags are checked before the libcurl code to tell them
    // apart.
    if (cancelled || (outcome == CURLE_ABORTED_BY_CALLBACK))
        return Error::of(UrlLoadingError::cancelled);
    if (state.tooLarge)
        return Error::of(UrlLoadingError::dataLengthExceedsMaximum);
    if (state.writeError)
        return *state.writeError;
    if (outcome != CURLE_OK)
        return Error::of(urlErrorFor(outcome));

    // Status 0 means no HTTP response was recorded. Any other status, 404 included, reaches the
    // check, and without a check the body is committed and that status returned.
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    if (status == 0)
        return Error::of(UrlLoadingError::badServerResponse);
    if (check_)
        if (Result<void> checked = check_(temporary.fileName(), int(status)); !checked)
            return checked.error();
    // The destination changes only here, and a failed commit is reported against the destination's
    // path.
    if (Result<void> committed = temporary.commit(); !committed)
        return Error::platform(QStringLiteral("The download could not be moved to “%1”: %2")
                                   .arg(destination_, committed.error().localizedDescription()));
    return DownloadResponse{int(status)};
}

} // namespace plindo
