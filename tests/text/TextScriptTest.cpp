// Text objects on a canvas-like stage driven by UI scripts, as a user would: selection, pinch, handle drags,
// duplicates, undo and redo. Screenshots go to $VANTOR_TEXT_SCREENSHOTS when it is set (to look at them),
// else into a temporary folder.
#include <cstdlib>
#include <gtest/gtest.h>

#include "controls/MidpointSlider.h"
#include "editor/LMBackupManager.h"
#include "platform/base/Bundle.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Window.h"
#include "shell/NotificationNames.h"
#include "tests/platform/host/HostTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"
#include "text/LMEditBubbleTextVC.h"
#include "text/LMEditMemeTextVC.h"
#include "text/LMEditTextVC.h"
#include "text/LMEnterMemeTextVC.h"
#include "text/LMEnterTextVC.h"
#include "text/LMFontPickerVC.h"
#include "text/LMTextObjectView.h"
#include "text/ZZYLabel.h"

namespace {

using host::testing::HostTest;
using testing_support::viewById;

// A backdrop drawn in code, so no picture file is needed. The gradient's ends differ only in y, so
// the colour runs from top to bottom.
Ref<gfx::Image> photo(gfx::Size size)
{
    auto bitmap = gfx::BitmapContext::create(size, 1).value();
    auto& context = bitmap->context();
    context.drawLinearGradient(
        gfx::Gradient({ gfx::Color(0.35, 0.55, 0.8), gfx::Color(0.95, 0.75, 0.45) }), { 0, 0 }, { 0, size.height });
    return bitmap->makeImage();
}

// Four bands, each 10 high, fill the 40 by 40 image: even ones are yellow and odd ones pink, so i
// = 1 paints pink from y 10 to 20.
Ref<gfx::Image> stripes()
{
    auto bitmap = gfx::BitmapContext::create({ 40, 40 }, 1).value();
    auto& context = bitmap->context();
    for (int i = 0; i < 4; ++i) {
        context.setFillColor(i % 2 ? gfx::Color(0.9, 0.2, 0.5) : gfx::Color(1, 0.85, 0.1));
        context.fillRect({ 0, i * 10.0, 40, 10 });
    }
    return bitmap->makeImage();
}

// Puts a meme text dialog's texts into the stage's two captions, while the stage lives.
struct CaptionTexts final : LMEnterMemeTextVCDelegate {
    explicit CaptionTexts(WeakRef<ui::ViewController> stage)
        : stage(std::move(stage))
    {
    }
    // Defined after TextHostScreen, because the body casts to that class and uses its captions,
    // which needs the complete type.
    void onSubmit(
        LMEnterMemeTextVC&, const std::optional<std::string>& top, const std::optional<std::string>& bottom) override;
    // Weak, so that a dialog's delegate does not keep the screen alive.
    WeakRef<ui::ViewController> stage;
};

// A stage with four text objects of every look and a row of buttons standing in for the editing screen's.
class TextHostScreen final : public ui::ViewController, public LMTextObjectViewDelegate {
public:
    // In order of creation, which the tests rely on: 0 is the plain text, 1 the bubble, 2 the
    // curved one, 3 the filled one, and 4 whatever a script adds first.
    std::vector<Ref<LMTextObjectView>> objects;
    // Parent of the text objects and of the meme captions, so their frames are relative to it and
    // not to the screen.
    Ref<ui::View> stage;
    int editRequests { 0 };

