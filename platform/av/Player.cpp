#include "platform/av/Player.h"

#include <algorithm>

#include "platform/av/detail/PlaybackDecoder.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"

namespace av {

namespace {

    // Positions compare with a little slack: clock steps and frame times are summed in different ways.
    constexpr double kSlack = 1e-6;

} // namespace

Ref<Player> Player::create(Ref<PlayerItem> item)
{
    Ref<Player> player = makeRef<Player>(base::PassKey<Player>());
    if (item)
        player->replaceCurrentItem(std::move(item));
    return player;
}

Player::Player(base::PassKey<Player>)
{
}

Player::~Player()
{
    if (m_item)
        m_item->releaseDecoder({});
}

double Player::itemDuration() const
{
    return m_item ? std::max(m_item->duration().seconds(), 0.0) : 0.0;
}

double Player::position() const
{
    base::RunLoop* loop = base::RunLoop::main();
    if (m_atEnd || m_rate == 0 || !loop)
        return m_anchorPosition;
    return m_anchorPosition + (loop->now() - m_anchorClock) * m_rate;
}

void Player::setAnchor(double position)
{
    m_anchorPosition = position;
    base::RunLoop* loop = base::RunLoop::main();
    m_anchorClock = loop ? loop->now() : 0;
}

void Player::replaceCurrentItem(Ref<PlayerItem> item)
{
    finishSeek(false);
    if (m_item)
        m_item->releaseDecoder({});
    m_item = std::move(item);
    m_loop = 0;
    m_atEnd = false;
    m_shownEnd = 0;
    m_currentImage = nullptr;
    setAnchor(0);
    update();
}

void Player::setRate(float rate)
{
    rate = std::max(rate, 0.0f);
    if (rate == m_rate)
        return;
    setAnchor(position());
    m_rate = rate;
    update();
}

std::optional<base::Error> Player::error() const
{
    return m_item ? m_item->error() : std::nullopt;
}

Time Player::currentTime() const
{
    double duration = itemDuration();
    double time = std::clamp(position() - m_loop * duration, 0.0, duration);
    return Time::fromSeconds(time);
}

void Player::seek(Time time, std::function<void(bool)> completion)
{
    finishSeek(false);
    if (!m_item || !time.isValid()) {
        if (completion)
            completion(false);
        return;
    }
    time = std::clamp(time, Time::zero(), m_item->duration());
    m_loop = 0;
    m_atEnd = false;
    setAnchor(time.seconds());
    m_shownEnd = time.seconds();
    m_seekCompletion = std::move(completion);
    m_seekPending = true;
    if (detail::PlaybackDecoder* decoder = this->decoder())
        decoder->seek(time);
    update();
}

void Player::finishSeek(bool finished)
{
    if (!m_seekPending)
        return;
    m_seekPending = false;
    if (auto completion = std::exchange(m_seekCompletion, nullptr))
        completion(finished);
}

void Player::setLooping(base::PassKey<PlayerLooper>, bool looping, std::function<void()> didLoop)
{
    m_looping = looping;
    m_didLoop = std::move(didLoop);
    if (m_item) {
        if (detail::PlaybackDecoder* decoder = this->decoder())
            decoder->setLooping(looping);
    }
    update();
}

detail::PlaybackDecoder* Player::decoder()
{
    if (!m_item)
        return nullptr;
    return m_item->decoder({}, [weak = weak_from_this()] {
        base::RunLoop::postToMain([weak] {
            if (Ref<Player> player = weak.lock())
                player->update();
        });
    });
}

void Player::update()
{
    if (!m_item || m_item->status() == PlayerItem::Status::Failed) {
        m_timer.stop();
        finishSeek(false);
        return;
    }
    detail::PlaybackDecoder* decoder = this->decoder();
    if (decoder)
        decoder->setLooping(m_looping);

    double duration = itemDuration();
    double position = this->position();
    std::optional<double> nextFramePosition;
    bool framesEnded = true;
    if (decoder) {
        detail::PlaybackDecoder::Due due = decoder->takeDue(position);
        if (due.frame) {
            m_currentImage = due.frame->image;
            m_shownEnd = due.frame->loop * duration + (due.frame->time + due.frame->duration).seconds();
            if (m_frameObserver)
                m_frameObserver(m_currentImage);
            finishSeek(true);
        }
        nextFramePosition = due.nextPosition;
        framesEnded = due.ended;
        if (decoder->error()) {
            m_timer.stop();
            finishSeek(false);
            return;
        }
        // A late frame: time stands at the end of the one on screen until it arrives.
        if (!framesEnded && !nextFramePosition && position > m_shownEnd) {
            position = m_shownEnd;
            setAnchor(position);
        }
    }
    if (m_atEnd)
        return;

    double passEnd = (m_loop + 1) * duration;
    bool nothingMoreThisPass = framesEnded || (nextFramePosition && *nextFramePosition >= passEnd - kSlack);
    if (m_looping && !framesEnded && duration > 0) {
        while (position >= passEnd - kSlack) {
            ++m_loop;
            passEnd = (m_loop + 1) * duration;
            base::NotificationCenter::defaultCenter().post(kPlayerItemDidPlayToEndTimeNotification, m_item);
            if (m_didLoop)
                m_didLoop();
            if (!m_looping || !m_item)
                return;
        }
    } else if (position >= passEnd - kSlack) {
        if (nothingMoreThisPass) {
            reachEnd();
            return;
        }
        // The clock reached the end before the last frame was decoded.
        setAnchor(passEnd);
        position = passEnd;
    }
    if (m_rate == 0) {
        m_timer.stop();
        return;
    }
    scheduleNextUpdate(position, nextFramePosition, framesEnded);
}

void Player::scheduleNextUpdate(double position, std::optional<double> nextFramePosition, bool framesEnded)
{
    double passEnd = (m_loop + 1) * itemDuration();
    std::optional<double> event;
    if (nextFramePosition)
        event = *nextFramePosition;
    if (framesEnded || nextFramePosition || position < m_shownEnd)
        event = event ? std::min(*event, passEnd) : passEnd;
    if (!event) {
        // Waiting for the decoder, which wakes the player when a frame arrives.
        m_timer.stop();
        return;
    }
    double delay = std::max(0.0, (*event - position) / m_rate);
    m_timer.start(delay, base::Timer::Repeats::No, [this] { update(); });
}

void Player::reachEnd()
{
    m_timer.stop();
    setAnchor((m_loop + 1) * itemDuration());
    m_atEnd = true;
    Ref<PlayerItem> item = m_item;
    switch (m_actionAtItemEnd) {
    case ActionAtItemEnd::Pause:
        m_rate = 0;
        break;
    case ActionAtItemEnd::None:
        break;
    case ActionAtItemEnd::Advance:
        replaceCurrentItem(nullptr);
        break;
    }
    base::NotificationCenter::defaultCenter().post(kPlayerItemDidPlayToEndTimeNotification, item);
}

} // namespace av
