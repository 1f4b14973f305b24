// The vantor program: the photo, meme, sticker and collage editor.

#include "platform/base/Ref.h"
#include "platform/host/AppMain.h"
#include "platform/host/PlaceholderAppDelegate.h"
#include "services/LMAPIHelper.h"

int main(int argc, char** argv)
{
    // The shell's legacy-token exchange speaks to the web API through its client.
    services::LMAPIHelper::installLegacyTokenSender();
    return host::appMain(argc, argv, [] { return base::makeRef<host::PlaceholderAppDelegate>(); });
}
