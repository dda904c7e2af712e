#pragma once

#include <QString>
#include <functional>

namespace plindo {

// Where the catalog keeps the poster frames of videos: its posters folder and its file-name
// sanitizing rule. The poster of "Clip.mov" is "<directory>/<sanitized("Clip")>-poster.png".
struct PosterLocation {
    QString directory;
    std::function<QString(const QString&)> sanitized;
};

} // namespace plindo
