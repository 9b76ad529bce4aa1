/*
 * Supplies the backend factory for the unit tests: it makes the recording fake, or throws the
 * failure a test has set.
 */
#include "fake_platform.h"

namespace widgets::backend {

std::unique_ptr<Platform> createPlatform(PlatformEvents &events)
{
    if (!fake::FakePlatform::startFailure.empty()) {
        throw StartFailure(fake::FakePlatform::startFailure);
    }
    return std::make_unique<fake::FakePlatform>(events);
}

} // namespace widgets::backend
