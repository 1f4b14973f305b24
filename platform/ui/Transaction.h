#pragma once

#include <functional>
#include <optional>

#include "platform/ui/animation/TimingFunction.h"

namespace ui {

// Groups layer changes, as the platform's layer transactions do. Settings apply to changes made while the
// transaction is open and are inherited by nested transactions:
// - disableActions: no property change starts an animation, whatever would otherwise ask for one;
// - animationDuration / animationTimingFunction: asking for implicit animations. A layer that is not the
//   layer of a view animates a property change only when an open transaction sets a duration (and its
//   `actions` do not switch that property off); without that, changes simply take effect;
// - completion: runs on the main run loop once every animation added after it was set has stopped.
// Setting a value with no transaction open starts an implicit one, committed on the next turn of the main
// run loop. Main thread only.
class Transaction {
public:
    static void begin();
    static void commit();

    static void setDisableActions(bool);
    static bool disableActions();
    static void setAnimationDuration(double seconds);
    // The duration asked for by the innermost transaction that set one.
    static std::optional<double> animationDuration();
    static void setAnimationTimingFunction(TimingFunction);
    static std::optional<TimingFunction> animationTimingFunction();
    static void setCompletionBlock(std::function<void()>);

    // Runs `changes` in a transaction with actions disabled.
    static void performWithoutActions(const std::function<void()>& changes);
};

} // namespace ui
