// Values the engine hands to the framework that are secrets of a kind: kept
// here, in one place, and never written to the debug output or to a file.
#pragma once

namespace app_settings {

// The framework's encryption key for the preferences database.
inline constexpr const char* kEncryptionKey = "tq8rnzelbXVW";

}  // namespace app_settings
