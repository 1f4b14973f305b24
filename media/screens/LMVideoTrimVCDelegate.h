#pragma once

#include "platform/base/Ref.h"
#include "platform/base/Url.h"

// Who receives the trimmed video file of the video trim screen ("SelectPhoto" LMVideoTrimVC).
class LMVideoTrimVCDelegate {
public:
    virtual ~LMVideoTrimVCDelegate() = default;
    virtual void didFinishTrimmingVideo(const base::Url&) = 0;
};

// What the trim screen's presenter sets before showing it.
struct LMVideoTrimInputs {
    base::Url editVideoURL;
    WeakRef<LMVideoTrimVCDelegate> delegate;
};

class LMVideoTrimInputReceiver {
public:
    virtual ~LMVideoTrimInputReceiver() = default;
    virtual void applyVideoTrimInputs(const LMVideoTrimInputs&) = 0;
};
