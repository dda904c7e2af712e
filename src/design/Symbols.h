#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace plindo {

// The platform symbol names the windows and the menu use, drawn from the SVGs shipped in the
// design module. A name without a drawing falls back to "questionmark", so a missing icon never
// breaks a view.
class Symbols {
public:
    // The resource path of the drawing for `name`.
    static QString path(const QString& name);
    static bool has(const QString& name);
    // The symbol rendered at `size` device pixels in a single colour (the drawing's alpha kept).
    static QImage render(const QString& name, QSize size, const QColor& color);
};

} // namespace plindo
