// Number and Boolean texts and the program title.
#include "common/program_title.h"
#include "widgets/format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

namespace {

struct FloatCase {
    long double value;
    const char *text; // with "." as the decimal separator
};

// The same text with another decimal separator.
std::string withSeparator(std::string text, const std::string &separator)
{
    // Replacing the first dot is enough, as no expected text has more than one; whole numbers, NAN
    // and INF pass unchanged.
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) {
        text.replace(dot, 1, separator);
    }
    return text;
}

// Rounding to 15 significant digits comes before the choice of notation: 9999999999999999 has 16
// digits and becomes 1E16. Fixed notation reaches from 0.0001 to below 1E15; 0.00001 is already
// 1E-5. Exponents carry no plus sign or leading zeros, and negative zero loses its sign.
const FloatCase floatCases[] = {
    // Whole numbers, as test_conv produces them.
    {1000.0f, "1000"},
    {3000.0f, "3000"},
    {-2000.0f, "-2000"},
    {0.0L, "0"},
    {-0.0L, "0"},
    {16777216.0f, "16777216"},
    {1234567.0L, "1234567"},
    // Fractions.
    {0.5L, "0.5"},
    {1.5f, "1.5"},
    {-12.25L, "-12.25"},
    {123456.789L, "123456.789"},
    {0.1L, "0.1"},
    {0.1f, "0.100000001490116"},
    {1.0L / 3, "0.333333333333333"},
    {2.0L / 3, "0.666666666666667"},
    {0.99999999999999999L, "1"},
    // The edges of fixed notation.
    {999999999999999.0L, "999999999999999"},
    {1e15L, "1E15"},
    {9999999999999999.0L, "1E16"},
    {123456789012345678.0L, "1.23456789012346E17"},
    {1.5e20L, "1.5E20"},
    {0.0001L, "0.0001"},
    {0.00001L, "1E-5"},
    {-0.00125L, "-0.00125"},
    {0.0000099999L, "9.9999E-6"},
    {1e-7L, "1E-7"},
    {-1.25e-10L, "-1.25E-10"},
    {FLT_MAX, "3.40282346638529E38"},
    {FLT_MIN, "1.17549435082229E-38"},
    // Special values.
    {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
    {std::numeric_limits<long double>::infinity(), "INF"},
    {-std::numeric_limits<long double>::infinity(), "-INF"},
};

TEST(FloatToStr, GeneralFormatWithAtMost15SignificantDigitsAndTheUsersSeparator)
{
    // FormatSettings is global, so the whole of it is saved here and put back at the end for the
    // other tests.
    const TFormatSettings saved = FormatSettings;
    for (const std::string separator : {".", ",", "\u066B"}) {
        FormatSettings.DecimalSeparator = separator;
        for (const FloatCase &c : floatCases) {
            EXPECT_EQ(FloatToStr(c.value), withSeparator(c.text, separator))
                << "separator " << separator << ", expected " << c.text;
        }
        // No thousands separator appears, whichever decimal separator is set.
        EXPECT_EQ(FloatToStr(1500.0f), "1500");
    }
    FormatSettings = saved;
}

TEST(BoolToStr, TrueIsMinusOne)
{
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false), "0");
}

// Both kinds of slash end a folder, and a dot inside a folder's name does not count. Only the last
// extension goes, so kanvo.tar.gz gives kanvo.tar, and a name that starts with its only dot stays
// whole.
TEST(ProgramTitle, FileNameWithoutFolderAndExtension)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/usr/local/bin/kanvo", "kanvo"},
        {R"(C:\Program Files\Kanvo\kanvo.exe)", "kanvo"},
        {"kanvo.exe", "kanvo"},
        {"/opt/my.app/kanvo", "kanvo"},
        {"/tmp/kanvo.tar.gz", "kanvo.tar"},
        {"/home/u/.kanvo", ".kanvo"},
    };
    for (const auto &[path, title] : cases) {
        EXPECT_EQ(widgets::programTitle(path), title) << path;
    }
}

} // namespace