    void viewDidLoad() override
    {
        view().setBackgroundColor(gfx::Color::fromWhite(0.15));
        stage = ui::ImageView::create(photo({ 390, 700 }));
        // Covers y 60 to 760. The buttons at y 10 and 770 lie outside it, while those at 680 and
        // 720 lie over its lower part and are added later, so they are in front.
        stage->setFrame({ 0, 60, 390, 700 });
        // Touches have to get through the image view to reach the text objects inside it.
        stage->setUserInteractionEnabled(true);
        stage->setAccessibilityIdentifier("stage");
        view().addSubview(stage);

        auto plain = add({ 30, 20, 330, 120 }, "Outline &\nshadow");
        plain->setFont(text::Font::named("Anton-Regular", 44));
        plain->setFillColor(gfx::Color(1, 0.85, 0.1));
        plain->updateFill();
        plain->setOutlineColor(gfx::Color(0.1, 0.1, 0.3));
        // The text panel test compares against this 6 to see that the outline has grown, so the
        // two belong together.
        plain->setOutlineWidth(6);
        plain->updateOutline();
        plain->setShadowDistance(6);
        plain->updateShadow();
        plain->setShadowRadius(4);
        plain->setEnableBackground(true);
        plain->setTextBackgroundColor(gfx::Color(1, 1, 1, 0.35));
        plain->setBackgroundCornerRadius(12);
        plain->setText("Outline &\nshadow");
        plain->setAccessibilityIdentifier("plainText");

        auto bubble = add({ 40, 190, 200, 200 }, "");
        // Both the copy made by the duplicate script and the test's check of its type start from
        // this talk bubble.
        bubble->setBubbleType(LM_BUBBLE_TYPE::talk);
        bubble->updateBubbleType();
        bubble->setOutlineWidth(3);
        bubble->updateOutline();
        bubble->setText("Hello there!");
        bubble->setAccessibilityIdentifier("bubbleText");

        auto curved = add({ 60, 420, 270, 120 }, "");
        curved->setFont(text::Font::named("Bangers-Regular", 40));
        curved->setFillColor(gfx::Color(0.95, 0.3, 0.3));
        curved->setOutlineColor(gfx::Color::white());
        curved->setOutlineWidth(3);
        curved->setText("Curved text");
        curved->updateFill();
        curved->setCurveAngle(140);
        curved->updateOutline();
        curved->setAccessibilityIdentifier("curvedText");

        auto filled = add({ 60, 560, 270, 110 }, "");
        filled->setFont(text::Font::named("Anton-Regular", 60));
        filled->setText("FILLED");
        filled->setFillImage(stripes());
        filled->updateFill();
        filled->setOutlineColor(gfx::Color::black());
        filled->setOutlineWidth(2);
        filled->updateOutline();
        filled->setAccessibilityIdentifier("filledText");

        addButton("duplicate", 10, [this] { duplicateSelected(); });
        // Each text object has its own backup manager, so undo and redo walk the history of the
        // selected object alone. With nothing selected the buttons do nothing.
        addButton("undo", 140, [this] {
            if (auto* o = selected())
                o->backupManager()->undo();
        });
        addButton("redo", 270, [this] {
            if (auto* o = selected())
                o->backupManager()->redo();
        });
        addButton(
            "redOutline", 10,
            [this] {
                if (auto* o = selected()) {
                    // The record is made before the change and is given the new colour, while the
                    // object still has the old one. The font and spacing actions work the other
                    // way round: they change the object first and then hand over the old value.
                    o->backupOutlineColor(gfx::Color(0.9, 0.1, 0.1));
                    o->setOutlineColor(gfx::Color(0.9, 0.1, 0.1));
                    o->updateOutline();
                }
            },
            770);
        addButton(
            "font", 270,
            [this] {
                // The picker gets the current font to start from. The choice does not come back
                // here but through the notification observed below.
                if (auto* o = selected())
                    LMFontPickerVC::open(*this, o->font());
            },
            770);
        // As the text tool panel does: a picked face goes to the selected text, with one undo record.
        m_fontObserver = base::NotificationCenter::defaultCenter().addObserver(
            shell::updateTextFontNameNotification, [this](const base::Notification& note) {
                // The pointer form of any_cast gives null for a payload that is not a string, so
                // such a notification is ignored instead of throwing.
                auto* name = std::any_cast<std::string>(&note.object);
                auto* object = selected();
                if (!name || !object)
                    return;
                // Read before the change, because backupFont() is given the font to go back to.
                auto before = object->font();
                object->setFontName(*name);
                object->backupFont(before);
            });
        addButton(
            "panel", 10, [this] { openPanel(); }, 720);
        addButton(
            "bubbles", 140, [this] { openBubbles(); }, 720);
        addButton(
            "meme", 270, [this] { openMemeDialog(); }, 720);
        addButton(
            "memeSettings", 270, [this] { openMemeSettings(); }, 680);
        addButton(
            "spacing", 140,
            [this] {
                if (auto* o = selected()) {
                    // The old spacing has to be read before it is overwritten with 8; it is what
                    // undo returns to, and the first script test expects 0 again afterwards.
                    double before = o->letterSpacing();
                    o->setLetterSpacing(8);
                    o->updateText(true);
                    o->backupLetterSpacing(before);
                }
            },
            770);
    }

