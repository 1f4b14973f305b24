#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "controls/LMSelectPhotoBaseVC.h"
#include "platform/base/Json.h"
#include "platform/base/Url.h"
#include "platform/gfx/Forward.h"

// The base of the screens that list web pictures: addresses of numbered catalogue pictures, the download of
// a picked picture (decoded off the main thread and kept within the editor's size limit) with its record as
// a recent image, and its hand-on: back to the photo chooser below in the stack, or from the start page to
// the next step's opener. Main thread.
class LMImageListBaseVC : public controls::LMSelectPhotoBaseVC {
public:
    ~LMImageListBaseVC() override;

    std::optional<base::Url> baseURL;
    bool isMemeImages { false };

    // The picture of item `index` (counted from 0) of a numbered catalogue entry under baseURL.
    virtual std::optional<base::Url> imageURL(std::int64_t index, const base::Json* entry) const;
    static std::optional<base::Url> thumbnailURL(
        const base::Json* entry, std::int64_t index, const std::optional<base::Url>& base);
    // Nothing without an address, or while another pick is on its way.
    virtual void downloadAndOpen(const std::optional<base::Url>&);
    virtual void didSelectImage(const Ref<gfx::Image>&, const std::optional<base::Url>& url, bool isCutout);

private:
    void onImageDownloaded(const Ref<gfx::Image>&, const std::optional<std::string>& data, const base::Url&);
};
