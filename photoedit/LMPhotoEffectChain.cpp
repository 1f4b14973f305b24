/*
 * Renders the canvas photo through a still source, the filters of effect steps and adjustments,
 * and the output view. setupPhotoSource makes the display copy and its source, buildEffectFilters
 * hooks source, filters and output together, and refreshPhotoFilters sets the filters' parameters
 * before pushing the texture through. The setters of photo, container and output only store
 * values, which take effect when the source is set up or the chain built again. A build looks up
 * step pictures, and one that arrives late causes another build through pictureDidArrive.
 * renderPhoto lends the same filters to a full-size source, then returns them to the preview.
 */
#include "photoedit/LMPhotoEffectChain.h"

#include "gpu/LMGpuImageConsumer.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/filters/LMGpuPassThroughFilter.h"
#include "photoedit/EffectRecord.h"
#include "photoedit/LMAdjustItem.h"
#include "photoedit/LMEffectChainCell.h"
#include "photoedit/LMEffectFilter.h"
#include "photoedit/LMEffectLook.h"
#include "photoedit/LMEffectTextureLoader.h"
#include "platform/base/Log.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"

namespace {

constexpr gfx::IntSize kBlankImageSize { 100, 100 };

bool isBorderStep(const base::Json& step)
{
    auto* name = base::member(step, "filter");
    return name && name->is_string() && name->get_ref<const std::string&>() == "border";
}

// A still source leaves the chain: unhooked from what it fed, then let go.
void dropSource(Ref<LMGpuStaticImageSource>& source)
{
    if (source)
        source->removeAllConsumers();
    source = nullptr;
}

} // namespace

// The chain has to be owned by a shared pointer: the picture loads hold it through weak_from_this,
// which is empty for an object no shared pointer owns, so late pictures would be dropped.
Ref<LMPhotoEffectChain> LMPhotoEffectChain::create(LMPhotoEffectChainHost* host, LMEffectTextureLoader* loader)
{
    return std::make_shared<LMPhotoEffectChain>(PassKey {}, host, loader);
}

LMPhotoEffectChain::LMPhotoEffectChain(PassKey, LMPhotoEffectChainHost* host, LMEffectTextureLoader* loader)
    : mAdjustList(LMAdjustItem::defaultList())
    // An empty chain hands the photo's texture on as it is, holding no copy of its own.
    , mBlankFilter(std::make_shared<LMGpuPassThroughFilter>(false))
    , m_host(host)
    , m_loader(loader ? loader : &LMEffectTextureLoader::shared())
{
    // If this fails mBlankImage stays null, and setupPhotoSource then leaves a chain without a
    // photo with no source at all.
    auto blank = gfx::Image::createTransparent(kBlankImageSize);
    if (blank.hasValue())
        mBlankImage = blank.value();
}

LMPhotoEffectChain::~LMPhotoEffectChain()
{
    clearEffectFilters();
    mBlankFilter->removeAllConsumers();
}

void LMPhotoEffectChain::setImage(Ref<gfx::Image> newImage)
{
    // A photo replaced (by its crop, its touch-up) stays only in undo records, which read its pixels only if undone.
    if (image && image != newImage)
        image->releasePixels();
    image = std::move(newImage);
}

void LMPhotoEffectChain::setOutputView(Ref<LMGpuImageConsumer> output)
{
    m_output = std::move(output);
}

void LMPhotoEffectChain::setDisplayContainer(gfx::Size sizeInPoints, double screenScale)
{
    m_containerSize = sizeInPoints;
    m_screenScale = screenScale;
}

// A record that has no filter counts like an empty chain here and in tailFilter, so the source and
// the output have something to hook onto in either case.
Ref<LMGpuBaseFilter> LMPhotoEffectChain::headFilter() const
{
    if (mEffectFilters.empty() || !mEffectFilters.front()->filter)
        return mBlankFilter;
    return mEffectFilters.front()->filter;
}

