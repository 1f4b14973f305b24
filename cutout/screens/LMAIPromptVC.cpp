/*
 * Carries what the prompt-based AI screens share: the text field, the suggestion and style strips,
 * and the service calls behind them. A subclass calls addPromptAndStrips while building its view
 * and setUpPromptAndStrips once it has loaded, which wires the strips and requests their contents.
 * Tapping or picking a style changes mSelectedStyle, which the cells mark and the subclass reads
 * for its prompt. generate and removeBackground then do the asynchronous work. The callbacks hold
 * the screen weakly, so a late answer leaves a closed screen alone and at most takes down the
 * progress indicator.
 */
#include "cutout/screens/LMAIPromptVC.h"

#include "cutout/LMAIGeneration.h"
#include "cutout/LMCutoutHelper.h"
#include "cutout/LMCutoutProAPIHelper.h"
#include "cutout/screens/LMAICustomAlertVC.h"
#include "cutout/screens/LMAIScreenViews.h"
#include "cutout/screens/LMAIStripCell.h"
#include "cutout/screens/LMAIStyleListVC.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/kit/PlaceholderTextView.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/window/TextInput.h"
#include "services/LMAPIHelper.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/LMTapticEngine.h"
#include "shell/NamedColors.h"

using namespace aiviews;

// The mode is derived from the app target once, when the screen is made.
LMAIPromptVC::LMAIPromptVC()
    : mAICreateMode(cutout::createModeFor(shell::AppData::shared().appTarget))
{
}

// The strips were given plain pointers to this screen. Clearing them keeps a strip that outlives
// the screen from calling into a destroyed object.
LMAIPromptVC::~LMAIPromptVC()
{
    for (auto* weak : { &suggestionCollectionView, &styleCollectionView }) {
        if (auto view = weak->lock()) {
            view->setDataSource(nullptr);
            view->setDelegate(nullptr);
        }
    }
}

// newStyle, when set, takes index 0 and shifts the loaded list by one, so index 3 then reads
// templates[2]. Returns null past the end or without a list. The pointer leads into newStyle or
// mAIStyles and must not be kept across a change of either.
const shell::LMTemplate* LMAIPromptVC::styleAtIndex(size_t index) const
{
    if (newStyle) {
        if (index == 0)
            return &*newStyle;
        --index;
    }
    if (!mAIStyles || index >= mAIStyles->templates.size())
        return nullptr;
    return &mAIStyles->templates[index];
}

size_t LMAIPromptVC::numberOfItems(ui::CollectionView& view, size_t)
{
    // The strips share this data source and are told apart by address. An expired reference locks
    // to null and so matches no view.
    if (&view == suggestionCollectionView.lock().get())
        return mSuggestions.size();
    // Has to agree with styleAtIndex, which places the extra style in front of the list.
    if (&view == styleCollectionView.lock().get())
        return (mAIStyles ? mAIStyles->templates.size() : 0) + (newStyle ? 1 : 0);
    return 0;
}

Ref<ui::CollectionViewCell> LMAIPromptVC::cellForItem(ui::CollectionView& view, ui::IndexPath path)
{
    auto cell = view.dequeueReusableCell(LMAIStripCell::kReuseIdentifier, path);
    auto* item = dynamic_cast<LMAIStripCell*>(cell.get());
    if (!item)
        return cell;
    // Cells are reused, so one hidden for an earlier item must be made visible again.
    item->setHidden(false);
    if (&view == suggestionCollectionView.lock().get()) {
        if (path.item < mSuggestions.size())
            item->showSuggestion(mSuggestions[path.item]);
        else
            item->setHidden(true);
        return cell;
    }
    auto* style = styleAtIndex(path.item);
    if (!style) {
        item->setHidden(true);
        return cell;
    }
    // The mark compares template IDs rather than positions, so it stays right when newStyle shifts
    // the strip or the list is reloaded.
    item->showStyle(
        style->thumbnail, style->caption, mSelectedStyle && mSelectedStyle->templateID == style->templateID);
    return cell;
}

