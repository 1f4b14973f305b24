#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gpu/LMGpuImageConsumer.h"
#include "photoedit/LMEffectChainCell.h"
#include "photoedit/LMEffectTextureLoader.h"
#include "photoedit/LMPhotoEffectChain.h"
#include "platform/base/Json.h"
#include "platform/gfx/Color.h"
#include "platform/metal/Forward.h"

namespace photoedit::testing {

// An opaque picture with a different colour in every pixel, drawn at `scale`.
Ref<gfx::Image> gradientImage(int width, int height, double scale = 1);
Ref<gfx::Image> solidImage(int width, int height, gfx::Color);

// The end of a chain under test: keeps every texture it receives.
class CapturingView final : public LMGpuImageConsumer {
public:
    void addSource(const Ref<LMGpuImageSource>&) override { }
    void removeSource(const LMGpuImageSource&) override { }
    void newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source) override;

    // The last texture received, read back.
    Ref<gfx::Image> lastImage() const;
    std::vector<std::pair<int, int>> receivedSizes;
    Ref<metal::Texture> last;
};

// The canvas side of the chain, recorded.
class RecordingHost final : public LMPhotoEffectChainHost {
public:
    void setEffectBorderImage(Ref<gfx::Image> image) override { borderImage = std::move(image); }
    void setEffectBorderAlpha(double alpha) override { borderAlpha = alpha; }
    void showLoadingIndicator() override { ++indicatorShown; }
    void hideLoadingIndicator() override { ++indicatorHidden; }
    void setPhotoViewAlpha(double alpha) override { photoViewAlpha = alpha; }
    void backupAppliedEffect(const base::Json& before, const base::Json& after) override
    {
        backups.push_back({ before, after });
    }

    Ref<gfx::Image> borderImage;
    std::optional<double> borderAlpha;
    int indicatorShown { 0 };
    int indicatorHidden { 0 };
    std::optional<double> photoViewAlpha;
    std::vector<std::pair<base::Json, base::Json>> backups;
};

// A loader under https://content.example/effects/ whose fetches the test answers.
// Textures under a fixed base folder, fetched as the app fetches them unless a test overrides fetch.
class FixedBaseTextures : public LMEffectTextureLoader::Source {
public:
    explicit FixedBaseTextures(std::optional<base::Url> base)
        : m_base(std::move(base))
    {
    }
    std::optional<base::Url> baseURL() const override { return m_base; }

private:
    std::optional<base::Url> m_base;
};

class AnsweredLoader {
public:
    AnsweredLoader();
    LMEffectTextureLoader& loader() { return *m_loader; }
    std::string address(const std::string& name) const { return "https://content.example/effects/" + name; }
    // Answers the first pending fetch of that name; false when there is none.
    bool answer(const std::string& name, Ref<gfx::Image>);

    std::vector<std::string> fetches;

private:
    // Keeps each fetch for answer().
    class Fetches;
    std::multimap<std::string, LMEffectTextureLoader::Completion> m_answers;
    std::unique_ptr<LMEffectTextureLoader> m_loader;
};

class FakeCell final : public LMEffectChainCell {
public:
    void applyEffect(const std::optional<base::Json>& effect, bool recordUndo, double strength) override
    {
        applied.push_back({ effect, recordUndo, strength });
        this->strength = strength;
    }
    void setEffectStrength(double value) override { strength = value; }
    void buildEffectFilters() override { ++builds; }
    void renderEffects() override { ++renders; }

    struct Applied {
        std::optional<base::Json> effect;
        bool recordUndo;
        double strength;
    };
    std::vector<Applied> applied;
    double strength { 0 };
    int builds { 0 };
    int renders { 0 };
};

class FakeCollage final : public LMEffectChainCollage {
public:
    LMEffectChainCell* selectedCell() override { return selected; }
    std::vector<LMEffectChainCell*> cells() override
    {
        std::vector<LMEffectChainCell*> list;
        for (auto& cell : cellList)
            list.push_back(&cell);
        return list;
    }
    int updateCounter() const override { return counter; }
    void setUpdateCounter(int value) override { counter = value; }

    std::vector<FakeCell> cellList;
    FakeCell* selected { nullptr };
    int counter { 0 };
};

} // namespace photoedit::testing
