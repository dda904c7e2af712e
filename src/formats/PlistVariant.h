#pragma once

#include "formats/PlistHandle.h"

#include <QByteArray>
#include <QVariant>
#include <optional>

namespace plindo {

// Conversions between libplist trees and Qt values, private to this module. The mapping is the one
// `PropertyList` documents; both directions use it so that what is read writes back the same.
class PlistVariant {
public:
    // Nothing when the tree nests deeper than PropertyList::maximumDepth, holds more than
    // PropertyList::maximumNodes values, or holds a value of no known type.
    static std::optional<QVariant> toVariant(plist_t node);
    // A new tree for `value`; null when `value` nests deeper than PropertyList::maximumDepth.
    static PlistHandle fromVariant(const QVariant& value);
    // The tree of a binary property list; null when BinaryPropertyListCheck turns the bytes down
    // (with `maximumDepth`) or libplist reads nothing.
    static PlistHandle readBinary(const QByteArray& data, int maximumDepth);
    // The binary (format 1.0) or XML form of `node`; nothing when libplist writes nothing.
    static std::optional<QByteArray> binary(plist_t node);
    static std::optional<QByteArray> xml(plist_t node);
};

} // namespace plindo