std::optional<gfx::Size> LMAIPromptVC::collectionViewSizeForItem(
    ui::CollectionView& view, ui::CollectionViewLayout&, ui::IndexPath path)
{
    if (&view == suggestionCollectionView.lock().get())
        return path.item < mSuggestions.size() ? suggestionSize(mSuggestions[path.item], view.bounds().width())
                                               : gfx::Size { kSuggestionHeight, kSuggestionHeight };
    return gfx::Size { kStyleItemWidth, kStyleStripHeight };
}

// Takes the picker's answer; no value clears the selection. A style already in the list is
// scrolled to where it stands, while an unknown one becomes newStyle at the front. With 20 loaded
// styles, a match at index 7 scrolls to item 7, and an unknown style makes 21 items and scrolls to
// item 0.
void LMAIPromptVC::didSelectStyle(ui::ViewController&, const std::optional<shell::LMTemplate>& style)
{
    mSelectedStyle = style;
    // Drops the extra style of an earlier pick first, so the strip holds at most one and the
    // positions found below need no shift.
    newStyle.reset();
    std::optional<size_t> position;
    if (style) {
        for (size_t i = 0; mAIStyles && i < mAIStyles->templates.size() && !position; ++i) {
            if (mAIStyles->templates[i].templateID == style->templateID)
                position = i;
        }
        if (!position) {
            newStyle = style;
            position = 0;
        }
    }
    // The reload comes before the scroll because a newly added front item does not exist in the
    // strip until then.
    reloadStyleStrip();
    if (auto styles = styleCollectionView.lock(); styles && position)
        styles->scrollToItem({ *position, 0 }, ui::CollectionViewScrollPosition::CenteredHorizontally, false);
}

void LMAIPromptVC::reloadStyleStrip()
{
    auto styles = styleCollectionView.lock();
    if (!styles)
        return;
    styles->reloadData();
    // Without a generation service the strip says what it needs, unless something gave styles all the same.
    bool empty = numberOfItems(*styles, 0) == 0;
    aiviews::setStylesMessage(
        *styles, empty && !cutout::hasGenerationService() ? cutout::stylesServiceMissingMessage() : std::string());
}

void LMAIPromptVC::onClearPrompt()
{
    if (auto prompt = txtPrompt.lock())
        prompt->setText("");
}

void LMAIPromptVC::hideKeyboard()
{
    if (auto prompt = txtPrompt.lock(); prompt && prompt->isFirstResponder())
        prompt->resignFirstResponder();
}

void LMAIPromptVC::collectionViewDidSelectItem(ui::CollectionView& view, ui::IndexPath path)
{
    // Selection is shown through mSelectedStyle, not through the view's own state, so the item is
    // released at once and can be tapped again.
    view.deselectItem(path, false);
    if (&view == styleCollectionView.lock().get()) {
        tapStyle(path.item);
        return;
    }
    auto prompt = txtPrompt.lock();
    if (&view != suggestionCollectionView.lock().get() || path.item >= mSuggestions.size() || !prompt)
        return;
    const auto& suggestion = mSuggestions[path.item];
    // Adds to what was typed instead of replacing it: "a dog" followed by the suggestion "in the
    // snow" gives "a dog in the snow".
    prompt->setText(prompt->text().empty() ? suggestion : prompt->text() + " " + suggestion);
}

void LMAIPromptVC::tapStyle(size_t index)
{
    auto* style = styleAtIndex(index);
    if (!style)
        return;
    // A second tap on the selected style removes it. style points into the strip's data and not
    // into mSelectedStyle, so it stays valid during the assignment.
    if (mSelectedStyle && mSelectedStyle->templateID == style->templateID)
        mSelectedStyle.reset();
    else
        mSelectedStyle = *style;
    reloadStyleStrip();
    shell::LMTapticEngine::selection().feedback();
}

void LMAIPromptVC::onSeeAllStyles()
{
    auto picker = LMAIBaseVC::instantiate<LMAIStyleListVC>();
    if (!picker) {
        base::log("LMAIPromptVC: the style picker (LMAIStyleListVC) is not registered");
        return;
    }
    // The picker answers through didSelectStyle. Its delegate, current style and sticker flag are
    // set before it is presented.
    picker->delegate = std::dynamic_pointer_cast<LMAIStyleListVCDelegate>(shared_from_this());
    picker->selectedStyle = mSelectedStyle;
    picker->isStickerMode = picksStickerStyles();
    present(picker, true);
}

