#pragma once

namespace divez {

// Initialises libsodium once per process; false when it cannot be used
// (no secure random source), in which case no secret may be handled.
bool SodiumReady();

}  // namespace divez
