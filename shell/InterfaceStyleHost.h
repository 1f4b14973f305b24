#pragma once

#include <cstddef>

namespace shell {

// The app's windows as far as the interface style concerns them. Styles use the platform's values:
// 0 unspecified, 1 light, 2 dark. The program's entry installs the one that wraps its windows; without one
// the app has no windows and nothing is applied. Main thread.
class InterfaceStyleHost {
public:
    virtual ~InterfaceStyleHost() = default;
    virtual size_t windowCount() const = 0;
    // The style the first window's traits report.
    virtual int firstWindowStyle() const = 0;
    // The system's style at this moment (never unspecified).
    virtual int systemStyle() const = 0;
    virtual void setOverrideStyleOfAllWindows(int style) = 0;
};

} // namespace shell
