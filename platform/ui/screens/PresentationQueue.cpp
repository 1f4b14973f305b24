/*
 * Runs queued steps strictly in turn, holding all progress in a State shared with the Finish
 * callbacks. enqueue appends a step and starts it only if nothing is showing; showNext takes the
 * front step and gives it a Finish that, once called, moves on to the following one. Finish holds
 * the State weakly, so destroying the queue ends the chain.
 */
#include "platform/ui/screens/PresentationQueue.h"

#include <deque>
#include <utility>

#include "platform/ui/screens/ViewController.h"

namespace ui {

struct PresentationQueue::State {
    std::deque<Step> pending;
    bool showing { false };
    // Tells a Finish which turn it belongs to, so a late or repeated call cannot end a later turn.
    size_t turn { 0 };
};

PresentationQueue::PresentationQueue()
    : m_state(std::make_shared<State>())
{
}

PresentationQueue::~PresentationQueue() = default;

void PresentationQueue::enqueue(Step step)
{
    if (!step)
        return;
    m_state->pending.push_back(std::move(step));
    if (!m_state->showing)
        showNext(m_state);
}

void PresentationQueue::showNext(const std::shared_ptr<State>& state)
{
    if (state->pending.empty()) {
        state->showing = false;
        return;
    }
    // Taken off the queue before it runs, as the step may call enqueue or Finish before it
    // returns.
    Step step = std::move(state->pending.front());
    state->pending.pop_front();
    state->showing = true;
    size_t turn = ++state->turn;
    std::weak_ptr<State> weak = state;
    step([weak, turn] {
        auto locked = weak.lock();
        if (!locked || locked->turn != turn || !locked->showing)
            return;
        locked->showing = false;
        showNext(locked);
    });
}

void PresentationQueue::enqueuePresentation(
    WeakRef<ViewController> presenter, std::function<Ref<ViewController>()> makeScreen, bool animated)
{
    enqueue([presenter = std::move(presenter), makeScreen = std::move(makeScreen), animated](Finish finish) {
        auto shownFrom = presenter.lock();
        auto controller = shownFrom && makeScreen ? makeScreen() : nullptr;
        if (!controller) {
            finish();
            return;
        }
        controller->setDismissalHandler(finish);
        shownFrom->present(controller, animated);
        // No presenter after present means the screen was refused, so no dismissal will ever end
        // this turn; it is ended here.
        if (!controller->presentingViewController()) {
            controller->setDismissalHandler({});
            finish();
        }
    });
}

bool PresentationQueue::isShowing() const
{
    return m_state->showing;
}

size_t PresentationQueue::pendingCount() const
{
    return m_state->pending.size();
}

} // namespace ui
