#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace plindo {

// One value of the live-aerial registry in the user defaults: asset ID, source size in bytes,
// source modification time in seconds since 1970, and display name, joined by "|". The name may
// itself contain "|"; it is always the last field.
struct AerialRegistryEntry {
    QString assetID;
    qint64 size = -1;
    double modificationTime = -1.0;
    QString name;

    // The stored text: "ID|size|time|name", the time in the shortest decimal form that reads back
    // to the same double, always with a fractional part ("1700000000.0").
    QString encoded() const;

    // Splits at "|": empty pieces are skipped and not counted; after the third non-empty piece the
    // rest of the text (after that separator) is the fourth piece, kept whole, or nothing if empty.
    static QStringList split(QStringView value);

    // The entry a stored text describes: exactly four pieces, the second a signed 64-bit decimal
    // integer and the third a decimal number. Nothing otherwise.
    static std::optional<AerialRegistryEntry> decode(QStringView value);

    // The shortest decimal text of `seconds` that reads back to the same double, in plain (not
    // exponent) notation and always with a fractional part.
    static QString formatTime(double seconds);
};

} // namespace plindo
