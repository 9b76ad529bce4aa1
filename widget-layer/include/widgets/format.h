// Number and Boolean texts, and the locale settings they follow.
#ifndef WIDGETS_FORMAT_H
#define WIDGETS_FORMAT_H

#include <string>

/// The parts of the user's locale that number texts use.
struct TFormatSettings {
    /// The decimal separator, UTF-8 (one or more bytes).
    std::string DecimalSeparator = ".";
};

/// The user's settings: read by the application's Initialize and again when
/// the platform announces a change of locale.
extern TFormatSettings FormatSettings;

/// "-1" for true and "0" for false.
std::string BoolToStr(bool B);

/// Value in the general number format: at most 15 significant digits,
/// trailing zeros dropped, no thousands separators; fixed notation when the
/// decimal exponent is below 15 and the magnitude is at least 1E-4, otherwise
/// scientific ("1.5E20", "1E-7"); "NAN", "INF" and "-INF" for the special
/// values. Uses FormatSettings' decimal separator.
std::string FloatToStr(long double Value);

#endif
