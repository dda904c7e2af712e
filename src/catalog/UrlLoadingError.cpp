/*
 * Gives each URL-loading failure an error domain and a user-facing text, so that a transport
 * failure can be reported with the same domain, code and wording as on the platform.
 */
#include "catalog/UrlLoadingError.h"

namespace plindo {

// All cases share one domain, so the argument is never read.
QString errorDomain(UrlLoadingError) {
    return QStringLiteral("NSURLErrorDomain");
}

QString errorDescription(UrlLoadingError error) {
    // Each named case has its own fixed text; some are full sentences and others are short
    // lowercase phrases.
    switch (error) {
    case UrlLoadingError::unknown:
        return QStringLiteral("An unknown error occurred.");
    case UrlLoadingError::cancelled:
        return QStringLiteral("cancelled");
    case UrlLoadingError::badURL:
        return QStringLiteral("bad URL");
    case UrlLoadingError::timedOut:
        return QStringLiteral("The request timed out.");
    case UrlLoadingError::unsupportedURL:
        return QStringLiteral("unsupported URL");
    case UrlLoadingError::cannotFindHost:
        return QStringLiteral("A server with the specified hostname could not be found.");
    case UrlLoadingError::cannotConnectToHost:
        return QStringLiteral("Could not connect to the server.");
    case UrlLoadingError::networkConnectionLost:
        return QStringLiteral("The network connection was lost.");
    case UrlLoadingError::httpTooManyRedirects:
        return QStringLiteral("too many HTTP redirects");
    case UrlLoadingError::badServerResponse:
        // Raised with no further detail, so it reads as the generic text.
        return QStringLiteral(
            "The operation couldn’t be completed. (NSURLErrorDomain error -1011.)");
    case UrlLoadingError::dataLengthExceedsMaximum:
        return QStringLiteral("resource exceeds maximum size");
    case UrlLoadingError::secureConnectionFailed:
        return QStringLiteral(
            "An SSL error has occurred and a secure connection to the server cannot be made.");
    case UrlLoadingError::serverCertificateUntrusted:
        return QStringLiteral("The certificate for this server is invalid.");
    case UrlLoadingError::cannotWriteToFile:
        return QStringLiteral("cannot write file");
    }
    // Reached only by a value outside the named cases, such as an integer cast to the enum, and
    // then the text is empty.
    return {};
}

} // namespace plindo