void LMAIPromptVC::viewWillDisappear(bool)
{
    hideKeyboard();
}

bool LMAIPromptVC::accessibilityPerformEscape()
{
    // The prompt is no search bar, which would leave its editing on Escape by itself: without this the Back
    // button would take the key and the words typed would go with the screen.
    if (auto prompt = txtPrompt.lock(); prompt && prompt->isFirstResponder()) {
        prompt->resignFirstResponder();
        return true;
    }
    return LMAIBaseVC::accessibilityPerformEscape();
}

void LMAIPromptVC::setUpPromptAndStrips(const std::string& styleTag)
{
    if (auto prompt = txtPrompt.lock()) {
        prompt->setText("");
        prompt->setPlaceholder("example: a dog in outer space");
        prompt->setPlaceholderColor(
            shell::NamedColors::resolve("ai_text_placholder", ui::DynamicColor(gfx::Color::gray())).value());
        prompt->setPlaceholderFont(prompt->font());
    }
    // The strips are wired before loading starts, because cached contents reload them immediately.
    for (auto* weak : { &suggestionCollectionView, &styleCollectionView }) {
        if (auto view = weak->lock()) {
            view->setDataSource(this);
            view->setDelegate(this);
        }
    }
    loadSuggestions();
    loadStyles(styleTag);
}

// Shows the cached suggestions at once, if there are some, and still asks the service. Its answer
// replaces the list even when it is empty.
void LMAIPromptVC::loadSuggestions()
{
    if (!services::LMOpenAIEngine::suggestions().empty()) {
        mSuggestions = services::LMOpenAIEngine::suggestions();
        if (auto suggestions = suggestionCollectionView.lock())
            suggestions->reloadData();
    }
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    services::LMAPIHelper::getAISuggestions(mAICreateMode, [weakSelf](const std::vector<std::string>& list) {
        if (auto self = std::dynamic_pointer_cast<LMAIPromptVC>(weakSelf.lock())) {
            self->mSuggestions = list;
            if (auto suggestions = self->suggestionCollectionView.lock())
                suggestions->reloadData();
        }
    });
}

// Unlike the suggestions, styles cached under this tag are final for the screen and no request is
// sent. Otherwise the answer is taken as it is; one without a list leaves just newStyle, if set,
// in the strip.
void LMAIPromptVC::loadStyles(const std::string& tag)
{
    auto& cache = services::LMOpenAIEngine::styles();
    if (auto cached = cache.find(tag); cached != cache.end()) {
        mAIStyles = cached->second;
        reloadStyleStrip();
        return;
    }
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    services::LMAPIHelper::getAIStyles(tag, [weakSelf](const std::optional<shell::LMTemplateList>& list) {
        auto self = std::dynamic_pointer_cast<LMAIPromptVC>(weakSelf.lock());
        if (!self)
            return;
        self->mAIStyles = list;
        self->reloadStyleStrip();
    });
}

// onImage runs only when an image arrived and the screen still exists. A failed check returns
// before anything is logged or requested.
void LMAIPromptVC::generate(const std::string& composedPrompt, shell::OpenAI_SIZE_TYPE size,
    std::function<void(LMAIPromptVC&, const Ref<gfx::Image>&)> onImage)
{
    auto prompt = txtPrompt.lock();
    auto text = prompt ? prompt->text() : std::string();
    // Checks the user's own words, not composedPrompt, which may hold text added from the style or
    // mode even when the field is empty.
    switch (cutout::checkBeforeGeneration(*this, text)) {
    case cutout::LMAIGenerationCheck::serviceMissing:
    case cutout::LMAIGenerationCheck::quotaReached:
    case cutout::LMAIGenerationCheck::signInNeeded:
        return;
    case cutout::LMAIGenerationCheck::emptyPrompt:
        if (prompt)
            prompt->becomeFirstResponder();
        return;
    case cutout::LMAIGenerationCheck::ok:
        break;
    }
    hideKeyboard();
    shell::logAIImage(text, mSelectedStyle ? mSelectedStyle->caption : std::string(), size);
    kit::ProgressHud::show();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    cutout::requestGeneration(composedPrompt, size, [weakSelf, onImage = std::move(onImage)](Ref<gfx::Image> image) {
        // Comes before the check for the screen, so the indicator disappears even if the screen
        // was closed during the request.
        kit::ProgressHud::dismiss();
        auto self = std::dynamic_pointer_cast<LMAIPromptVC>(weakSelf.lock());
        if (!self)
            return;
        if (image) {
            onImage(*self, image);
            return;
        }
        // A null image leads here whatever the reason for it; the callback carries no cause to
        // tell failures apart.
        if (auto alert = LMAIBaseVC::instantiate<LMAICustomAlertVC>()) {
            alert->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
            self->present(alert, true);
        }
    });
}

