#pragma once

#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/Size.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/screens/ViewController.h"
#include "shell/CustomCanvasSize.h"

namespace ui {
class Button;
}

// The custom canvas size dialog: a width and a height typed as digits. OK with a size the canvas can take
// reports it to the delegate after the dialog is gone; an empty field, a side of 0 or a size past the
// limits gets the "Sorry" alert and the dialog stays. Scene "LMCustomCanvasSizeVC" of "Design". Main thread.
class LMCustomCanvasSizeVC : public ui::ViewController,
                             public ui::TextFieldDelegate,
                             public shell::LMCustomCanvasSizeInputReceiver {
public:
    static constexpr const char* kStoryboardName = shell::kCustomCanvasSizeStoryboard;
    static constexpr const char* kClassName = shell::kCustomCanvasSizeScene;
    static constexpr const char* kEmptyMessage = "Please enter Canvas Size";

    WeakRef<LMCustomeCanvasSizeVCDelegate> delegate;

    void loadView() override;
    void viewDidLoad() override;
    void setupDialog();
    void onCancel();
    void onOk() { confirmSize(); }
    void confirmSize();
    void reportSize();
    static bool isDigitsOnly(std::string_view);
    void setSizeDelegate(WeakRef<LMCustomeCanvasSizeVCDelegate> sizeDelegate) override { delegate = sizeDelegate; }

    bool textFieldShouldChangeCharacters(ui::TextField&, text::TextRange, std::string_view replacement) override;
    bool textFieldShouldReturn(ui::TextField&) override;

private:
    Ref<ui::View> viewContainer;
    Ref<ui::TextField> txfWidth;
    Ref<ui::TextField> txfHeight;
    Ref<ui::Button> btnCancel;
    Ref<ui::Button> btnOk;

    void showSorry(const char* message);
};
