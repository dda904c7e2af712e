/*
 * Gives each ImageDecodeError a domain name and readable sentence.
 */
#include "images/ImageDecodeError.h"

namespace plindo {

QString errorDomain(ImageDecodeError) {
    return QStringLiteral("ImageDecodeError");
}

QString errorDescription(ImageDecodeError error) {
    switch (error) {
    case ImageDecodeError::unreadable:
        return QStringLiteral("The image could not be read.");
    case ImageDecodeError::tooLarge:
        return QStringLiteral("The image is too large to show.");
    }
    // Only a value outside both cases returns an empty string.
    return {};
}

} // namespace plindo
