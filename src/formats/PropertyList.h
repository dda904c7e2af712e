#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace plindo {

// Reads and writes binary and XML property lists into Qt values: dictionary -> QVariantMap, array
// -> QVariantList, string -> QString, integer -> qint64 (quint64 above its range), real -> double,
// boolean -> bool, date -> QDateTime, data -> QByteArray. Bounded so that a hostile file cannot
// exhaust memory: files above `maximumFileSize`, nesting deeper than `maximumDepth` and more than
// `maximumNodes` values are refused.
class PropertyList {
public:
    static constexpr qint64 maximumFileSize = 32 * 1024 * 1024;
    static constexpr int maximumDepth = 64;
    static constexpr qint64 maximumNodes = 2'000'000;

    static std::optional<QVariant> parse(const QByteArray& data);
    static std::optional<QVariant> readFile(const QString& path);

    // The binary (format 1.0) or XML property list of `value`, written from the same types the
    // reader gives (a QStringList as an array, a value of any other type as its text, every
    // integer as 64 bits). Nothing when `value` nests deeper than `maximumDepth`.
    static std::optional<QByteArray> toBinary(const QVariant& value);
    static std::optional<QByteArray> toXml(const QVariant& value);
};

} // namespace plindo
