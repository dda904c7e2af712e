#pragma once

#include "core/PairControl.h"
#include "ui/PairBackend.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QList>
#include <QPromise>
#include <memory>

namespace plindo::test {

// The pair's controller as the main window and the command line see it. Applies wait until the
// test finishes them (or finish at once with `autoResult`); a successful apply saves the pair and
// answers with a message, as the switcher does.
class FakePairBackend : public PairBackend, public PairControl {
public:
    struct ApplyCall {
        QUrl desktop;
        QUrl login;
        bool legacyInstall = false;
        std::shared_ptr<QPromise<Result<QString>>> promise;
    };

    std::optional<QUrl> savedDesktopURL() const override { return savedDesktop; }
    std::optional<QUrl> savedLoginURL() const override { return savedLogin; }
    bool isPaused() const override { return paused; }
    void setPaused(bool value) override {
        paused = value;
        pauseWrites.append(value);
    }
    bool pausesVideoWhenCovered() const override { return videoWhenCovered; }
    void setPausesVideoWhenCovered(bool value) override { videoWhenCovered = value; }
    bool pausesVideoOnBattery() const override { return videoOnBattery; }
    void setPausesVideoOnBattery(bool value) override { videoOnBattery = value; }
    bool hasReappliedAtLaunch() const override { return reappliedAtLaunch; }
    std::optional<QUrl> currentLoginImageURL() const override { return currentLoginImage; }

    QCoro::Task<Result<QString>> applyAndArm(QUrl desktop, QUrl login,
                                             bool legacyInstall) override {
        auto promise = std::make_shared<QPromise<Result<QString>>>();
        promise->start();
        QFuture<Result<QString>> future = promise->future();
        applies.append({desktop, login, legacyInstall, promise});
        if (autoResult)
            finish(int(applies.size()) - 1, *autoResult);
        co_return co_await future;
    }
    // The command line's apply: the sources' files, recorded as the window's are.
    QCoro::Task<Result<QString>> applyAndArm(std::optional<DesktopSource> desktop,
                                             std::optional<LoginSource> login,
                                             bool legacyInstall) override {
        QCoro::Task<Result<QString>> applying = applyAndArm(
            desktop ? desktop->url() : QUrl(), login ? login->url() : QUrl(), legacyInstall);
        Result<QString> result = co_await applying;
        co_return result;
    }

    // Ends apply `index` successfully with `appliedText`.
    void finish(int index) { finish(index, appliedText); }
    // Ends apply `index` with `result`; success saves the pair first.
    void finish(int index, Result<QString> result) {
        ApplyCall& call = applies[index];
        if (result) {
            savedDesktop = call.desktop;
            savedLogin = call.login;
        }
        // A copy: g++ 12 at -O3 takes a move of this variant for a read of its other,
        // uninitialised alternative (-Wmaybe-uninitialized in the Release benchmark build).
        call.promise->addResult(result);
        call.promise->finish();
    }

    std::optional<QUrl> savedDesktop;
    std::optional<QUrl> savedLogin;
    bool paused = false;
    bool videoWhenCovered = true;
    bool videoOnBattery = true;
    bool reappliedAtLaunch = false;
    std::optional<QUrl> currentLoginImage;
    std::optional<Result<QString>> autoResult;
    QString appliedText =
        QStringLiteral("Done. Lock your screen to see your lock screen wallpaper.");
    QList<ApplyCall> applies;
    QList<bool> pauseWrites;
};

// Poster frames answered from a table; reveals recorded.
class FakePreviewSources : public PreviewSources {
public:
    QCoro::Task<std::optional<QUrl>> posterFrame(QUrl video, QString preferredID) override {
        posterRequests.append({video, preferredID});
        co_return posters.contains(video) ? std::optional<QUrl>(posters.value(video))
                                          : std::nullopt;
    }
    QString dropsDirectory() const override { return drops; }
    void revealInFileManager(const QUrl& file) override { revealed.append(file); }

    QHash<QUrl, QUrl> posters;
    QList<std::pair<QUrl, QString>> posterRequests;
    QString drops;
    QList<QUrl> revealed;
};

} // namespace plindo::test
