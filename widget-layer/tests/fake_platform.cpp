#include "fake_platform.h"

namespace widgets::backend {

std::unique_ptr<Platform> createPlatform(PlatformEvents &events)
{
    return std::make_unique<fake::FakePlatform>(events);
}

} // namespace widgets::backend
