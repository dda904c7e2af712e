#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace plindo {

// A property list whose root is a dictionary, as the defaults store keeps it. Values of any type
// are kept as they were read and written back unchanged; the typed getters only see strings,
// booleans and dictionaries whose values are all strings. Not thread-safe: the owner serialises
// access.
class PropertyListDictionary {
public:
    PropertyListDictionary();
    ~PropertyListDictionary();
    PropertyListDictionary(const PropertyListDictionary& other);
    PropertyListDictionary& operator=(const PropertyListDictionary& other);
    PropertyListDictionary(PropertyListDictionary&& other) noexcept;
    PropertyListDictionary& operator=(PropertyListDictionary&& other) noexcept;

    // Parses a binary (or XML) property list. Nothing when the bytes are not one, or its root is
    // not a dictionary.
    static std::optional<PropertyListDictionary> fromData(const QByteArray& data);
    // The binary property list (format 1.0).
    QByteArray toBinary() const;

    QStringList keys() const;
    bool contains(const QString& key) const;

    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<QMap<QString, QString>> dictionary(const QString& key) const;

    // Any value as a QVariant (strings, booleans, integers, reals, dates, data, arrays as
    // QVariantList, dictionaries as QVariantMap); invalid when the key is missing.
    QVariant value(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setDictionary(const QString& key, const QMap<QString, QString>& value);
    void remove(const QString& key);

private:
    struct Node;
    explicit PropertyListDictionary(std::unique_ptr<Node> node);
    std::unique_ptr<Node> node_;
};

} // namespace plindo
