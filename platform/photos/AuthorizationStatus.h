#pragma once

namespace photos {

// How much of the library an app asks for.
enum class AccessLevel {
    AddOnly = 1,
    ReadWrite = 2,
};

// The platform's answers about library access, with their numeric values; only Authorized allows saving.
enum class AuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
    Limited = 4,
};

} // namespace photos
