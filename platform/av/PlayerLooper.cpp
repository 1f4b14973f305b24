/*
 * Turns looping on for a player and off again on destruction, holding the player weakly so the
 * looper does not keep it alive.
 */
#include "platform/av/PlayerLooper.h"

#include "platform/av/Player.h"

namespace av {

Ref<PlayerLooper> PlayerLooper::create(const Ref<Player>& player, Ref<PlayerItem> templateItem)
{
    Ref<PlayerLooper> looper = makeRef<PlayerLooper>(base::PassKey<PlayerLooper>(), player);
    player->replaceCurrentItem(std::move(templateItem));
    // The callback shares only the counter, so it stays valid without referring to the looper.
    player->setLooping({}, true, [count = looper->m_loopCount] { ++*count; });
    return looper;
}

PlayerLooper::PlayerLooper(base::PassKey<PlayerLooper>, const Ref<Player>& player)
    : m_player(player)
{
}

PlayerLooper::~PlayerLooper()
{
    disableLooping();
}

void PlayerLooper::disableLooping()
{
    if (Ref<Player> player = m_player.lock())
        player->setLooping({}, false, nullptr);
    m_player.reset();
}

} // namespace av
