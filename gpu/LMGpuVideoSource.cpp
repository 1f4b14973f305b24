#include "gpu/LMGpuVideoSource.h"

base::Expected<Ref<LMGpuVideoSource>> LMGpuVideoSource::create(const std::filesystem::path& url)
{
    return base::makeError(base::ErrorCode::Unsupported, "this build cannot read movies", url.string());
}
