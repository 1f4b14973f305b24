/*
 * Declares names only, which is enough for pointers and references; code that creates, derives
 * from or calls into these classes needs their full headers.
 */
#pragma once

#include <cstdint>

// Forward declarations for platform/ui, so headers elsewhere need not pull in the whole toolkit.

namespace ui {

class Animation;
class AnimationGroup;
class BasicAnimation;
class Compositor;
class Control;
class Event;
class GestureRecognizer;
class GestureRecognizerDelegate;
class GradientLayer;
class KeyframeAnimation;
class Layer;
class LayerDelegate;
class LayerHost;
class LongPressGestureRecognizer;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class Responder;
class RotationGestureRecognizer;
class ShapeLayer;
class SpringAnimation;
class TapGestureRecognizer;
class Touch;
class TouchDispatcher;
class Transaction;
class TransitionAnimation;
class View;
class ViewController;

struct LayerState;
struct TimingFunction;
struct TouchInput;

// Scoped enums have a fixed underlying type, int unless stated, so they can be passed by value
// from here. The type given must match the definition's or compilation fails.
enum class ContentMode;
enum class ContentsGravity;
enum class FillMode;
enum class GestureRecognizerState;
enum class TouchPhase;
enum class AutoresizingMask : unsigned;
enum class ControlEvent : std::uint32_t;

} // namespace ui
