/*
 * Plays a bundled clip in a loop inside a host view: addHost makes the host, start builds the
 * player and its layer there, and layout keeps the layer at the host's size.
 */
#include "cutout/screens/LMCutoutPreviewVideo.h"

#include "platform/av/Player.h"
#include "platform/av/PlayerItem.h"
#include "platform/av/PlayerLooper.h"
#include "platform/base/Bundle.h"
#include "platform/kit/PlayerLayer.h"
#include "platform/ui/View.h"

Ref<ui::View> LMCutoutPreviewVideo::addHost(ui::View& root)
{
    auto host = ui::View::create({});
    host->setAccessibilityIdentifier("cutoutPreviewVideo");
    root.addSubview(host);
    return host;
}

void LMCutoutPreviewVideo::start(ui::View& host)
{
    // A clip that is not in the bundle becomes an empty path.
    auto path = base::Bundle::main().pathForResource("cutout_preview", "mp4").value_or(std::filesystem::path {});
    auto item = av::PlayerItem::create(path);
    mPlayer = av::Player::create(item);
    mPlayerLooper = av::PlayerLooper::create(mPlayer, item);
    mPlayerLayer = kit::PlayerLayer::create(mPlayer);
    mPlayerLayer->setFrame(host.bounds());
    host.layer().addSublayer(mPlayerLayer);
    mPlayer->play();
}

void LMCutoutPreviewVideo::layout(ui::View& host)
{
    // Layout may run before start, when there is no layer yet.
    if (mPlayerLayer)
        mPlayerLayer->setFrame(host.bounds());
}
