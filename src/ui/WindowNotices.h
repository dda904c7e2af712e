#pragma once

#include "core/AlertMessage.h"
#include "ui/ToastTimer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace plindo {

class Scheduler;

// What a window tells its user outside its own layout: the passing toast and the alert that waits
// for an OK. The one owner of both; the window's toast and alert dialog only draw them. Main thread
// only; the toast's hide goes through the injected scheduler.
class WindowNotices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a view model")
    Q_PROPERTY(plindo::ToastTimer* toast READ toast CONSTANT)
    Q_PROPERTY(bool hasAlert READ hasAlert NOTIFY alertChanged)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY alertChanged)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY alertChanged)
    // Fresh for every alert, so a second alert with the same texts is presented anew.
    Q_PROPERTY(QString alertId READ alertId NOTIFY alertChanged)

public:
    explicit WindowNotices(Scheduler& scheduler, QObject* parent = nullptr);

    ToastTimer* toast() const { return toast_; }
    QString toastMessage() const { return toast_->message().value_or(QString()); }
    bool hasToast() const { return toast_->shown(); }
    void showToast(const QString& message) { toast_->show(message); }
    void dismissToast() { toast_->dismiss(); }

    bool hasAlert() const { return alert_.has_value(); }
    QString alertTitle() const { return alert_ ? alert_->title : QString(); }
    QString alertMessage() const { return alert_ ? alert_->message : QString(); }
    QString alertId() const { return alert_ ? alert_->id.toString() : QString(); }
    // Replaces any alert up, so the newer one is presented.
    void showAlert(const QString& title, const QString& message);
    Q_INVOKABLE void dismissAlert();

signals:
    void toastChanged();
    void alertChanged();

private:
    ToastTimer* toast_;
    std::optional<AlertMessage> alert_;
};

} // namespace plindo
