#pragma once

#include <QQuickImageProvider>

namespace plindo {

// Serves "image://symbol/<name>/<aarrggbb>" (hex digits without '#') to QML: the named symbol
// tinted in one colour, at the requested size.
class SymbolImageProvider : public QQuickImageProvider {
public:
    SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace plindo
