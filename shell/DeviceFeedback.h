#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Hook.h"
#include "platform/base/Json.h"

namespace shell {

// How well the device gives touch feedback, and one short vibration that falls back to a system sound where
// the feedback hardware is missing. The device answers its support level privately; a system that does not
// answer (every desktop) has level 0, and its model name decides alone. Main thread.
class DeviceFeedback {
public:
    enum class FeedbackSupportLevel {
        None = 0,
        FirstGeneration = 1,
        Full = 2,
    };

    // The running device: it answers no support level, and its model is the platform's.
    static DeviceFeedback& current();
    // `supportLevelValue` is what the device answers for "_feedbackSupportLevel" (none when it answers
    // nothing); `playSystemSound` plays a numbered system sound.
    DeviceFeedback(std::string modelName, std::optional<base::Json> supportLevelValue,
        std::function<void(unsigned soundId)> playSystemSound);

    // 0 for a missing or non-integer answer; the answer when it is 0 or 1; 2 for any other integer.
    int feedbackSupportLevel() const;
    bool isVibrationSupported() const;
    // Sound 1519 (a short tap) with feedback hardware, sound 4095 (the vibration) without; nothing on a
    // device that cannot vibrate.
    void vibrate() const;

private:
    std::string m_modelName;
    std::optional<base::Json> m_supportLevelValue;
    std::function<void(unsigned)> m_playSystemSound;
};

// The one short vibration the app gives (a tap selecting an object, a rotation entering a hold, the straighten
// dial passing zero). Goes to the device unless a handler is installed. Main thread.
void vibrateDevice();
// Sends vibrations to the handler instead of the device while the registration lives; for hosts and tests.
base::Hook<void()>::Registration installVibrationHandler(std::function<void()>);

} // namespace shell
