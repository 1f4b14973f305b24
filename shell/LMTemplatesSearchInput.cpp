/*
 * Passes search words to the template list's screen through two installable hooks, kept in local
 * statics made at first use; with none installed, applying does nothing and searching returns
 * false.
 */
#include "shell/LMTemplatesSearchInput.h"

namespace shell {

LMTemplatesSearchInput::Apply& LMTemplatesSearchInput::applier()
{
    static Apply s_apply;
    return s_apply;
}

LMTemplatesSearchInput::Search& LMTemplatesSearchInput::searcher()
{
    static Search s_search;
    return s_search;
}

void LMTemplatesSearchInput::apply(ui::ViewController& screen, bool isMemeMode, const std::string& searchWord)
{
    if (applier())
        applier()(screen, isMemeMode, searchWord);
}

bool LMTemplatesSearchInput::search(ui::ViewController& screen, const std::string& word)
{
    return searcher() && searcher()(screen, word);
}

} // namespace shell