    // Returns the first selected object in order of creation, or null if there is none, which
    // callers have to check. The buttons act on the expected object only while a single one is
    // selected, so code that adds an object hides the handles of the others.
    LMTextObjectView* selected()
    {
        for (auto& object : objects) {
            if (object->isSelected())
                return object.get();
        }
        return nullptr;
    }

    // As the canvas does: the entry screen edits the text, and its completion restyles the object.
    ~TextHostScreen() override { base::NotificationCenter::defaultCenter().removeObserver(m_fontObserver); }

    // Counts the request, then presents the entry screen filled with the object's present text,
    // font, alignment and underline. Nothing is written to the object until the completion runs.
    void textObjectViewDidSelectEdit(LMTextObjectView& object) override
    {
        ++editRequests;
        LMEnterTextVC::registerScene();
        auto entry = LMPhotoEditBaseVC::instantiate<LMEnterTextVC>();
        entry->setInputs({ object.text(), object.font(), object.textAlignment(), object.underlineEnabled() });
        // The completion may run after the object is gone, so it holds a weak reference and
        // returns without effect when locking fails.
        WeakRef<ui::View> weak = object.weak_from_this();
        entry->setOnCompletion([weak](const std::string& text, const std::string& fontName,
                                   text::TextAlignment alignment, bool underline) {
            auto view = std::static_pointer_cast<LMTextObjectView>(weak.lock());
            if (!view)
                return;
            view->setTextAlignment(alignment);
            view->setUnderlineEnabled(underline);
            view->setFontName(fontName);
            view->setText(text);
        });
        entry->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
        entry->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
        present(entry, true);
    }

    // As the canvas does for a selected plain text: the text tool panel at the bottom of the screen.
    void openPanel()
    {
        auto* object = selected();
        if (!object)
            return;
        LMEditTextVC::registerScene();
        auto panel = controls::LMToolBaseVC::instantiate<LMEditTextVC>(LMEditTextVC::kClassName);
        // selected() returns a plain pointer, so shared ownership is taken from the object itself
        // before it is handed to the panel.
        panel->setInputs({ std::static_pointer_cast<LMTextObjectView>(object->shared_from_this()), {} });
        auto navigation = base::makeRef<ui::NavigationController>(panel);
        navigation->setNavigationBarHidden(true);
        // Containment goes in a fixed order: the child controller is added, its view is placed in
        // the hierarchy, and only then is it told that the move is complete.
        addChild(navigation);
        // A strip 188 high along the bottom edge; in a view 844 high it would start at y 656.
        navigation->view().setFrame({ 0, view().bounds().height() - 188, view().bounds().width(), 188 });
        navigation->view().setAccessibilityIdentifier("navBottomTool");
        view().addSubview(navigation->viewRef());
        navigation->didMoveToParent(this);
        bottomNavigation = navigation;
    }

    // The navigation opened last, replaced by each openPanel() or hostAtBottom() call. It is null
    // until one of them has run.
    Ref<ui::NavigationController> bottomNavigation;
    // What this screen installed for the panels (the bubble picker's canvas, the meme captions' actions).
    base::HookRegistrations hooks;

    // The bubble picker at the bottom; an entered text becomes a new bubble, selected, with its panel.
    void openBubbles()
    {
        // Presented from this screen; an entered text becomes a bubble here.
        class Actions final : public LMBubbleCanvasActions {
        public:
            // Holds the screen weakly, so the installed hook does not extend the screen's life;
            // text entered after the screen has gone is dropped.
            explicit Actions(WeakRef<ui::ViewController> screen)
                : m_screen(std::move(screen))
            {
            }
            WeakRef<ui::ViewController> presenter() const override { return m_screen; }
            void addText(const std::string& text, const std::string& fontName, text::TextAlignment, bool,
                LM_BUBBLE_TYPE kind) override
            {
                if (auto screen = std::static_pointer_cast<TextHostScreen>(m_screen.lock()))
                    screen->addBubble(text, fontName, kind);
            }

        private:
            WeakRef<ui::ViewController> m_screen;
        };
        // Installed before the picker exists, so the actions are there from its start. The
        // registration is kept in hooks, which the test clears when the script is done.
        hooks.add(LMEditTextBubblesVC::canvasHook().install(std::make_shared<Actions>(weak_from_this())));
        LMEditTextBubblesVC::registerScene();
        auto picker = controls::LMToolBaseVC::instantiate<LMEditTextBubblesVC>(LMEditTextBubblesVC::kClassName);
        hostAtBottom(picker);
    }

