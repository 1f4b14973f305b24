#pragma once

// Forward declarations for platform/photos.

namespace photos {

class Camera;
class PhotoLibrary;

enum class AccessLevel;
enum class AuthorizationStatus;

} // namespace photos
