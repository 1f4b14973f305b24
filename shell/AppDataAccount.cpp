/*
 * Keeps the account's access tokens in the credential store and counts the AI images made each day
 * in the user defaults. canCreateAIImage reads the daily record before an image is made and
 * addAIImages writes it afterwards; both accept its stamp through dailyAIImageRecordTimestamp, so
 * they agree on which records count. The record carries its own date, so nothing has to reset it
 * at midnight: a stamp from another day makes the old count irrelevant.
 */
#include "shell/AppData.h"

#include "platform/base/Date.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/cloud/Credentials.h"
#include "shell/AccessTokenKeys.h"

namespace shell {

namespace {

    std::optional<std::string> nonEmpty(std::optional<std::string> text)
    {
        if (text && text->empty())
            return std::nullopt;
        return text;
    }

} // namespace

std::optional<std::string> AppData::stringForKey(std::string_view key) const
{
    auto value = userDefaults->object(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::string> AppData::accessToken() const
{
    return m_credentials->token(kAccessTokenKey);
}

std::optional<std::string> AppData::legacyAccessToken() const
{
    return m_credentials->token(kLegacyAccessTokenKey);
}

base::Expected<void> AppData::setAccessToken(const std::optional<std::string>& token)
{
    // No value removes the stored entry, while an empty string is still written as a token. The
    // Expected result carries a failure of either operation to the caller.
    if (!token)
        return m_credentials->removeToken(kAccessTokenKey);
    return m_credentials->setToken(kAccessTokenKey, *token);
}

void AppData::migrateLegacyToken()
{
    auto legacy = nonEmpty(legacyAccessToken());
    if (!legacy)
        return;
    // A current token wins, so the exchange starts only while there is none. Empty strings count
    // as absent on both sides, and the legacy token is left in place here.
    if (nonEmpty(accessToken()))
        return;
    m_legacyTokenExchanger->exchangeLegacyToken(*legacy);
}

const base::Json* AppData::dailyAIImageRecordTimestamp(const base::Json& record) const
{
    // The record is written with a floating-point stamp; any other kind is a record this app did not write.
    auto* timestamp = base::member(record, kLastTimeStamp);
    if (!timestamp || !base::isFloating(*timestamp))
        return nullptr;
    return timestamp;
}

bool AppData::canCreateAIImage(ui::ViewController* screen)
{
    auto record = userDefaults->dictionary(kAppDailyAIImageInfo);
    if (!record || record->empty())
        return true;
    auto* timestamp = dailyAIImageRecordTimestamp(*record);
    if (!timestamp)
        return true;
    if (!base::Date(timestamp->get<double>()).isToday())
        return true;
    auto* count = base::member(*record, kAIImageCount);
    // A missing, empty, malformed or older record lets the image through. Only a stamp from today
    // with an integer count at or above the quota refuses, and refusing also presents the alert.
    if (!count || !base::isInteger(*count))
        return true;
    if (count->get<std::int64_t>() < kDailyAIImageQuota)
        return true;
    presentAIImageLimitAlert(screen);
    return false;
}

AlertRequest AppData::aiImageLimitAlert()
{
    AlertRequest alert;
    alert.title = "Sorry!";
    alert.message = "You have reached today's AI image limit: " + std::to_string(kDailyAIImageQuota)
        + " images can be created per day, because generating images needs costly server resources. "
          "Please come back tomorrow!";
    alert.actions.push_back({ "OK", AlertRequest::Action::Style::Default, nullptr });
    return alert;
}

void AppData::presentAIImageLimitAlert(ui::ViewController* screen)
{
    auto alert = aiImageLimitAlert();
    // The presenter answers whether it took the alert; with no presenter, or a false answer, the
    // text goes to the log instead.
    if (m_presentAlert && m_presentAlert(screen, alert))
        return;
    base::log(alert.title, " ", alert.message.value_or(""));
}

void AppData::addAIImages(OpenAI_SIZE_TYPE size)
{
    std::int64_t increment = rawValue(size) == "1024x1024" ? 1 : 2;
    std::int64_t count = increment;
    if (auto record = userDefaults->dictionary(kAppDailyAIImageInfo)) {
        auto* timestamp = dailyAIImageRecordTimestamp(*record);
        if (timestamp && base::Date(timestamp->get<double>()).isToday()) {
            auto* stored = base::member(*record, kAIImageCount);
            // Today's count grows and any other record starts again: a stored 3 from today becomes
            // 5 after a size other than 1024x1024, whereas a 3 from yesterday becomes 2.
            count = (stored && base::isInteger(*stored) ? stored->get<std::int64_t>() : 0) + increment;
        }
    }
    base::Json record = base::Json::object();
    record[std::string(kLastTimeStamp)] = base::Date::now().secondsSince1970();
    record[std::string(kAIImageCount)] = count;
    userDefaults->set(kAppDailyAIImageInfo, std::move(record));
    (void)userDefaults->synchronize();
}

} // namespace shell
