/*
 * Keeps the GPU filter chain of the edited picture in step with the applied effect and the adjust
 * list. applyEffect stores the effect's steps; buildEffectFilters turns them into filters, joins
 * source, filters and screen view, and has renderEffects push the picture through. Steps get their
 * pictures from textureForStep, and when one arrives late textureDidArrive builds the whole chain
 * again. m_loadingTextures and m_failedTextures keep the same picture from being requested twice
 * for one effect.
 */
#include "editor/LMEffectView.h"

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuScreenView.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuView.h"
#include "gpu/filters/LMGpuPassThroughFilter.h"
#include "photoedit/EffectRecord.h"
#include "photoedit/LMAdjustItem.h"
#include "photoedit/LMEffectFilter.h"
#include "photoedit/LMEffectTextureLoader.h"

void LMEffectView::resetAdjustList()
{
    m_adjustList = LMAdjustItem::defaultList();
}

void LMEffectView::setTextureLoaderForTesting(LMEffectTextureLoader* loader)
{
    m_textureLoader = loader;
}

LMEffectTextureLoader& LMEffectView::textureLoader() const
{
    return m_textureLoader ? *m_textureLoader : LMEffectTextureLoader::shared();
}

std::vector<std::string> LMEffectView::pendingTexturesForTesting() const
{
    return { m_loadingTextures.begin(), m_loadingTextures.end() };
}

void LMEffectView::clearEffectFilters()
{
    if (m_stillImageSource) {
        m_stillImageSource->removeAllConsumers();
        m_stillImageSource = nullptr;
    }
    // The entries stay in m_effectFilters until the next build, which tears them down again before
    // clearing the list, so tearDown must bear a second call.
    for (auto& entry : m_effectFilters)
        entry->tearDown();
}

void LMEffectView::applyEffect(std::optional<base::Json> effect, bool recordUndo, double strength)
{
    // The backup reads m_appliedEffect and m_effectStrength as the earlier state, so it has to run
    // before either changes.
    if (recordUndo)
        backupAppliedEffect(effect, strength);
    if (effect && isApplicableEffect(*effect)) {
        m_effectStrength = strength;
        boundEffectSteps(*effect);
        // The steps are copied after boundEffectSteps has run on the effect and before the move
        // below takes the effect away.
        m_effectList.assign((*effect)["Effect"].begin(), (*effect)["Effect"].end());
        m_appliedEffect = std::move(effect);
    } else {
        m_appliedEffect.reset();
        m_effectList.clear();
        m_effectStrength = 1.0;
    }
    // Textures of an effect that was replaced no longer matter.
    m_loadingTextures.clear();
    m_failedTextures.clear();
    buildEffectFilters();
}

void LMEffectView::buildEffectFilters()
{
    for (auto& entry : m_effectFilters)
        entry->tearDown();
    m_effectFilters.clear();

    // A loader may answer inside makeChain. The flag stops textureDidArrive from starting a second
    // build within this one; textureForStep then hands the picture over directly.
    m_building = true;
    m_effectFilters = LMEffectFilter::makeChain(
        m_effectList, m_adjustList, [this](const base::Json& value) { return textureForStep(value); });
    m_building = false;

    if (m_stillImageSource)
        m_stillImageSource->removeAllConsumers();
    m_blankFilter->removeAllConsumers();
    m_blankFilter->setRunSynchronously(true);
    // Only the two ends are joined here. With no filters the blank filter is both head and tail,
    // giving source, blank filter, view.
    Ref<LMGpuImageConsumer> head = m_blankFilter;
    if (!m_effectFilters.empty() && m_effectFilters.front()->filter)
        head = m_effectFilters.front()->filter;
    if (m_stillImageSource)
        m_stillImageSource->addConsumer(head);
    Ref<LMGpuBaseFilter> tail = m_blankFilter;
    if (!m_effectFilters.empty() && m_effectFilters.back()->filter)
        tail = m_effectFilters.back()->filter;
    if (m_imageView)
        tail->addConsumer(m_imageView->gpuView());
    renderEffects(true);
}

LMEffectLook LMEffectView::look() const
{
    // The look may outlive the view, so its callback holds a weak reference and yields no picture
    // once the view is gone.
    WeakRef<const ui::View> weak = weak_from_this();
    return LMEffectLook(m_effectList, m_adjustList, m_effectStrength, [weak](const base::Json& value) {
        auto view = std::const_pointer_cast<ui::View>(weak.lock());
        return view ? static_cast<LMEffectView&>(*view).textureForStep(value) : nullptr;
    });
}

void LMEffectView::renderEffects(bool synchronously)
{
    if (!m_stillImageSource)
        return;
    auto strength = static_cast<float>(m_effectStrength);
    for (auto& entry : m_effectFilters) {
        entry->render(strength);
        if (entry->filter)
            entry->filter->setRunSynchronously(synchronously);
    }
    m_stillImageSource->transmitTexture();
}

Ref<gfx::Image> LMEffectView::textureForStep(const base::Json& value)
{
    auto& loader = textureLoader();
    auto url = loader.pictureURL(value);
    if (!url)
        return nullptr;
    if (auto picture = loader.cachedPicture(*url))
        return picture;
    auto key = url->absoluteString();
    // A failed or pending picture is not requested again, however often the chain is rebuilt.
    if (m_failedTextures.count(key) || m_loadingTextures.count(key))
        return nullptr;
    m_loadingTextures.insert(key);
    WeakRef<ui::View> weak = weak_from_this();
    loader.load(*url, [weak, key](Ref<gfx::Image> picture) {
        if (auto view = weak.lock())
            static_cast<LMEffectView&>(*view).textureDidArrive(key, picture != nullptr);
    });
    // A loader that answers at once has the picture now.
    return loader.cachedPicture(*url);
}

void LMEffectView::textureDidArrive(const std::string& key, bool arrived)
{
    // applyEffect empties the pending set, so an answer meant for a replaced effect finds no key
    // and is dropped.
    if (!m_loadingTextures.erase(key))
        return;
    if (!arrived) {
        m_failedTextures.insert(key);
        return;
    }
    if (m_building || !m_stillImageSource)
        return;
    buildEffectFilters();
}
