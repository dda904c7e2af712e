/*
 * Encodes and decodes a registry value as four "|"-joined fields. split and decode mirror encoded
 * and formatTime, so a written entry reads back to the same numbers.
 */
#include "live/AerialRegistryEntry.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace plindo {

QString AerialRegistryEntry::formatTime(double seconds) {
    // Infinity or NaN is written as the registry's "-1.0" fallback time, as is a to_chars failure
    // below.
    if (!std::isfinite(seconds))
        return QStringLiteral("-1.0");
    // Fixed notation of a finite double never needs more than about 330 characters.
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    if (error != std::errc())
        return QStringLiteral("-1.0");
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString AerialRegistryEntry::encoded() const {
    return assetID + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') +
           formatTime(modificationTime) + QLatin1Char('|') + name;
}

QStringList AerialRegistryEntry::split(QStringView value) {
    constexpr int maxSplits = 3;
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('|'))
            continue;
        const bool appended = i > start;
        if (appended)
            pieces.append(value.mid(start, i - start).toString());
        start = i + 1;
        // Once there are three non-empty pieces, the rest is kept whole. So "A||12|3.5|x|y" gives
        // "A", "12", "3.5", "x|y", and "A|1|2||n" gives the name "|n".
        if (appended && pieces.size() == maxSplits)
            break;
    }
    if (start < value.size())
        pieces.append(value.mid(start).toString());
    return pieces;
}

namespace {

std::optional<qint64> parseInteger(const QString& text) {
    QByteArray bytes = text.toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // from_chars accepts a leading "-" but not "+", so one "+" is skipped here. A lone "+" then
    // leaves nothing to read and fails. parseDouble skips no sign.
    if (first != last && *first == '+')
        ++first;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

std::optional<double> parseDouble(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<AerialRegistryEntry> AerialRegistryEntry::decode(QStringView value) {
    const QStringList pieces = split(value);
    if (pieces.size() != 4)
        return std::nullopt;
    const std::optional<qint64> size = parseInteger(pieces[1]);
    const std::optional<double> time = parseDouble(pieces[2]);
    if (!size || !time)
        return std::nullopt;
    return AerialRegistryEntry{pieces[0], *size, *time, pieces[3]};
}

} // namespace plindo
