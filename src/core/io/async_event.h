#pragma once

#include <coroutine>
#include <vector>

namespace Tillbook {

// A flag coroutines can wait for on the UI thread: co_await returns at once while the flag is
// set, otherwise when set() is called. reset() makes later waiters wait again.
class AsyncEvent
{
public:
    bool isSet() const { return m_set; }

    void set()
    {
        m_set = true;
        auto waiters = std::move(m_waiters);
        m_waiters.clear();
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    void reset() { m_set = false; }

    auto operator co_await()
    {
        struct Awaiter
        {
            AsyncEvent &event;
            bool await_ready() const noexcept { return event.m_set; }
            void await_suspend(std::coroutine_handle<> waiter)
            {
                event.m_waiters.push_back(waiter);
            }
            void await_resume() const noexcept { }
        };
        return Awaiter {*this};
    }

private:
    bool m_set = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace Tillbook