Ref<LMGpuBaseFilter> LMPhotoEffectChain::tailFilter() const
{
    if (mEffectFilters.empty() || !mEffectFilters.back()->filter)
        return mBlankFilter;
    return mEffectFilters.back()->filter;
}

void LMPhotoEffectChain::setupPhotoSource()
{
    mBlankFilter->setRunSynchronously(true);
    if (image) {
        // Only the widths are compared. With a container of 300 x 400 points at scale 2, a photo
        // 3000 wide is drawn at 600 x 800, while one of 500 x 700 keeps its size because 500 is
        // below 600.
        double scale = m_screenScale;
        auto photoSize = image->size();
        // The preview never renders more pixels than the container shows.
        gfx::Size displaySize = photoSize.width >= scale * m_containerSize.width
            ? gfx::Size { scale * m_containerSize.width, scale * m_containerSize.height }
            : photoSize;
        auto drawn = gfx::drawImageIntoNewBitmap(*image, displaySize, gfx::Rect { { 0, 0 }, displaySize });
        // Returns before anything is torn down, so after a failed draw the previous source and
        // filters keep working.
        if (!drawn.hasValue())
            return;
        auto displayCopy = drawn.value();
        // Has to come before mStillImageSource is replaced, as it unhooks the old source from the
        // filters it feeds.
        clearEffectFilters();
        m_displayImage = displayCopy;
        mStillImageSource = LMGpuStaticImageSource::create(displayCopy);
        if (m_collage) {
            if (auto* cell = m_collage->selectedCell())
                cell->buildEffectFilters();
        } else {
            buildEffectFilters();
        }
        releasePhotoPixels();
        return;
    }

    // Without a photo the blank image goes through the blank filter to the output, which replaces
    // the last photo's picture there.
    dropSource(mStillImageSource);
    dropSource(mOriginalStillImageSource);
    m_displayImage = nullptr;
    mBlankFilter->removeAllConsumers();
    if (!mBlankImage)
        return;
    mStillImageSource = LMGpuStaticImageSource::create(mBlankImage);
    if (!m_output)
        return;
    mBlankFilter->addConsumer(m_output);
    mStillImageSource->addConsumer(mBlankFilter);
    mStillImageSource->transmitTexture();
}

void LMPhotoEffectChain::clearEffectFilters()
{
    dropSource(mStillImageSource);
    dropSource(mOriginalStillImageSource);
    // The records are torn down but stay in mEffectFilters; buildEffectFilters is what empties the
    // list, and it tears them down once more first, so tearDown has to bear being called twice.
    for (auto& record : mEffectFilters)
        record->tearDown();
}

void LMPhotoEffectChain::forgetPictureLoads()
{
    // Running loads are not cancelled. Their completions still come, find their key gone in
    // pictureDidArrive and do nothing, unless the new effect has asked for the same address.
    m_loadingPictures.clear();
    m_failedPictures.clear();
}

void LMPhotoEffectChain::applyEffect(const std::optional<base::Json>& effect, bool recordUndo, double strength)
{
    // Recorded before any state changes, since "before" is read from the current effect and
    // strength. A missing "filters" key means no effect on that side.
    if (recordUndo && m_host) {
        base::Json before = base::Json::object();
        if (appliedEffect)
            before["filters"] = *appliedEffect;
        before["strength"] = mEffectStrength;
        base::Json after = base::Json::object();
        if (effect)
            after["filters"] = *effect;
        after["strength"] = strength;
        m_host->backupAppliedEffect(before, after);
    }
    // An effect that cannot be applied ends up as a removal, which also sets the strength back to
    // 1 whatever strength was passed.
    if (!effect || !isApplicableEffect(*effect)) {
        removeEffect();
        return;
    }
    if (m_collage) {
        // A collage cell takes the effect at full strength; the slider then moves the cell's strength.
        if (auto* cell = m_collage->selectedCell())
            cell->applyEffect(effect, false, 1.0);
        return;
    }
    mEffectStrength = strength;
    appliedEffect = *effect;
    // Cuts the steps in this chain's own copy, and effectList is filled from the cut list, so the
    // two hold the same steps and the caller's effect stays whole.
    boundEffectSteps(*appliedEffect);
    auto& steps = (*appliedEffect)["Effect"];
    effectList.assign(steps.begin(), steps.end());
    forgetPictureLoads();
    // With no source yet the steps just wait in effectList; setupPhotoSource builds them when it
    // makes one.
    if (mStillImageSource)
        buildEffectFilters();
}

