/*
 * Tracks the centroid of the touches against a movable origin; their difference is the
 * translation. Velocity samples record that translation rather than raw positions, so shifting the
 * origin when fingers join or leave does not register as speed.
 */
#include "platform/ui/gestures/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/touch/Event.h"

namespace ui {

using State = GestureRecognizerState;

gfx::Point PanGestureRecognizer::translation(const View* view) const
{
    return vectorInView(m_centroid - m_origin, view);
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view)
{
    gfx::Point newOrigin = m_centroid - vectorInWindow(translation, view);
    // The finger did not move: the recent samples shift with the origin so the velocity stays.
    m_velocity.shift(m_origin - newOrigin);
    m_origin = newOrigin;
}

gfx::Point PanGestureRecognizer::velocity(const View* view) const
{
    return vectorInView(m_velocity.velocity(), view);
}

void PanGestureRecognizer::rebase(gfx::Point oldCentroid, gfx::Point newCentroid)
{
    // Origin and centroid move equally. If a second finger takes the centroid from x 20 to 60, an
    // origin of 0 becomes 40 and the translation stays 20.
    m_origin = m_origin + (newCentroid - oldCentroid);
    m_centroid = newCentroid;
}

void PanGestureRecognizer::touchesBegan(const TouchSet&, const Event& event)
{
    gfx::Point centroidNow = centroid(touches());
    if (!m_hasOrigin) {
        m_hasOrigin = true;
        m_origin = m_centroid = centroidNow;
    } else {
        rebase(m_centroid, centroidNow);
    }
    m_velocity.addSample(event.timestamp(), m_centroid - m_origin);
    // Too many fingers fail only a pan that has not begun.
    if (state() == State::Possible && numberOfTouches() > m_maximumTouches)
        setState(State::Failed);
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event)
{
    m_centroid = centroid(touches());
    m_velocity.addSample(event.timestamp(), m_centroid - m_origin);
    if (state() == State::Possible) {
        gfx::Point moved = m_centroid - m_origin;
        size_t count = numberOfTouches();
        if (count >= m_minimumTouches && count <= m_maximumTouches && std::hypot(moved.x, moved.y) >= kHysteresis)
            setState(State::Began);
        return;
    }
    setState(State::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& ending, const Event& event)
{
    TouchSet remaining = remainingTouches(ending);
    // Enough fingers remain, so the pan goes on from their centroid without a state request.
    if (remaining.size() >= m_minimumTouches && !remaining.empty()) {
        rebase(m_centroid, centroid(remaining));
        return;
    }
    // touches() still includes the lifting fingers, so the last sample does not jump.
    m_centroid = centroid(touches());
    m_velocity.addSample(event.timestamp(), m_centroid - m_origin);
    setState(state() == State::Possible ? State::Failed : State::Ended);
}

void PanGestureRecognizer::reset()
{
    m_hasOrigin = false;
    m_origin = m_centroid = {};
    m_velocity.clear();
}

} // namespace ui
