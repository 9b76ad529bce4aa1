// The running platform and what the application's forms share with it: the
// backend's Platform, the locale settings it reports and the main form.
#ifndef WIDGETS_PLATFORM_H
#define WIDGETS_PLATFORM_H

#include "common/backend.h"

class TForm;

namespace widgets {

/// The running platform, started first if need be; from then on
/// FormatSettings follows the user's locale. A platform that cannot start
/// (no display) is reported in one line on the standard error stream, and
/// the program ends with exit status 1.
backend::Platform &platform();
/// Shuts the running platform down, if any, and forgets the main form.
void stopPlatform();

/// The application's main form, or null.
TForm *mainForm();
void setMainForm(TForm *form);

} // namespace widgets

#endif
