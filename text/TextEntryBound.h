#pragma once

#include <string>
#include <string_view>

namespace ui {
class TextView;
class ViewController;
} // namespace ui

// The text entry screens hold what they hand to a design to what one text of it can hold, in the same words
// wherever the text comes from: a paste or typing past it is refused as it is made, and OK refuses a text past it
// (one set from code, as a case change). Main thread.
namespace text_entry_bound {

// Holds the view's typing and pastes to the bound; a refusal is shown over the screen.
void holdToObjectText(ui::TextView&, ui::ViewController& screen);
// Whether the text is past the bound; when it is, the screen shows why and the entry stays.
bool refuses(ui::ViewController& screen, std::string_view text);
// Shows the refusal's words over the screen, unless something is shown over it already (a key held at the bound
// would stack one alert on another).
void showRefusal(ui::ViewController& screen, const std::string& message);

} // namespace text_entry_bound
