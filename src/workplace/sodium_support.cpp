#include "workplace/sodium_support.h"

#include <sodium.h>

namespace divez {

bool SodiumReady()
{
    // sodium_init is itself safe to call from several threads; the static
    // keeps the answer so later calls cost nothing.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace divez
