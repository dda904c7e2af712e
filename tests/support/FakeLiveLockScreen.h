#pragma once

#include "live/LiveLockScreen.h"

#include <QList>

namespace plindo::test {

// A live lock screen that answers at once with what the test set, recording every call.
class FakeLiveLockScreen : public LiveLockScreen {
public:
    QCoro::Task<Result<QUrl>> setLiveLockScreen(QUrl videoURL,
                                                std::optional<QString> name) override {
        setCalls.append({videoURL, name});
        co_return setResult;
    }
    QCoro::Task<Result<std::optional<QUrl>>> reactivateAerial(QUrl url) override {
        reactivateCalls.append(url);
        co_return reactivateResult;
    }

    struct SetCall {
        QUrl videoURL;
        std::optional<QString> name;
    };
    QList<SetCall> setCalls;
    QList<QUrl> reactivateCalls;
    Result<QUrl> setResult = QUrl::fromLocalFile(QStringLiteral("/tmp/REGISTERED.mov"));
    Result<std::optional<QUrl>> reactivateResult = std::optional<QUrl>();
};

} // namespace plindo::test
