#pragma once

#include <memory>
#include <plist/plist.h>
#include <type_traits>

namespace plindo {

// Owns a libplist tree (and everything under it). Private to this module: libplist stays behind
// the property-list types.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

} // namespace plindo
