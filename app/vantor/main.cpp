// The vantor program: the photo, meme, sticker and collage editor.

#include "app/screens/AppScreens.h"
#include "platform/base/Ref.h"
#include "platform/base/ThreadPool.h"
#include "platform/host/AppMain.h"
#include "shell/AppDelegate.h"

int main(int argc, char** argv)
{
    // What the modules install for one another stays installed until the program ends.
    base::HookRegistrations hooks = registerAppScreens();
    return base::endProcess(host::appMain(argc, argv, "vantor", [] { return base::makeRef<shell::AppDelegate>(); }));
}
