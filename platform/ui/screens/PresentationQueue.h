#pragma once

#include <functional>
#include <memory>

#include "platform/base/Ref.h"

namespace ui {

class ViewController;

// Shows pop-ups one at a time, so that two asked for together do not cover each other: each waits until the
// one before it is gone. A pop-up is a step that puts something on screen and calls the Finish it is given
// once that is gone again (a banner that slid away, a presented screen that was dismissed). Steps still
// waiting when the queue is destroyed never run. Owned by the screen that shows the pop-ups; main thread.
class PresentationQueue {
public:
    using Finish = std::function<void()>;
    using Step = std::function<void(Finish)>;

    PresentationQueue();
    ~PresentationQueue();
    PresentationQueue(const PresentationQueue&) = delete;
    PresentationQueue& operator=(const PresentationQueue&) = delete;

    // Runs `step` now when nothing is showing, else after the steps before it finished. Calling its Finish
    // more than once, or after the queue is gone, does nothing.
    void enqueue(Step step);
    // In its turn makes a screen and presents it from `presenter`; the turn ends when that screen is
    // dismissed, or at once when there is none or the presenter cannot show it (it already presents another
    // screen, or is off screen).
    void enqueuePresentation(
        WeakRef<ViewController> presenter, std::function<Ref<ViewController>()> makeScreen, bool animated);

    bool isShowing() const;
    size_t pendingCount() const;

private:
    struct State;
    static void showNext(const std::shared_ptr<State>&);

    std::shared_ptr<State> m_state;
};

} // namespace ui
