#pragma once

#include "platform/av/Forward.h"
#include "platform/base/Ref.h"
#include "platform/ui/Layer.h"

namespace kit {

// A layer that shows a player's current frame, fitted inside its bounds with the aspect ratio kept (the
// video gravity). It takes the player's frame observer: one layer per player. Main thread only.
class PlayerLayer final : public ui::Layer {
public:
    static Ref<PlayerLayer> create(Ref<av::Player> = nullptr);
    ~PlayerLayer() override;

    const Ref<av::Player>& player() const { return m_player; }
    // Shows the new player's frame at once (nothing before its first frame).
    void setPlayer(Ref<av::Player>);

private:
    void detach();

    Ref<av::Player> m_player;
};

} // namespace kit