// onDone receives the original picture along with the cut-out, which can be null. While the screen
// lives the indicator stays up, so onDone has to dismiss it, as the finishWithImage methods do.
void LMAIPromptVC::removeBackground(const Ref<gfx::Image>& image,
    std::function<void(LMAIPromptVC&, const Ref<gfx::Image>& image, const Ref<gfx::Image>& cutout)> onDone)
{
    kit::ProgressHud::showWithStatus("Processing...");
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto deliver = [weakSelf, image, onDone = std::move(onDone)](Ref<gfx::Image> cutout) {
        if (auto self = std::dynamic_pointer_cast<LMAIPromptVC>(weakSelf.lock()))
            onDone(*self, image, cutout);
        else
            kit::ProgressHud::dismiss();
    };
    // Lifts the subject with the helper when that is supported, else sends the picture to the
    // removal service. Both report through deliver, which is moved into the path taken, so the
    // early return also prevents a second use of it.
    if (LMCutoutHelper::isSubjectLiftingSupported()) {
        LMCutoutHelper::liftSubject(image, std::move(deliver));
        return;
    }
    LMCutoutProAPIHelper::shared().removeBackground(
        LMCutoutProAPIHelper::API_TYPE_REMOVE_BACKGROUND, image, std::move(deliver));
}

// y enters as the top of the prompt and leaves as the bottom of the style strip. Starting at 100,
// the suggestions sit at 208, the style title at 254 and the styles at 288, and y ends at 288 +
// kStyleStripHeight. The "See all" button is returned so that the caller can retitle it later.
Ref<ui::Button> LMAIPromptVC::addPromptAndStrips(
    ui::View& root, double& y, const std::string& styleTitle, const std::string& seeAllTitle)
{
    double width = root.bounds().width();
    auto prompt = promptField({ kMargin, y, width - 2 * kMargin, 100 });
    root.addSubview(prompt);
    txtPrompt = prompt;
    // Clear and Done lie over the bottom right corner of the 100 high field, from y + 72 to y + 98
    // with a gap of 4 between them. They are added after the field so that they sit on top of it.
    auto clear = textButton("Clear", { width - kMargin - 120, y + 72, 56, 26 }, "btnClearPrompt");
    clear->addAction([this](ui::Control&) { onClearPrompt(); }, ui::ControlEvent::TouchUpInside);
    root.addSubview(clear);
    auto done = textButton("Done", { width - kMargin - 60, y + 72, 56, 26 }, "doneButton");
    done->addAction([this](ui::Control&) { hideKeyboard(); }, ui::ControlEvent::TouchUpInside);
    root.addSubview(done);
    y += 108;

    auto suggestions = strip({ 0, y, width, 34 }, "suggestionCollectionView");
    root.addSubview(suggestions);
    suggestionCollectionView = suggestions;
    y += 46;

    root.addSubview(sectionLabel(styleTitle, { kMargin, y, width / 2, 28 }));
    auto seeAll = textButton(seeAllTitle, { width - kMargin - 130, y, 130, 28 }, "btnStyleSeeAll");
    seeAll->addAction([this](ui::Control&) { onSeeAllStyles(); }, ui::ControlEvent::TouchUpInside);
    // Keeps the button at the right edge when the root view changes width.
    seeAll->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    root.addSubview(seeAll);
    y += 34;

    auto styles = strip({ 0, y, width, kStyleStripHeight }, "styleCollectionView");
    root.addSubview(styles);
    styleCollectionView = styles;
    y += kStyleStripHeight;
    return seeAll;
}
