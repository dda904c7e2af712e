/*
 * Builds the download errors shown to the user. Each error carries the fixed domain, the case's
 * integer value as its code, and a text that puts the entry's name in double quotes.
 * errorDescription gives each case's text without a name or status; for every case except
 * cancelled, that text is only a fragment of the full message.
 */
#include "catalog/WallpaperDownloadError.h"

namespace plindo {

namespace {

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

Error make(WallpaperDownloadError error, QString text) {
    // The code is the case's position in the enum, so noSource is 0 and incomplete is 4;
    // reordering the enum changes every code.
    return Error(errorDomain(error), static_cast<int>(error), std::move(text));
}

} // namespace

QString errorDomain(WallpaperDownloadError) {
    return QStringLiteral("WallpaperDownloadError");
}

QString errorDescription(WallpaperDownloadError error) {
    switch (error) {
    case WallpaperDownloadError::noSource:
        // This is the tail of noSource's full message, where the quoted name comes first; that is
        // why it begins with a space.
        return QStringLiteral(" has no downloadable source registered by macOS.");
    case WallpaperDownloadError::extractionFailed:
        return QStringLiteral("The downloaded package could not be unpacked. Nothing was changed.");
    case WallpaperDownloadError::badResponse:
        return QStringLiteral("Apple's server refused the download. Your current wallpapers were "
                              "not changed. Try again later, or pick another wallpaper.");
    case WallpaperDownloadError::cancelled:
        return QStringLiteral("The wallpaper download was cancelled.");
    case WallpaperDownloadError::incomplete:
        return QStringLiteral("The download did not arrive whole. Your current wallpapers were not "
                              "changed. Try again later.");
    }
    return {};
}

namespace WallpaperDownloadErrors {

Error noSource(const QString& itemName) {
    return make(WallpaperDownloadError::noSource,
                quoted(itemName) +
                    QStringLiteral(" has no downloadable source registered by macOS."));
}

Error extractionFailed(const QString& itemName) {
    return make(WallpaperDownloadError::extractionFailed,
                QStringLiteral("The downloaded package for ") + quoted(itemName) +
                    QStringLiteral(" could not be unpacked. Nothing was changed."));
}

Error badResponse(const QString& itemName, int statusCode) {
    // With statusCode 403, the message holds "(HTTP 403). " between the quoted name and the
    // advice.
    return make(WallpaperDownloadError::badResponse,
                QStringLiteral("Apple's server refused the download for ") + quoted(itemName) +
                    QStringLiteral(" (HTTP ") + QString::number(statusCode) +
                    QStringLiteral("). ") +
                    QStringLiteral("Your current wallpapers were not changed. Try again later, or "
                                   "pick another wallpaper."));
}

Error cancelled() {
    return Error::of(WallpaperDownloadError::cancelled);
}

// With received 100 and expected 200, the message reads "(100 of 200 bytes). " before the advice.
Error incomplete(const QString& itemName, qint64 received, qint64 expected) {
    return make(WallpaperDownloadError::incomplete,
                QStringLiteral("The download for ") + quoted(itemName) +
                    QStringLiteral(" did not arrive whole (%1 of %2 bytes). ")
                        .arg(QString::number(received), QString::number(expected)) +
                    QStringLiteral("Your current wallpapers were not changed. Try again later."));
}

Error unplayable(const QString& itemName) {
    // This error is reported under the incomplete case, so Error::is on incomplete matches both a
    // wrong size and an unplayable movie; only the text tells them apart.
    return make(WallpaperDownloadError::incomplete,
                QStringLiteral("The download for ") + quoted(itemName) +
                    QStringLiteral(" is not a complete, playable movie. Your current wallpapers "
                                   "were not changed. Try again later."));
}

} // namespace WallpaperDownloadErrors

} // namespace plindo
