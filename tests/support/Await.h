#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <optional>

namespace plindo::test {

// Runs the event loop until the coroutine finishes (at most `timeoutMs` of real time) and returns
// its value. For tests of asynchronous operations that finish on the thread pool.
template <typename T> std::optional<T> await(QCoro::Task<T> task, int timeoutMs = 30000) {
    std::optional<T> result;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        result.emplace(co_await std::move(task));
        done = true;
    };
    auto t = runner();
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return result;
}

// Runs the event loop until `predicate` holds or `timeoutMs` passes; returns whether it held.
template <typename P> bool waitUntil(P predicate, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!predicate() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return predicate();
}

} // namespace plindo::test
