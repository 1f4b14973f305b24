#include "catalogues/screens/CatalogueScreenGroups.h"

#include "catalogues/screens/LMTemplatesVC.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/screens/ShellScenes.h"

base::HookRegistrations registerTemplateChooserScreens()
{
    ui::Storyboard::registerScene(std::string(LMTemplatesVC::kStoryboardName), std::string(LMTemplatesVC::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMTemplatesVC>()); });
    using Input = shell::screens::LMTemplatesSearchInput;
    base::HookRegistrations hooks;
    hooks.add(Input::applier().install([](ui::ViewController& screen, bool isMemeMode, const std::string& word) {
        if (auto* chooser = dynamic_cast<LMTemplatesVC*>(&screen)) {
            chooser->isMemeMode = isMemeMode;
            chooser->templateSearchWord = word;
        }
    }));
    hooks.add(Input::searcher().install([](ui::ViewController& screen, const std::string& word) {
        auto* chooser = dynamic_cast<LMTemplatesVC*>(&screen);
        if (!chooser)
            return false;
        chooser->search(word);
        return true;
    }));
    return hooks;
}
