#include "shell/DeviceFeedback.h"

#include "platform/ui/window/Device.h"

namespace shell {

DeviceFeedback& DeviceFeedback::current()
{
    // No vibration motor and no system sounds to stand in for one: nothing is ever played.
    static DeviceFeedback device(ui::Device::current().model(), std::nullopt, [](unsigned) {});
    return device;
}

DeviceFeedback::DeviceFeedback(std::string modelName, std::optional<base::Json> supportLevelValue,
    std::function<void(unsigned soundId)> playSystemSound)
    : m_modelName(std::move(modelName))
    , m_supportLevelValue(std::move(supportLevelValue))
    , m_playSystemSound(std::move(playSystemSound))
{
}

int DeviceFeedback::feedbackSupportLevel() const
{
    if (!m_supportLevelValue || !m_supportLevelValue->is_number_integer())
        return 0;
    // Read as unsigned, as the device reports it: negative answers become huge and so count as full.
    auto value = m_supportLevelValue->is_number_unsigned()
        ? m_supportLevelValue->get<std::uint64_t>()
        : static_cast<std::uint64_t>(m_supportLevelValue->get<std::int64_t>());
    return value < 2 ? static_cast<int>(value) : 2;
}

bool DeviceFeedback::isVibrationSupported() const
{
    if (m_modelName.starts_with("iPhone"))
        return true;
    return feedbackSupportLevel() != 0;
}

void DeviceFeedback::vibrate() const
{
    if (!isVibrationSupported())
        return;
    unsigned sound = feedbackSupportLevel() == 0 ? 4095 : 1519;
    if (m_playSystemSound)
        m_playSystemSound(sound);
}

namespace {

    base::Hook<void()>& vibrationHandler()
    {
        static base::Hook<void()> s_handler;
        return s_handler;
    }

} // namespace

void vibrateDevice()
{
    if (auto& handler = vibrationHandler()) {
        handler();
        return;
    }
    DeviceFeedback::current().vibrate();
}

base::Hook<void()>::Registration installVibrationHandler(std::function<void()> handler)
{
    return vibrationHandler().install(std::move(handler));
}

} // namespace shell