void LMPhotoEffectChain::removeEffect()
{
    if (m_collage) {
        if (auto* cell = m_collage->selectedCell())
            cell->applyEffect(std::nullopt, false, 1.0);
        return;
    }
    appliedEffect.reset();
    effectList.clear();
    mEffectStrength = 1;
    forgetPictureLoads();
    if (mStillImageSource)
        buildEffectFilters();
}

void LMPhotoEffectChain::buildEffectFilters()
{
    for (auto& record : mEffectFilters)
        record->tearDown();
    mEffectFilters.clear();
    // Takes the old border away first, so an effect without a border step, or one whose picture is
    // still loading, does not show the previous effect's frame.
    if (m_host && m_showsEffectBorder)
        m_host->setEffectBorderImage(nullptr);

    // A loader may complete inside load(). While this flag is set pictureDidArrive does not build
    // again, which would otherwise re-enter this method halfway; the look-up that started the load
    // reads the cache itself right after.
    m_building = true;
    // "border" steps build no filter: their picture shows over the photo.
    if (m_showsEffectBorder) {
        for (auto& step : effectList) {
            if (isBorderStep(step)) {
                auto* value = base::member(step, "value");
                showBorderPicture(value ? *value : base::Json());
            }
        }
    }
    mEffectFilters = LMEffectFilter::makeChain(
        effectList, mAdjustList, [this](const base::Json& value) { return pictureForStep(value); });
    m_building = false;

    if (mStillImageSource)
        mStillImageSource->removeAllConsumers();
    // The blank filter outlives each build, so its old link to the output has to go here, or an
    // effect added to an empty chain would leave the output fed from two places.
    mBlankFilter->removeAllConsumers();
    if (mStillImageSource)
        mStillImageSource->addConsumer(headFilter());
    if (m_output)
        tailFilter()->addConsumer(m_output);
    refreshPhotoFilters();
}

// Gives the picture if it is loaded by now, else null for a refused name, a running load or an
// earlier failure. At most one load per address is started for an effect, however often the chain
// is built.
Ref<gfx::Image> LMPhotoEffectChain::pictureForStep(const base::Json& value)
{
    auto url = m_loader->pictureURL(value);
    if (!url)
        return nullptr;
    if (auto picture = m_loader->cachedPicture(*url))
        return picture;
    auto key = url->absoluteString();
    if (m_failedPictures.count(key) || m_loadingPictures.count(key))
        return nullptr;
    // Inserted before load() because the completion may run inside it: pictureDidArrive has to
    // find the key to erase, and a key added afterwards would count as loading until the next
    // effect.
    m_loadingPictures.insert(key);
    std::weak_ptr<LMPhotoEffectChain> weakSelf = weak_from_this();
    m_loader->load(*url, [weakSelf, key](Ref<gfx::Image> picture) {
        if (auto self = weakSelf.lock())
            self->pictureDidArrive(key, picture != nullptr);
    });
    // A loader that answers at once has the picture now.
    return m_loader->cachedPicture(*url);
}