    // Reached through the picker's actions, so openBubbles() has already set bottomNavigation,
    // which is used here without a null check. The style is applied before the text, and the
    // bubble's panel is then pushed on top of the picker.
    void addBubble(const std::string& text, const std::string& fontName, LM_BUBBLE_TYPE kind)
    {
        auto bubble = add({ 120, 380, 200, 200 }, "");
        bubble->setAccessibilityIdentifier("newBubble");
        bubble->setBubbleType(kind);
        bubble->updateBubbleType();
        bubble->setFontName(fontName);
        bubble->setText(text);
        // add() has already put the new bubble in the list, so its handles are hidden here too.
        // They have to be shown after the loop.
        for (auto& other : objects)
            other->hideEditingHandles(true);
        bubble->showEditingHandles(true);
        LMEditBubbleTextVC::registerScene();
        auto panel = controls::LMToolBaseVC::instantiate<LMEditBubbleTextVC>(LMEditBubbleTextVC::kClassName);
        panel->setTextObj(bubble);
        bottomNavigation->pushViewController(panel, false);
    }

    // Standard meme captions over the stage, standing in for the canvas's.
    Ref<ZZYLabel> topCaption, bottomCaption;

    // Makes one caption with a margin of 10 on both sides of the 390 wide stage. With y at 600 it
    // ends at 680, inside the stage's height of 700.
    Ref<ZZYLabel> caption(double y)
    {
        auto label = ZZYLabel::create({ 10, y, 370, 80 });
        label->setNumberOfLines(0);
        label->setTextAlignment(text::TextAlignment::Center);
        label->setFont(text::Font::named("Anton-Regular", 40));
        label->setTextColor(ui::DynamicColor(gfx::Color::white()));
        label->outlineColor = gfx::Color::black();
        label->outlineWidth = 5;
        stage->addSubview(label);
        return label;
    }

    void openMemeDialog()
    {
        // The captions are made on the first opening and kept, so a later dialog starts with the
        // texts and sizes they have by then.
        if (!topCaption) {
            topCaption = caption(10);
            bottomCaption = caption(600);
        }
        LMEnterMemeTextVC::registerScene();
        auto dialog = LMPhotoEditBaseVC::instantiate<LMEnterMemeTextVC>();
        dialog->memeStyle = shell::MEME_STYLE::_STANDARD;
        dialog->strTop = topCaption->text();
        dialog->strBottom = bottomCaption->text();
        // The texts return through this delegate, which writes them into the same two captions the
        // dialog was filled from.
        dialog->setDelegate(base::makeRef<CaptionTexts>(weak_from_this()));
        dialog->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
        dialog->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
        present(dialog, true);
    }

    // openMemeDialog() must have run before, since it creates both captions and they are read here
    // without a check.
    void openMemeSettings()
    {
        // The standard captions of this screen, resized as the panel's sliders move.
        class Actions final : public LMMemeCanvasActions {
        public:
            explicit Actions(WeakRef<ui::ViewController> screen)
                : m_screen(std::move(screen))
            {
            }
            std::optional<shell::MEME_STYLE> memeStyle() const override { return shell::MEME_STYLE::_STANDARD; }
            void setMemeTextSizes(double top, double bottom) override
            {
                if (auto screen = std::static_pointer_cast<TextHostScreen>(m_screen.lock())) {
                    // Only the size changes: a top size of 56 keeps the caption's face and draws
                    // it at 56.
                    screen->topCaption->setFont(screen->topCaption->font().withSize(top));
                    screen->bottomCaption->setFont(screen->bottomCaption->font().withSize(bottom));
                }
            }

        private:
            WeakRef<ui::ViewController> m_screen;
        };
        hooks.add(memeCanvasActions().install(std::make_shared<Actions>(weak_from_this())));
        LMEditMemeTextVC::registerScene();
        auto panel = controls::LMToolBaseVC::instantiate<LMEditMemeTextVC>(LMEditMemeTextVC::kClassName);
        // The present sizes may already differ from the defaults. The default of 40 repeats the
        // size caption() gives a new label, so the two have to change together.
        panel->setInputs({ .topTextSize = topCaption->font().pointSize(),
            .bottomTextSize = bottomCaption->font().pointSize(),
            .defaultTopTextSize = 40,
            .defaultBottomTextSize = 40,
            .textFont = topCaption->font(),
            .textColor = gfx::Color::white() });
        hostAtBottom(panel);
    }

