// The vantor program: the photo, meme, sticker and collage editor.

#include <cstdio>
#include <cstdlib>

#include "app/screens/AppScreens.h"
#include "cutout/SubjectLifter.h"
#include "cutout/SubjectModelProcess.h"
#include "platform/base/Ref.h"
#include "platform/base/ThreadPool.h"
#include "platform/host/AppMain.h"
#include "shell/AppDelegate.h"

int main(int argc, char** argv)
{
    // What the modules install for one another stays installed until the program ends.
    base::HookRegistrations hooks = registerAppScreens();
    int status = host::appMain(argc, argv, "vantor", [] { return base::makeRef<shell::AppDelegate>(); });
    // A model's process at work would hold the end of the lift waiting on it; it keeps nothing worth the wait.
    cutout::SubjectModelProcess::endAll();
    // Nor would a model at work in this process, which cannot be stopped midway: the process ends without it.
    if (cutout::SubjectLifter::isModelAtWorkInProcess()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return base::endProcess(status);
}