void LMPhotoEffectChain::showBorderPicture(const base::Json& value)
{
    auto url = m_loader->pictureURL(value);
    if (!url)
        return;
    if (auto picture = m_loader->cachedPicture(*url)) {
        if (m_host)
            m_host->setEffectBorderImage(picture);
        return;
    }
    auto key = url->absoluteString();
    if (m_failedPictures.count(key) || m_loadingPictures.count(key))
        return;
    m_loadingPictures.insert(key);
    // Shown before load() starts, so that a completion running at once hides it after it was shown
    // and not before.
    if (m_host)
        m_host->showLoadingIndicator();
    std::weak_ptr<LMPhotoEffectChain> weakSelf = weak_from_this();
    m_loader->load(*url, [weakSelf, key](Ref<gfx::Image> picture) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Hidden before pictureDidArrive tests for a stale key, so the indicator also goes away
        // when the effect has been replaced meanwhile.
        if (self->m_host)
            self->m_host->hideLoadingIndicator();
        self->pictureDidArrive(key, picture != nullptr);
    });
    if (auto picture = m_loader->cachedPicture(*url); picture && m_host)
        m_host->setEffectBorderImage(picture);
}

void LMPhotoEffectChain::pictureDidArrive(const std::string& key, bool arrived)
{
    // Loads of an effect that has since been replaced change nothing.
    if (!m_loadingPictures.erase(key))
        return;
    if (!arrived) {
        // Remembered so that later builds, such as those set off by other pictures arriving, do
        // not ask for the same address again. forgetPictureLoads gives it a new chance.
        m_failedPictures.insert(key);
        return;
    }
    if (m_building || !mStillImageSource)
        return;
    // The whole chain is built again, as the step's filter or the border is made only during a
    // build; this time the look-up finds the picture in the loader's cache.
    buildEffectFilters();
}

std::vector<std::string> LMPhotoEffectChain::pendingPicturesForTesting() const
{
    return { m_loadingPictures.begin(), m_loadingPictures.end() };
}

LMEffectLook LMPhotoEffectChain::look() const
{
    // A collage's effects are its cells'.
    if (m_collage)
        return {};
    std::weak_ptr<const LMPhotoEffectChain> weakSelf = weak_from_this();
    // The look may outlive the chain, so it holds it weakly and gets no pictures once the chain is
    // gone. Its look-ups can start loads just as a build does.
    return LMEffectLook(effectList, mAdjustList, mEffectStrength, [weakSelf](const base::Json& value) {
        auto self = std::const_pointer_cast<LMPhotoEffectChain>(weakSelf.lock());
        return self ? self->pictureForStep(value) : nullptr;
    });
}

void LMPhotoEffectChain::renderEffects()
{
    auto strength = static_cast<float>(mEffectStrength);
    for (auto& record : mEffectFilters)
        record->render(strength);
}

void LMPhotoEffectChain::refreshPhotoFilters()
{
    if (m_host && m_showsEffectBorder)
        m_host->setEffectBorderAlpha(mEffectStrength);
    if (m_collage) {
        if (auto* cell = m_collage->selectedCell())
            cell->renderEffects();
        return;
    }
    if (!mStillImageSource)
        return;
    // Parameters go in before the texture is sent, since the filters draw with what they hold when
    // it passes.
    renderEffects();
    mStillImageSource->transmitTexture();
}

void LMPhotoEffectChain::setEffectStrength(double strength)
{
    mEffectStrength = strength;
    if (m_collage) {
        if (auto* cell = m_collage->selectedCell())
            cell->setEffectStrength(strength);
    }
    refreshPhotoFilters();
}

