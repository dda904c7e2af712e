#pragma once

#include "platform/LiveLockScreen.h"

#include <QCoroFuture>
#include <QList>
#include <QPromise>
#include <memory>

namespace plindo::test {

// A live lock screen that answers at once with what the test set, recording every call. With
// `holdSets`, each set waits until the test calls `releaseSet(i)` and then answers with the
// video it was given, so a test decides the order in which overlapping sets finish.
class FakeLiveLockScreen : public LiveLockScreen {
public:
    QCoro::Task<Result<QUrl>> setLiveLockScreen(QUrl videoURL,
                                                std::optional<QString> name) override {
        setCalls.append({videoURL, name});
        if (!holdSets)
            co_return setResult;
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        heldSets.append(gate);
        heldVideos.append(videoURL);
        QFuture<void> released = gate->future();
        co_await released;
        Result<QUrl> answer = videoURL;
        co_return answer;
    }
    // Lets the `index`-th held set finish (in the order the sets were asked for).
    void releaseSet(qsizetype index) { heldSets.at(index)->finish(); }
    // Releases the held set of `video`, whatever order the sets arrived in.
    void releaseSetOf(const QUrl& video) { releaseSet(heldVideos.indexOf(video)); }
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
    bool holdSets = false;
    QList<std::shared_ptr<QPromise<void>>> heldSets;
    QList<QUrl> heldVideos; // the video of each held set
};

} // namespace plindo::test
