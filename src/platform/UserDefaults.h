#pragma once

#include <QMap>
#include <QString>
#include <optional>

namespace plindo {

using StringDictionary = QMap<QString, QString>;

// The application's standard defaults domain: string, boolean and string-to-string dictionary
// values by key. Reads of a missing key, or of a value of another type, give nothing. Safe to use
// from any thread; every write reaches the disk before it returns. Abstract so tests can keep it in
// memory.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<QString> string(const QString& key) const = 0;
    virtual std::optional<bool> boolean(const QString& key) const = 0;
    virtual std::optional<StringDictionary> dictionary(const QString& key) const = 0;

    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    virtual void setDictionary(const QString& key, const StringDictionary& value) = 0;
    virtual void remove(const QString& key) = 0;
    // Sets every key of `values` to its string at once: a store on disk replaces its file once, so
    // a crash leaves all of them old or all new. This default, for stores in memory, sets them one
    // by one.
    virtual void setStrings(const StringDictionary& values) {
        for (auto it = values.begin(); it != values.end(); ++it)
            setString(it.key(), it.value());
    }
};

} // namespace plindo
