// The vantor program: the photo, meme, sticker and collage editor.

#include "platform/base/Ref.h"
#include "platform/host/AppMain.h"
#include "platform/host/PlaceholderAppDelegate.h"

int main(int argc, char** argv)
{
    return host::appMain(argc, argv, [] { return base::makeRef<host::PlaceholderAppDelegate>(); });
}
