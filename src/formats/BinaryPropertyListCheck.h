#pragma once

#include <QByteArray>
#include <limits>

namespace plindo {

// A byte-level look at a binary property list ("bplist00") before libplist reads it. libplist 2.2
// asserts (and so aborts the process) on a string or key with a NUL character inside it, and its
// reader recurses once per nesting level. This reads the trailer and offset table itself, without
// libplist and without recursion, and turns down:
// - a header other than "bplist00", a trailer or offset table that does not fit in the data, an
//   object offset, extended count or reference that points outside the data or the table;
// - any string object (ASCII or UTF-16) holding a NUL character, reachable or not;
// - a reference cycle, a dictionary key that is not a string;
// - nesting deeper than `maximumDepth` containers below the top object.
// No read leaves the data. Everything else (numbers, dates, data) is left to libplist's own checks.
class BinaryPropertyListCheck {
public:
    static constexpr int unlimitedDepth = std::numeric_limits<int>::max();

    static bool isReadable(const QByteArray& data, int maximumDepth = unlimitedDepth);
};

} // namespace plindo