    // Wraps the controller in a navigation controller without a bar, so that further panels can be
    // pushed, and keeps the same containment order as openPanel().
    void hostAtBottom(Ref<ui::ViewController> root)
    {
        auto navigation = base::makeRef<ui::NavigationController>(root);
        navigation->setNavigationBarHidden(true);
        addChild(navigation);
        navigation->view().setFrame({ 0, view().bounds().height() - 188, view().bounds().width(), 188 });
        view().addSubview(navigation->viewRef());
        navigation->didMoveToParent(this);
        bottomNavigation = navigation;
    }

    // The one place where new text objects are made: it wires up the delegate, puts the object on
    // the stage and records it in the list. It calls shared_from_this(), so the screen must
    // already be owned by a Ref, as open() arranges.
    Ref<LMTextObjectView> add(gfx::Rect frame, const std::string&)
    {
        auto object = LMTextObjectView::create(frame);
        object->setSuperViewSize({ 360, 670 });
        // Two casts are needed because shared_from_this() yields a pointer to a base that knows
        // nothing of the delegate interface; the way there leads through this class, which
        // inherits both.
        object->setTextDelegate(std::static_pointer_cast<LMTextObjectViewDelegate>(
            std::static_pointer_cast<TextHostScreen>(shared_from_this())));
        stage->addSubview(object);
        objects.push_back(object);
        return object;
    }

private:
    // The callback captures this, so the destructor has to remove the observer with this id, or a
    // later notification would reach a destroyed screen.
    base::ObserverId m_fontObserver {};

    void duplicateSelected()
    {
        auto* source = selected();
        if (!source)
            return;
        auto copy = source->makeCopy();
        // Shifted by 30 both ways, so the source stays partly visible and can still be touched.
        copy->setCenter({ source->center().x + 30, source->center().y + 30 });
        // Named before it joins the list, so the number is also its index: the first copy beside
        // the four built objects is "copy4".
        copy->setAccessibilityIdentifier("copy" + std::to_string(objects.size()));
        stage->addSubview(copy);
        objects.push_back(copy);
        // Moves the selection handles from the source to the copy, so the next button press works
        // on the copy.
        source->hideEditingHandles(true);
        copy->showEditingHandles(true);
    }

    // The title doubles as the accessibility identifier. With a width of 120, the columns at x 10,
    // 140 and 270 leave gaps of 10 and end at 390.
    void addButton(const std::string& name, double x, std::function<void()> action, double y = 10)
    {
        auto button = ui::Button::create(ui::ButtonType::System, { x, y, 120, 40 });
        button->setTitle(name);
        button->setAccessibilityIdentifier(name);
        button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
        view().addSubview(button);
    }
};

// A missing text clears its caption instead of leaving the old one. Both captions exist by now,
// because openMemeDialog() creates them before it makes this delegate.
void CaptionTexts::onSubmit(
    LMEnterMemeTextVC&, const std::optional<std::string>& top, const std::optional<std::string>& bottom)
{
    if (auto screen = std::static_pointer_cast<TextHostScreen>(stage.lock())) {
        screen->topCaption->setText(top.value_or(""));
        screen->bottomCaption->setText(bottom.value_or(""));
    }
}

class TextScriptTest : public HostTest {
protected:
    Ref<TextHostScreen> open()
    {
        // Must precede show(), as the screen asks for its bundled faces by name while it loads.
        text::FontRegistry::the().registerBundleFonts(base::Bundle::main().resourcePath());
        auto screen = base::makeRef<TextHostScreen>();
        show(screen);
        return screen;
    }

    // Takes a file name within the "text" fixture folder and plays that script against the screen
    // shown by open(), so open() has to come first.
    void runScript(const std::string& name)
    {
        host::testing::runFixtureScript(*host, shots.path(), "VANTOR_TEXT_SCREENSHOTS", "text/" + name);
    }

