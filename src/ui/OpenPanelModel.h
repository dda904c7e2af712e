#pragma once

#include "ui/ImportTarget.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace plindo {

class Paths;

// The open panel a viewport asks for: whether it is up, which side asked, where it starts and
// what it offers. A chosen file goes to the side that asked. Main thread only.
class OpenPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ContentViewModel")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(plindo::ImportTargets::ImportTarget target READ target NOTIFY changed)
    Q_PROPERTY(QUrl folder READ folder NOTIFY changed)
    Q_PROPERTY(QStringList filters READ filters CONSTANT)

public:
    // `paths` may be null: the panel then starts in the home folder.
    explicit OpenPanelModel(const Paths* paths, QObject* parent = nullptr);

    bool isOpen() const { return isOpen_; }
    ImportTarget target() const { return target_; }
    // The user's pictures folder, or the home folder while there is none.
    QUrl folder() const;
    // The one filter: every file whose type is an image or a movie.
    static QStringList filters();

    void open(ImportTarget target);
    // The panel's answer: a file (none when cancelled) for the side that asked.
    Q_INVOKABLE void finish(const QUrl& file);
    Q_INVOKABLE void cancel() { finish(QUrl()); }

signals:
    void changed();
    void chosen(plindo::ImportTargets::ImportTarget target, const QUrl& file);

private:
    const Paths* paths_;
    bool isOpen_ = false;
    ImportTarget target_ = ImportTarget::Desktop;
};

} // namespace plindo
