#pragma once

#include <string>

#include "platform/base/Hook.h"
#include "platform/ui/Forward.h"

namespace shell {

// The template list belongs to the template catalogue: its owner installs how a search word and the meme
// mode reach its screen, and how a shown list searches again. Without them the inputs are not handed over.
struct LMTemplatesSearchInput {
    using Apply = base::Hook<void(ui::ViewController&, bool isMemeMode, const std::string& searchWord)>;
    // True when the screen is a template list and searched.
    using Search = base::Hook<bool(ui::ViewController&, const std::string& word)>;
    static Apply& applier();
    static Search& searcher();

    static void apply(ui::ViewController&, bool isMemeMode, const std::string& searchWord);
    static bool search(ui::ViewController&, const std::string& word);
};

} // namespace shell
