#pragma once

#include <QString>

namespace plindo {

// Whether a movie file holds every sample its index lists. A body cut short keeps the index written
// at its start (so it still opens and its first frames decode) but loses the samples at its end;
// one whose index was at the end does not open at all.
class MovieCompleteness {
public:
    static bool isComplete(const QString& path);
};

} // namespace plindo
