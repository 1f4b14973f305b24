/*
 * Answers with the stored user's account id, treating an empty id as nobody signed in.
 */
#include "shell/AppDataAccountProvider.h"

#include "shell/AppData.h"

namespace shell {

std::optional<std::string> AppDataAccountProvider::accountID() const
{
    if (!m_appData.me || m_appData.me->accountID.empty())
        return std::nullopt;
    return m_appData.me->accountID;
}

} // namespace shell
