#include "platform/av/Player.h"

#include <algorithm>
#include <cmath>

#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/av/AudioOutput.h"
#include "platform/av/TimeRange.h"
#include "platform/av/detail/PlaybackDecoder.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"

namespace av {

namespace {

    // Positions compare with a little slack: clock steps and frame times are summed in different ways.
    constexpr double kSlack = 1e-6;
    // How far ahead of the picture sound is queued, and how far the two may drift before the sound starts
    // again where the picture is (a little more than a frame's time).
    constexpr double kAudioLead = 0.5;
    constexpr double kAudioDrift = 0.05;
    // While sound plays the player wakes at least this often to keep the queue filled.
    constexpr double kAudioRefill = 0.1;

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
    stopAudio();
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
    stopAudio();
    m_audioFailed = false;
    if (m_item)
        m_item->releaseDecoder({});
    m_item = std::move(item);
    m_loop = 0;
    m_atEnd = false;
    m_shownEnd = 0;
    m_currentImage = nullptr;
    m_needsFrame = m_item != nullptr;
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
    m_needsFrame = true;
    m_seekCompletion = std::move(completion);
    m_seekPending = true;
    ++m_seekNumber;
    if (detail::PlaybackDecoder* decoder = this->decoder())
        decoder->seek(time);
    // The decoder may already have the frame when update() looks; the caller still hears of it later, so a
    // seek made right after this one always supersedes it.
    m_seeking = true;
    update();
    m_seeking = false;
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
        stopAudio();
        setAwaitingFrame(false);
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
            m_needsFrame = false;
            m_currentImage = due.frame->image;
            m_shownEnd = due.frame->loop * duration + (due.frame->time + due.frame->duration).seconds();
            if (m_frameObserver)
                m_frameObserver(m_currentImage);
            if (m_seeking && m_seekPending) {
                base::RunLoop::postToMain([weak = weak_from_this(), number = m_seekNumber] {
                    Ref<Player> player = weak.lock();
                    if (player && player->m_seekNumber == number)
                        player->finishSeek(true);
                });
            } else {
                finishSeek(true);
            }
        }
        nextFramePosition = due.nextPosition;
        framesEnded = due.ended;
        if (decoder->error()) {
            m_timer.stop();
            finishSeek(false);
            setAwaitingFrame(false);
            return;
        }
        // A late frame: time stands at the end of the one on screen until it arrives.
        if (!framesEnded && !nextFramePosition && position > m_shownEnd) {
            position = m_shownEnd;
            setAnchor(position);
        }
        // The decoder owes a frame to show now or, while playing, the next one.
        setAwaitingFrame(!framesEnded && !nextFramePosition && (m_needsFrame || (m_rate > 0 && !m_atEnd)));
    } else {
        setAwaitingFrame(false);
    }
    if (m_atEnd) {
        stopAudio();
        return;
    }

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
    syncAudio(position);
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
    if (m_audioPlaying && !m_audioEnded)
        event = std::min(event.value_or(position + kAudioRefill * m_rate), position + kAudioRefill * m_rate);
    if (!event) {
        // Waiting for the decoder, which wakes the player when a frame arrives.
        m_timer.stop();
        return;
    }
    double delay = std::max(0.0, (*event - position) / m_rate);
    m_timer.start(delay, base::Timer::Repeats::No, [this] { update(); });
}

void Player::setAwaitingFrame(bool awaiting)
{
    if (!awaiting)
        m_awaitingFrame.reset();
    else if (!m_awaitingFrame)
        m_awaitingFrame.emplace();
}

void Player::reachEnd()
{
    m_timer.stop();
    setAwaitingFrame(false);
    stopAudio();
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

void Player::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    update();
}

void Player::setAudioOutput(Ref<AudioOutput> output)
{
    stopAudio();
    m_audioOutput = std::move(output);
    update();
}

std::optional<Time> Player::audioTime() const
{
    if (!m_audioPlaying || !m_audioOutput)
        return std::nullopt;
    return Time::fromSeconds(std::max(0.0, m_audioQueuedUntil - m_audioOutput->queuedSeconds()), 48000);
}

void Player::stopAudio()
{
    if (m_audioPlaying && m_audioOutput)
        m_audioOutput->clear();
    m_audioPlaying = false;
    m_audioEnded = false;
    m_audioReader = nullptr;
}

void Player::syncAudio(double position)
{
    bool wanted = !m_muted && !m_audioFailed && m_rate == 1 && !m_atEnd && m_item && m_item->asset()
        && m_item->asset()->firstTrack(MediaType::Audio);
    if (!wanted) {
        stopAudio();
        return;
    }
    if (!m_audioOutput)
        m_audioOutput = AudioOutput::create();
    double duration = itemDuration();
    double time = std::clamp(position - m_loop * duration, 0.0, duration);
    if (m_audioPlaying) {
        double queued = m_audioOutput->queuedSeconds();
        double heard = m_audioQueuedUntil - queued;
        // A sound track shorter than the picture stays silent to the end rather than starting again.
        bool silentPastEnd = m_audioEnded && queued <= 0 && time >= m_audioQueuedUntil - kAudioDrift;
        if (!silentPastEnd && std::abs(heard - time) > kAudioDrift)
            stopAudio();
    }
    bool joining = false;
    if (!m_audioPlaying) {
        m_audioOutput->clear();
        auto reader = AssetReader::create(m_item->asset());
        if (!reader.hasValue())
            return;
        reader.value()->setTimeRange(TimeRange::fromStartToEnd(Time::fromSeconds(time, 48000), m_item->duration()));
        auto added = reader.value()->addAudioOutput(m_audioOutput->sampleRate(), m_audioOutput->channelCount());
        auto started = added.hasValue() ? reader.value()->startReading() : added;
        if (!started.hasValue()) {
            // The picture plays on without its sound.
            base::log("Player: the sound cannot be played: ", started.error().toString());
            m_audioFailed = true;
            return;
        }
        m_audioReader = reader.value();
        m_audioQueuedUntil = time;
        m_audioPlaying = true;
        m_audioEnded = false;
        joining = true;
    }
    while (!m_audioEnded && m_audioQueuedUntil < time + kAudioLead) {
        std::optional<AudioBuffer> buffer = m_audioReader->copyNextAudioBuffer();
        if (!buffer || buffer->samples.empty()) {
            m_audioEnded = true;
            break;
        }
        std::span<const float> samples = buffer->samples;
        double end = (buffer->presentationTime + buffer->duration()).seconds();
        if (joining) {
            // Opening the sound and decoding its start takes a while on a busy machine, and the picture moves on
            // meanwhile: the sound joins it where it is now. Started behind, it would be found out of step at
            // the next look and started over, behind again, for as long as the machine stays busy.
            time = std::clamp(this->position() - m_loop * duration, 0.0, duration);
            if (end <= time) {
                m_audioQueuedUntil = time;
                continue;
            }
            double late = time - buffer->presentationTime.seconds();
            size_t skipped = late > 0 ? size_t(std::llround(late * buffer->sampleRate)) : 0;
            samples = samples.subspan(std::min(samples.size(), skipped * size_t(buffer->channelCount)));
            joining = false;
        }
        m_audioOutput->enqueue(samples);
        m_audioQueuedUntil = end;
    }
}

} // namespace av
