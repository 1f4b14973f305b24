#pragma once

#include "platform/base/Ref.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ViewController;
} // namespace ui

namespace shell::screens {

// The icon edition's home header in place of the tool strip: three large buttons, Magic A.I., Start Photo and
// Blank Canvas. Held by the home's table header; main thread only.
class LMHomeAppIconToolsView final : public ui::View {
public:
    static Ref<LMHomeAppIconToolsView> create();
    LMHomeAppIconToolsView();

    // The hosting home; each button does nothing once it is gone.
    WeakRef<ui::ViewController> containerVC;

    // The AI image creator, pushed onto the home's navigation.
    void onMagicAI();
    // The photo chooser without crop and cut-out, presented by the home.
    void onStartPhoto();
    // The bundle's blank app-icon project in the editor.
    void onBlankCanvas();

    void layoutSubviews() override;

private:
    Ref<ui::Button> m_btnMagicAI;
    Ref<ui::Button> m_btnStartPhoto;
    Ref<ui::Button> m_btnBlankCanvas;
};

} // namespace shell::screens
