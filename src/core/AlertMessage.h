#pragma once

#include <QString>
#include <QUuid>

namespace plindo {

// An alert a window presents. Identified by `id`, fresh for every message, so two alerts with the
// same texts are still two alerts.
struct AlertMessage {
    QUuid id;
    QString title;
    QString message;

    AlertMessage(QString title, QString message)
        : id(QUuid::createUuid()), title(std::move(title)), message(std::move(message)) {}

    bool operator==(const AlertMessage& other) const { return id == other.id; }
};

} // namespace plindo
