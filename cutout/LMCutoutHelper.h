#pragma once

#include <functional>

#include "cutout/SubjectLifter.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// Lifting the subjects of a photo on this computer, with the salient-object model when it is installed
// (cutout::SubjectLifter). Without it callers send the photo to the background-removal service instead
// (LMCutoutProAPIHelper, matting type "6").
class LMCutoutHelper {
public:
    LMCutoutHelper() = delete;

    // Whether liftSubject can do anything here: callers ask before they choose it. Reads nothing.
    static bool isSubjectLiftingSupported();
    // Hands the lifted subjects, or nothing, to the completion on the main queue, never inside the call. The work
    // runs off the main thread.
    static void liftSubject(const Ref<gfx::Image>&, std::function<void(Ref<gfx::Image>)>);
    // The same for either kind, with the reason when nothing came of it; the run can be cancelled. `progress`
    // hears how a model load the run waits for goes (cutout::SubjectLifter::lift).
    static Ref<cutout::LiftRun> lift(const Ref<gfx::Image>&, cutout::LiftKind, std::function<void(cutout::LiftResult)>,
        std::function<void(cutout::LiftProgress)> progress = {});
    // Loads the model off the main thread when lifting is possible here, so the first lift does not wait for it
    // (cutout::SubjectLifter::prepare); `ended` hears when no load it began or joined is under way any more.
    static Ref<cutout::LiftRun> prepareLifting(std::function<void()> ended = {});
};
