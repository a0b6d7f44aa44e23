#pragma once

#include "io/async_event.h"

#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace Tillbook {

namespace Detail {

template<typename T>
struct TimeLimitState
{
    std::optional<T> value;
    AsyncEvent ended;
};

// Awaits the call to its end, even after the waiting side gave up: a write already handed to
// the backend is not withdrawn. The shared state lives as long as either side needs it.
template<typename T>
QCoro::Task<void> finishCall(QCoro::Task<T> call, std::shared_ptr<TimeLimitState<T>> state)
{
    T value = co_await call;
    if (!state->ended.isSet()) {
        state->value = std::move(value);
        state->ended.set();
    }
}

} // namespace Detail

// Waits for `call` at most `limit`: its value, or nothing when the limit came first. Only the
// waiting ends at the limit; the call itself runs on to its own end in the background.
template<typename T>
QCoro::Task<std::optional<T>> withTimeLimit(QCoro::Task<T> call, std::chrono::milliseconds limit)
{
    auto state = std::make_shared<Detail::TimeLimitState<T>>();
    // Dropping the task lets the call finish on its own; QCoro frees it at its end.
    {
        auto running = Detail::finishCall(std::move(call), state);
    }
    if (!state->ended.isSet()) {
        QTimer timer;
        timer.setSingleShot(true);
        // Queued, so this coroutine resumes outside the timer's own signal and may destroy it.
        QObject::connect(
            &timer, &QTimer::timeout, &timer, [state] { state->ended.set(); },
            Qt::QueuedConnection);
        timer.start(limit);
        co_await state->ended;
    }
    co_return std::move(state->value);
}

} // namespace Tillbook
