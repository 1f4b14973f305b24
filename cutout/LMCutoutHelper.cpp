/*
 * Passes each lifting call on to the one shared cutout::SubjectLifter, so callers need not find
 * that object and no state is held here.
 */
#include "cutout/LMCutoutHelper.h"

#include <utility>

bool LMCutoutHelper::isSubjectLiftingSupported()
{
    return cutout::SubjectLifter::shared().isAvailable();
}

void LMCutoutHelper::liftSubject(const Ref<gfx::Image>& image, std::function<void(Ref<gfx::Image>)> completion)
{
    // The returned run is dropped, so a lift begun this way gives its caller no means to cancel it
    // and tells of failure only by a null image.
    lift(image, cutout::LiftKind::Subject, [completion = std::move(completion)](cutout::LiftResult result) {
        if (completion)
            completion(result.image);
    });
}

Ref<cutout::LiftRun> LMCutoutHelper::lift(const Ref<gfx::Image>& image, cutout::LiftKind kind,
    std::function<void(cutout::LiftResult)> completion, std::function<void(cutout::LiftProgress)> progress)
{
    return cutout::SubjectLifter::shared().lift(image, kind, std::move(completion), std::move(progress));
}

Ref<cutout::LiftRun> LMCutoutHelper::prepareLifting(std::function<void()> ended)
{
    return cutout::SubjectLifter::shared().prepare(std::move(ended));
}
