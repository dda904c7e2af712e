#pragma once

#include <QByteArray>
#include <QVariantMap>
#include <optional>

namespace plindo {

// The old-style text ".strings" file: `"key" = "value";` entries (a bare word may stand for a
// quoted string; `"key";` maps the key to itself) with C comments, in UTF-8 or in UTF-16 with a
// byte-order mark, strings taking the usual backslash escapes (\n \t \r \" \\, \UXXXX, octal
// \NNN). Anything else in the file makes it unreadable as a whole, as the system reads it.
class StringsFile {
public:
    static constexpr qint64 maximumFileSize = 8 * 1024 * 1024;

    // Key to string, or none when the bytes are not such a file.
    static std::optional<QVariantMap> parse(const QByteArray& data);
};

} // namespace plindo
