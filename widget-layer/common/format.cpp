#include "widgets/format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

TFormatSettings FormatSettings;

namespace {

constexpr int significantDigits = 15;

// A finite non-zero value rounded to significantDigits: its digits without
// trailing zeros, and the decimal exponent of the first digit.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

Decimal toDecimal(long double value)
{
    // "-d.dddddddddddddde+dddd" at most; the rounding is to_chars' own.
    // The digits depend only on the value, and to_chars is several times
    // faster on a double than on a long double; every widened float is
    // exactly a double.
    char text[64];
    const auto narrow = static_cast<double>(value);
    const std::to_chars_result written =
        static_cast<long double>(narrow) == value
            ? std::to_chars(std::begin(text), std::end(text), narrow, std::chars_format::scientific,
                            significantDigits - 1)
            : std::to_chars(std::begin(text), std::end(text), value, std::chars_format::scientific,
                            significantDigits - 1);
    const std::string_view scientific(text, static_cast<std::size_t>(written.ptr - text));

    Decimal d;
    std::string_view mantissa = scientific.substr(0, scientific.find('e'));
    if (mantissa.front() == '-') {
        d.negative = true;
        mantissa.remove_prefix(1);
    }
    for (char c : mantissa) {
        if (c != '.') {
            d.digits += c;
        }
    }
    d.digits.erase(d.digits.find_last_not_of('0') + 1);

    std::string_view exponent = scientific.substr(scientific.find('e') + 1);
    if (exponent.front() == '+') {
        exponent.remove_prefix(1);
    }
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), d.exponent);
    return d;
}

std::string fixed(const Decimal &d, const std::string &separator)
{
    if (d.exponent < 0) {
        return "0" + separator + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    }
    const std::size_t whole = static_cast<std::size_t>(d.exponent) + 1;
    if (d.digits.size() <= whole) {
        return d.digits + std::string(whole - d.digits.size(), '0');
    }
    return d.digits.substr(0, whole) + separator + d.digits.substr(whole);
}

std::string scientific(const Decimal &d, const std::string &separator)
{
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) {
        text += separator + d.digits.substr(1);
    }
    return text + "E" + std::to_string(d.exponent);
}

} // namespace

std::string BoolToStr(bool B)
{
    return B ? "-1" : "0";
}

std::string FloatToStr(long double Value)
{
    if (std::isnan(Value)) {
        return "NAN";
    }
    if (std::isinf(Value)) {
        return Value < 0 ? "-INF" : "INF";
    }
    if (Value == 0) {
        return "0";
    }
    // Whole numbers of up to 15 digits, all that a converted int32 gives,
    // print as they are.
    if (std::fabs(Value) < 1e15L && std::truncl(Value) == Value) {
        char text[24];
        const std::to_chars_result written =
            std::to_chars(std::begin(text), std::end(text), static_cast<long long>(Value));
        return {text, written.ptr};
    }
    const Decimal d = toDecimal(Value);
    // Fixed notation from 1E-4 up to 15 whole digits, as FloatToStr promises
    // (widgets/format.h); outside that range it would show zeros that no
    // significant digit stands behind, or hide digits.
    const bool useFixed = d.exponent < significantDigits && d.exponent >= -4;
    const std::string text =
        useFixed ? fixed(d, FormatSettings.DecimalSeparator) : scientific(d, FormatSettings.DecimalSeparator);
    return d.negative ? "-" + text : text;
}
