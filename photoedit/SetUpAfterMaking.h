#pragma once

#include "platform/base/Ref.h"

// Views whose set-up needs the view already shared (subviews and recogniser actions hold a weak pointer
// back to it) are made in two steps: construct, then run the set-up step. The step may be private: the
// class names it from its own create().
template<typename T, typename Owner> Ref<T> setUpAfterMaking(Ref<T> object, void (Owner::*setUp)())
{
    (object.get()->*setUp)();
    return object;
}
