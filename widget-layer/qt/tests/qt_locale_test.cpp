// Run with a German locale in the environment: the decimal separator comes
// from the user's locale when the application starts.
#include "widgets/application.h"
#include "widgets/format.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(QtLocale, TheUsersDecimalSeparatorIsReadAtStart)
{
    ASSERT_STREQ(std::getenv("LC_ALL"), "de_DE.UTF-8") << "run by ctest with a German locale";
    Application->Initialize();
    EXPECT_EQ(FormatSettings.DecimalSeparator, ",");
    EXPECT_EQ(FloatToStr(1.5L), "1,5");
    EXPECT_EQ(FloatToStr(1000.0f), "1000");
    Application->Run();
}
