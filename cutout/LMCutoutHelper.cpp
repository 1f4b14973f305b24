#include "cutout/LMCutoutHelper.h"

#include "platform/base/DispatchQueue.h"

bool LMCutoutHelper::isSubjectLiftingSupported()
{
    return false;
}

void LMCutoutHelper::liftSubject(const Ref<gfx::Image>&, std::function<void(Ref<gfx::Image>)> completion)
{
    base::DispatchQueue::main().async([completion = std::move(completion)] {
        if (completion)
            completion(nullptr);
    });
}
