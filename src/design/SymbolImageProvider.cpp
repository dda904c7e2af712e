/*
 * Splits the request id at its last slash into a symbol name and a hex colour, then has
 * `Symbols::render` draw it.
 */
#include "design/SymbolImageProvider.h"

#include "design/Symbols.h"

namespace plindo {

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size,
                                         const QSize& requestedSize) {
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? id : id.left(slash);
    // "x/80FF0000" gives name "x" and colour "#80FF0000"; no slash or unparsable hex means black,
    // and no usable requested size means 48×48.
    QColor color = slash < 0 ? QColor(Qt::black) : QColor(QLatin1Char('#') + id.mid(slash + 1));
    if (!color.isValid())
        color = Qt::black;
    const QSize target =
        requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(48, 48);
    QImage image = Symbols::render(name, target, color);
    if (size)
        *size = image.size();
    return image;
}

} // namespace plindo
