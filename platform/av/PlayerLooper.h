#pragma once

#include <memory>

#include "platform/base/Ref.h"

namespace av {

class Player;
class PlayerItem;

// Keeps a player repeating one item for as long as the looper lives: the item becomes the player's item and
// starts over at its end (its end notification is still posted each time). Main thread.
class PlayerLooper {
public:
    static Ref<PlayerLooper> create(const Ref<Player>&, Ref<PlayerItem> templateItem);

    PlayerLooper(base::PassKey<PlayerLooper>, const Ref<Player>&);
    ~PlayerLooper();
    PlayerLooper(const PlayerLooper&) = delete;
    PlayerLooper& operator=(const PlayerLooper&) = delete;

    // How often the item has started over.
    int loopCount() const { return *m_loopCount; }
    // The current pass plays to its end, where the player does what its end action says.
    void disableLooping();

private:
    WeakRef<Player> m_player;
    std::shared_ptr<int> m_loopCount { std::make_shared<int>(0) };
};

} // namespace av
