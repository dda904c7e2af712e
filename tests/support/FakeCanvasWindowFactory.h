/*
 * Supplies fake canvas windows and video players that write every call into records shared through
 * shared_ptr with the factory's `windows` and `players` lists. A record outlives the object that
 * writes to it, so tests can check destruction and counts afterwards. A video window points at the
 * record of the fake player it shows, and hand-overs are logged and answered with
 * `handOverAnswer`. visibleWindows and liveWindows filter the full history of windows.
 */
#pragma once

#include "platform/CanvasWindows.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QUrl>
#include <memory>

namespace plindo::test {

// Makes windows and players that only record what is done to them. Each record outlives its window
// or player, so tests can check that something was destroyed.
class FakeCanvasWindowFactory : public CanvasWindowFactory {
public:
    // What a fake player has been told: its URL, whether it is playing or paused, and how often
    // stop, pause and resume were called.
    struct PlayerRecord {
        QUrl url;
        bool playing = false;
        bool paused = false;
        int stopCount = 0;
        int pauseCount = 0;
        int resumeCount = 0;
        bool destroyed = false;
    };

    // A window's creation arguments and the effect of each later call. The frame starts as the
    // display's frame, and the counters let tests check how many times each call happened.
    struct WindowRecord {
        Display display;
        QRectF frame;
        bool isVideo = false;
        QImage image;
        // Stays null for image windows and for players that did not come from this factory.
        PlayerRecord* player = nullptr; // the record of the player it shows
        bool visible = false;
        bool receivesFrames = true;
        int receivesFramesCalls = 0;
        int orderFrontCount = 0;
        int setFrameCount = 0;
        bool destroyed = false;
        bool shownWhileDestroyed = false;
    };

    class Window : public CanvasWindow {
    public:
        // Shares the record with the factory, so the record stays readable after the window is
        // destroyed.
        explicit Window(std::shared_ptr<WindowRecord> record) : record_(std::move(record)) {}
        // Destruction also clears `visible`, so a destroyed window never counts as on screen.
        ~Window() override {
            record_->destroyed = true;
            record_->visible = false;
        }
        QRectF frame() const override { return record_->frame; }
        void setFrame(const QRectF& frame) override {
            record_->frame = frame;
            ++record_->setFrameCount;
        }
        void orderFront() override {
            record_->visible = true;
            ++record_->orderFrontCount;
        }
        void orderOut() override { record_->visible = false; }
        void setReceivesFrames(bool receives) override {
            record_->receivesFrames = receives;
            ++record_->receivesFramesCalls;
        }

    private:
        std::shared_ptr<WindowRecord> record_;
    };

    class Player : public CanvasVideoPlayer {
    public:
        explicit Player(std::shared_ptr<PlayerRecord> record) : record_(std::move(record)) {}
        ~Player() override { record_->destroyed = true; }
        void play() override { record_->playing = true; }
        void stop() override {
            record_->playing = false;
            ++record_->stopCount;
        }
        void pause() override {
            record_->paused = true;
            ++record_->pauseCount;
        }
        void resume() override {
            record_->paused = false;
            ++record_->resumeCount;
        }
        // Public so that createVideoWindow can link a window to this player's record.
        std::shared_ptr<PlayerRecord> record_;
    };

    std::unique_ptr<CanvasWindow> createImageWindow(const Display& display,
                                                    const QImage& image) override {
        auto record = std::make_shared<WindowRecord>();
        record->display = display;
        record->frame = display.frame;
        record->image = image;
        windows.append(record);
        return std::make_unique<Window>(record);
    }

    std::unique_ptr<CanvasWindow> createVideoWindow(const Display& display,
                                                    CanvasVideoPlayer& player) override {
        auto record = std::make_shared<WindowRecord>();
        record->display = display;
        record->frame = display.frame;
        record->isVideo = true;
        // Only fake players from this factory can be linked; any other CanvasVideoPlayer leaves
        // `player` null.
        if (auto* fake = dynamic_cast<Player*>(&player))
            record->player = fake->record_.get();
        windows.append(record);
        return std::make_unique<Window>(record);
    }

    std::unique_ptr<CanvasVideoPlayer> createVideoPlayer(const QUrl& url) override {
        auto record = std::make_shared<PlayerRecord>();
        record->url = url;
        players.append(record);
        return std::make_unique<Player>(record);
    }

    // Logs the URL and whether it is a movie, and returns whatever the test put in
    // `handOverAnswer`, which starts out as success.
    Result<void> handOver(const QUrl& url, bool video) override {
        handOvers.append({url, video});
        return handOverAnswer;
    }
    void takeBack() override { ++takeBacks; }
    bool keepsDesktopChoice() const override { return keepsChoice; }

    // The windows that exist and are on screen now, in creation order.
    QList<std::shared_ptr<WindowRecord>> visibleWindows() const {
        // Windows are appended at creation, so the result keeps creation order.
        QList<std::shared_ptr<WindowRecord>> result;
        for (const auto& window : windows)
            if (!window->destroyed && window->visible)
                result.append(window);
        return result;
    }
    // Includes windows that were ordered out but not destroyed.
    QList<std::shared_ptr<WindowRecord>> liveWindows() const {
        QList<std::shared_ptr<WindowRecord>> result;
        for (const auto& window : windows)
            if (!window->destroyed)
                result.append(window);
        return result;
    }

    QList<std::shared_ptr<WindowRecord>> windows; // every window ever made
    QList<std::shared_ptr<PlayerRecord>> players; // every player ever made
    QList<QPair<QUrl, bool>> handOvers;           // every hand-over: the choice, and if a movie
    Result<void> handOverAnswer = Result<void>::success();
    int takeBacks = 0;
    bool keepsChoice = false; // a session that keeps the desktop choice it was handed
};

} // namespace plindo::test
