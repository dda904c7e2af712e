/*
 * Maps a symbol name to an SVG in the program's resources and renders it as a one-colour image.
 */
#include "design/Symbols.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace plindo {

namespace {
QString resourcePath(const QString& name) {
    return QStringLiteral(":/Plindo/Design/icons/%1.svg").arg(name);
}
} // namespace

bool Symbols::has(const QString& name) {
    // A name with a slash is refused, so it cannot name a file in another folder, and `path` gives
    // it the questionmark drawing.
    return !name.contains(QLatin1Char('/')) && QFile::exists(resourcePath(name));
}

QString Symbols::path(const QString& name) {
    return has(name) ? resourcePath(name) : resourcePath(QStringLiteral("questionmark"));
}

QImage Symbols::render(const QString& name, QSize size, const QColor& color) {
    QImage image(size.isValid() && !size.isEmpty() ? size : QSize(24, 24),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path(name));
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), image.size()));
    // SourceIn keeps the drawing's alpha and replaces its colours with `color`; an unreadable SVG
    // leaves the image fully transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace plindo