void LMPhotoEffectChain::renderPhoto(std::function<void()> canvasRender)
{
    if (m_collage) {
        auto cells = m_collage->cells();
        if (m_collage->updateCounter() < 1)
            m_collage->setUpdateCounter(0);
        // With no cell to count, the render would otherwise never be reached.
        if (cells.empty()) {
            if (canvasRender)
                canvasRender();
            return;
        }
        // Null cells are counted too, so the total can be reached. From a counter of 0, three
        // cells count 1, 2, 3; at 3 the counter returns to 0 and canvasRender runs once.
        for (auto* cell : cells) {
            if (cell)
                cell->renderEffects();
            m_collage->setUpdateCounter(m_collage->updateCounter() + 1);
            if (m_collage->updateCounter() >= static_cast<int>(cells.size())) {
                m_collage->setUpdateCounter(0);
                if (canvasRender)
                    canvasRender();
                return;
            }
        }
        return;
    }
    if (!image) {
        if (canvasRender)
            canvasRender();
        return;
    }
    if (mOriginalStillImageSource)
        mOriginalStillImageSource->removeAllConsumers();
    mOriginalStillImageSource = LMGpuStaticImageSource::create(image);
    auto head = headFilter();
    // The preview source is unhooked so that the head filter has a single input during the
    // full-size pass.
    if (mStillImageSource)
        mStillImageSource->removeConsumer(head);
    mOriginalStillImageSource->addConsumer(head);
    renderEffects();
    mOriginalStillImageSource->transmitTexture();
    // Later previews render from the display copy again.
    mOriginalStillImageSource->removeConsumer(head);
    // Has to happen before canvasRender, which refreshes the preview through mStillImageSource
    // once it has drawn.
    if (mStillImageSource)
        mStillImageSource->addConsumer(head);
    if (canvasRender)
        canvasRender();
    // Its texture holds the photo's full pixels.
    dropSource(mOriginalStillImageSource);
    releasePhotoPixels();
}

void LMPhotoEffectChain::releasePhotoPixels()
{
    // Exports, crops and touch-ups decode the full pixels again from the photo's bytes when they need them, the
    // same pixels as before; a photo with no bytes to decode keeps them.
    if (image)
        image->releasePixels();
}

base::Json LMPhotoEffectChain::imageSettingsDictionary(bool native) const
{
    base::Json settings = base::Json::object();
    for (auto& item : mAdjustList) {
        if (!item->selected || !item->type)
            continue;
        auto key = std::string(rawValue(*item->type));
        // The flag must match the isLocalProject given when the document is read: native values
        // are read back as they are, the others go through decodeWebImageSettings.
        settings[key] = native ? item->value : webEncodedAdjustValue(key, item->value);
    }
    return settings;
}

std::optional<base::Json> LMPhotoEffectChain::appliedEffectRecord() const
{
    if (!appliedEffect)
        return std::nullopt;
    auto record = *appliedEffect;
    // Written into a copy, so appliedEffect is untouched; a "zoom" it still carries from a
    // document that was read is replaced by the current strength.
    record["zoom"] = mEffectStrength;
    return record;
}

void LMPhotoEffectChain::restoreImageSettings(const base::Json& document, bool isLocalProject)
{
    if (auto* stored = base::member(document, "imageSettings"); stored && stored->is_object()) {
        auto settings = isLocalProject ? *stored : decodeWebImageSettings(*stored);
        // An adjustment the document does not name keeps its present value and selection; nothing
        // is reset here.
        for (auto& item : mAdjustList) {
            if (!item->type)
                continue;
            auto* entry = base::member(settings, rawValue(*item->type));
            if (!entry)
                continue;
            // Every stored key counts, at its base value too: the item was chosen, so a reload renders it.
            item->setStoredValue(*entry);
            item->selected = true;
            if (*item->type == LM_ADJUST_TYPE::_OPACITY && m_host)
                m_host->setPhotoViewAlpha(item->value);
        }
    }
    m_readingNotice.reset();
    // Without a usable stored effect the current one stays in place, and so do its strength and
    // its picture loads.
    if (auto* stored = base::member(document, "appliedEffect"); stored && isApplicableEffect(*stored)) {
        appliedEffect = *stored;
        // The count is that of the steps before the cut, which is how it can exceed
        // kMaxEffectSteps after the call.
        if (auto count = boundEffectSteps(*appliedEffect); count > kMaxEffectSteps) {
            m_readingNotice = effectStepsCutMessage(count);
            base::log("LMPhotoEffectChain: ", *m_readingNotice);
        }
        auto& steps = (*appliedEffect)["Effect"];
        effectList.assign(steps.begin(), steps.end());
        mEffectStrength = storedEffectStrength(*stored);
        forgetPictureLoads();
    }
    if (m_collage) {
        if (auto* cell = m_collage->selectedCell())
            cell->buildEffectFilters();
        return;
    }
    if (mStillImageSource)
        buildEffectFilters();
}
