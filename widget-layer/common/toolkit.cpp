/*
 * Starts the backend and copies its decimal separator into FormatSettings, at start and on each
 * locale change.
 */
#include "common/toolkit.h"

#include "widgets/application.h"
#include "widgets/format.h"

namespace widgets {

Toolkit::Toolkit() : platform_(backend::createPlatform(*this))
{
    // Has to wait until platform_ is set, because localeChanged reads through it.
    localeChanged();
}

Toolkit::~Toolkit() = default;

void Toolkit::localeChanged()
{
    FormatSettings.DecimalSeparator = platform_->decimalSeparator();
}

backend::Platform &Toolkit::of(TApplication &application)
{
    application.Initialize();
    return application.toolkit_->platform();
}

backend::Platform &platform()
{
    return Toolkit::of(*Application);
}

} // namespace widgets
