// A drag source for end-to-end tests: a small window that starts dragging the given files (as a
// file-URL list, the way a file manager offers them) when a mouse button is pressed on it, so a
// test can drop them on another application with real pointer events:
//   plindo-drag-source FILE...
// After the drag it prints "dropped" or "refused" and keeps running until it is ended: over X the
// target reads the dropped data from the source after the drop, so a source that quit at once
// would leave it nothing.
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QUrl>
#include <cstdio>

namespace {

class DragSourceWindow : public QRasterWindow {
public:
    explicit DragSourceWindow(QList<QUrl> urls) : urls_(std::move(urls)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), QColor(0x30, 0xa0, 0x40));
    }

    void mousePressEvent(QMouseEvent*) override {
        if (started_)
            return;
        started_ = true;
        auto* data = new QMimeData();
        data->setUrls(urls_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("%s\n", action == Qt::IgnoreAction ? "refused" : "dropped");
        std::fflush(stdout);
    }

private:
    QList<QUrl> urls_;
    bool started_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& path : app.arguments().mid(1))
        urls.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (urls.isEmpty()) {
        std::fprintf(stderr, "usage: plindo-drag-source FILE...\n");
        return 2;
    }
    DragSourceWindow window(urls);
    window.setTitle(QStringLiteral("plindo-drag-source"));
    window.resize(96, 96);
    window.show();
    return app.exec();
}