    testing_support::TempHome shots;
};

TEST_F(TextScriptTest, LooksSelectionDuplicateUndoAndRedo)
{
    auto screen = open();
    runScript("text-objects.vui");
    // Four built objects and one duplicate. Asserted because index 4 is read just below.
    ASSERT_EQ(screen->objects.size(), 5u);
    auto& bubble = *screen->objects[1];
    auto& copy = *screen->objects[4];
    // Shows that the script duplicated the talk bubble and that the copy kept its type.
    EXPECT_EQ(copy.bubbleType(), LM_BUBBLE_TYPE::talk);
    EXPECT_NEAR(copy.bounds().width(), bubble.bounds().width(), 1e-6);
    EXPECT_GE(screen->editRequests, 1);
    // The red outline was undone and redone on the copy; the spacing was undone.
    ASSERT_TRUE(copy.outlineColor());
    EXPECT_NEAR(copy.outlineColor()->red, 0.9, 1e-9);
    EXPECT_EQ(copy.letterSpacing(), 0);
}

TEST_F(TextScriptTest, FontPickerRestylesTheSelectedText)
{
    auto screen = open();
    // Fetched before the script runs, to compare with the face the object has afterwards.
    auto before = screen->objects[2]->font();
    runScript("font-picker.vui");
    auto& curved = *screen->objects[2];
    ASSERT_TRUE(curved.font());
    EXPECT_NE(curved.font()->fontName(), before->fontName());
    // One pick leaves exactly one undo record, made by the notification callback in viewDidLoad().
    EXPECT_EQ(curved.backupManager()->pathArray.size(), 1u);
    LMFontPickerVC::releaseShared();
}

TEST_F(TextScriptTest, TextPanelToolsChangeTheSelectedText)
{
    auto screen = open();
    runScript("text-panel.vui");
    auto& plain = *screen->objects[0];
    // The cast gives null if another controller is on top, so the script has to end on the text
    // panel itself.
    auto* panel = dynamic_cast<LMEditTextVC*>(screen->bottomNavigation->topViewController());
    ASSERT_TRUE(panel);
    EXPECT_NE(viewById<controls::MidpointSlider>(*panel, "curveSlider").currentValue(), 0)
        << viewById<ui::Label>(*panel, "lblCurveValue").text();
    // Checked apart from the slider, so a slider that moves without changing the object still
    // fails.
    EXPECT_NE(plain.curveAngle(), 0);
    EXPECT_TRUE(plain.textAnimation());
    // The object starts at 6, so only a raised outline passes.
    EXPECT_GT(plain.outlineWidth(), 6);
    EXPECT_TRUE(plain.enableShadow());
}

TEST_F(TextScriptTest, BubbleFromThePickerWithItsPanel)
{
    auto screen = open();
    runScript("bubble-picker.vui");
    ASSERT_EQ(screen->objects.size(), 5u);
    // The picked bubble is the first object added after the four built ones. Its kind and text
    // went through the hook's addText() into addBubble().
    auto& bubble = *screen->objects[4];
    EXPECT_EQ(bubble.bubbleType(), LM_BUBBLE_TYPE::thought);
    EXPECT_EQ(bubble.text(), "Think big");
    EXPECT_TRUE(bubble.isFlipHorizontal());
    // Takes the bubble actions out again while the screen still exists.
    screen->hooks.clear();
}

TEST_F(TextScriptTest, MemeDialogAndSettingsPanel)
{
    auto screen = open();
    runScript("meme-text.vui");
    EXPECT_EQ(screen->topCaption->text(), "WHEN THE BUILD");
    EXPECT_EQ(screen->bottomCaption->text(), "PASSES");
    // Both captions start at 40, so a larger size shows that the settings panel reached the top
    // one through setMemeTextSizes().
    EXPECT_GT(screen->topCaption->font().pointSize(), 40);
    screen->hooks.clear();
}

TEST_F(TextScriptTest, EntryScreenEditsTheText)
{
    auto screen = open();
    runScript("text-entry.vui");
    auto& plain = *screen->objects[0];
    // Text, alignment and underline all arrive through the completion set in
    // textObjectViewDidSelectEdit(), so together they show that it ran on the right object.
    EXPECT_EQ(plain.text(), "OUTLINE &\nSHADOW!");
    EXPECT_EQ(plain.textAlignment(), text::TextAlignment::Left);
    EXPECT_TRUE(plain.underlineEnabled());
}

} // namespace
