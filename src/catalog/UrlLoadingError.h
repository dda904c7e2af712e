#pragma once

#include <QString>

namespace plindo {

// Failures of the transfer itself (the platform's URL-loading errors), with the platform's codes
// and texts, so a transport failure reads the same as on the real system.
enum class UrlLoadingError {
    unknown = -1,
    cancelled = -999,
    badURL = -1000,
    timedOut = -1001,
    unsupportedURL = -1002,
    cannotFindHost = -1003,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    httpTooManyRedirects = -1007,
    badServerResponse = -1011,
    dataLengthExceedsMaximum = -1103,
    secureConnectionFailed = -1200,
    serverCertificateUntrusted = -1202,
    cannotWriteToFile = -3003,
};

QString errorDomain(UrlLoadingError);
QString errorDescription(UrlLoadingError error);

} // namespace plindo
