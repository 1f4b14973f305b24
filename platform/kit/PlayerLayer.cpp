#include "platform/kit/PlayerLayer.h"

#include "platform/av/Player.h"
#include "platform/ui/LayerState.h"

namespace kit {

Ref<PlayerLayer> PlayerLayer::create(Ref<av::Player> player)
{
    auto layer = base::makeRef<PlayerLayer>();
    layer->setContentsGravity(ui::ContentsGravity::ResizeAspect);
    layer->setPlayer(std::move(player));
    return layer;
}

PlayerLayer::~PlayerLayer()
{
    detach();
}

void PlayerLayer::detach()
{
    if (m_player)
        m_player->setFrameObserver({});
}

void PlayerLayer::setPlayer(Ref<av::Player> player)
{
    if (player == m_player)
        return;
    detach();
    m_player = std::move(player);
    setContents(m_player ? m_player->currentImage() : nullptr);
    if (!m_player)
        return;
    // The player may outlive the layer; the weak link keeps it from drawing into a dead one.
    std::weak_ptr<Layer> weakLayer = weak_from_this();
    m_player->setFrameObserver([weakLayer](const Ref<gfx::Image>& image) {
        if (auto layer = weakLayer.lock())
            layer->setContents(image);
    });
}

} // namespace kit
