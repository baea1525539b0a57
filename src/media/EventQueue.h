#pragma once

#include <deque>
#include <mutex>
#include <utility>

// What engine threads tell the thread that owns a media front (the player, the converter): each
// event is queued under a lock, and one queued call per batch drains the queue on the owner's
// thread. Engine threads never wait for the owner's thread.
template <class Event>
class TEventQueue {
public:
    // Queues `event`. `replace(waiting, event)` may fold it into an event still waiting (only the
    // newest picture matters) and return true; then nothing new is queued. True when the caller
    // must post a drain (no drain is pending).
    template <class Replace>
    bool Post(Event&& event, Replace replace)
    {
        std::lock_guard lock(mutex_);
        for (Event& waiting : queue_)
            if (replace(waiting, event))
                return false;
        queue_.push_back(std::move(event));
        if (drainPosted_)
            return false;
        drainPosted_ = true;
        return true;
    }

    // The oldest waiting event; false (and the next Post posts a drain again) when none waits.
    bool Take(Event& event)
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
            drainPosted_ = false;
            return false;
        }
        event = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }

private:
    std::mutex mutex_;
    std::deque<Event> queue_;
    bool drainPosted_ = false;
};
