#pragma once

#include <cstddef>

namespace shell {

// Stand-ins for the platform's haptic feedback generators. A desktop has no haptic engine, so firing one
// is felt nowhere; the generators keep count of what they were asked, which is all there is to observe.
// Main thread.
class ImpactFeedbackGenerator {
public:
    enum class Style {
        Light,
        Medium,
        Heavy,
    };
    explicit ImpactFeedbackGenerator(Style style)
        : m_style(style)
    {
    }
    Style style() const { return m_style; }
    void prepare() { ++m_prepareCount; }
    void impactOccurred() { ++m_impactCount; }
    size_t prepareCountForTesting() const { return m_prepareCount; }
    size_t impactCountForTesting() const { return m_impactCount; }

private:
    Style m_style;
    size_t m_prepareCount { 0 };
    size_t m_impactCount { 0 };
};

class SelectionFeedbackGenerator {
public:
    void prepare() { ++m_prepareCount; }
    void selectionChanged() { ++m_selectionCount; }
    size_t prepareCountForTesting() const { return m_prepareCount; }
    size_t selectionCountForTesting() const { return m_selectionCount; }

private:
    size_t m_prepareCount { 0 };
    size_t m_selectionCount { 0 };
};

class NotificationFeedbackGenerator {
public:
    enum class Type {
        Success,
        Warning,
        Error,
    };
    void prepare() { ++m_prepareCount; }
    void notificationOccurred(Type type) { m_lastType = type; }
    size_t prepareCountForTesting() const { return m_prepareCount; }
    Type lastTypeForTesting() const { return m_lastType; }

private:
    size_t m_prepareCount { 0 };
    Type m_lastType { Type::Success };
};

} // namespace shell
