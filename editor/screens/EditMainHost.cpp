/*
 * Goes from the panel to its navigation controller and casts that controller's parent, returning
 * an empty reference when either step fails.
 */
#include "editor/screens/EditMainHost.h"

#include "editor/screens/LMEditMainVC.h"
#include "platform/ui/screens/NavigationController.h"

WeakRef<LMEditMainVC> editMainHosting(ui::ViewController& panel)
{
    auto* navigation = panel.navigationController();
    auto* main = navigation ? dynamic_cast<LMEditMainVC*>(navigation->parent()) : nullptr;
    if (!main)
        return {};
    return std::static_pointer_cast<LMEditMainVC>(main->shared_from_this());
}
