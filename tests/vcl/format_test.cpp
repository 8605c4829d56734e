// Tests of FloatToStrF (the labels' number format) and of the
// locale's separators.
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const TFormatSettings kDot{'.', 0};

std::string Label(double v) { return FloatToStrF(v, ffGeneral, 3, 3, kDot); }

}  // namespace

TEST(FloatToStrF, LabelFormatTable)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        // The values the main window shows.
        {2.3, "2.3"},
        {2.0999999999999996, "2.1"},
        {-180, "-180"},
        {180, "180"},
        {0, "0"},
        {-0.0, "0"},
        {3.500000000000001, "3.5"},
        {0.09999999999999992, "0.1"},
        {-0.10000000000000009, "-0.1"},
        // At most three significant digits, no trailing zeros, no point when whole.
        {1, "1"},
        {-1, "-1"},
        {12.5, "12.5"},
        {1.2345, "1.23"},
        {99.95, "100"},  // 99.9500000000000028... rounds up to three digits
        {999.4, "999"},
        {0.5, "0.5"},
        {2.25, "2.25"},
        {0.125, "0.125"},
        {0.0123456, "0.0123"},
        // Ties are rounded away from zero on the exact value of the double.
        {0.0625, "0.0625"},
        {1.125, "1.13"},  // exactly 1.125: the tie goes up, not to even
        {-1.125, "-1.13"},
        {1.0625, "1.06"},
        {2.675, "2.67"},  // the double is 2.67499999999999982236431605997495353221893310546875
        {1.5, "1.5"},
        // Fixed notation down to 0.00001, after rounding.
        {0.00001, "0.00001"},
        {0.000012345, "0.0000123"},
        {0.0000099999, "0.00001"},
        {0.0000099, "9.9E-006"},
        {-0.000001, "-1E-006"},
        // Integer part of more than three digits (after rounding): scientific.
        {999.6, "1E+003"},
        {1000, "1E+003"},
        {1234, "1.23E+003"},
        {-98765, "-9.88E+004"},
        {1e300, "1E+300"},
        {1.5e-300, "1.5E-300"},
        {5e-324, "4.94E-324"},
        {std::numeric_limits<double>::max(), "1.8E+308"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Label(c.value), c.text) << "value " << c.value;
}

TEST(FloatToStrF, NonFiniteValues)
{
    EXPECT_EQ(Label(std::nan("")), "NAN");
    EXPECT_EQ(Label(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(Label(-std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FloatToStrF, CeilingAfterButtonPresses)
{
    // Six presses up from 2.3, eleven and twelve presses down.
    double up = 2.3;
    for (int i = 0; i < 6; ++i)
        up += 0.2;
    EXPECT_EQ(Label(up), "3.5");
    double down = 2.3;
    for (int i = 0; i < 11; ++i)
        down -= 0.2;
    EXPECT_EQ(Label(down), "0.1");
    down -= 0.2;
    EXPECT_EQ(Label(down), "-0.1");
}

TEST(FloatToStrF, GeneralPrecisionAndExponentDigits)
{
    EXPECT_EQ(FloatToStrF(1234, ffGeneral, 4, 0, kDot), "1234");
    EXPECT_EQ(FloatToStrF(12345, ffGeneral, 4, 0, kDot), "1.235E+4");
    EXPECT_EQ(FloatToStrF(12345, ffGeneral, 4, 2, kDot), "1.235E+04");
    EXPECT_EQ(FloatToStrF(12345, ffGeneral, 4, 9, kDot), "1.235E+0004");  // digits at most 4
    EXPECT_EQ(FloatToStrF(0.1, ffGeneral, 15, 0, kDot), "0.1");
    EXPECT_EQ(FloatToStrF(0.1, ffGeneral, 18, 0, kDot), "0.100000000000000006");
    EXPECT_EQ(FloatToStrF(1.0 / 3, ffGeneral, 15, 0, kDot), "0.333333333333333");
    EXPECT_EQ(FloatToStrF(7, ffGeneral, 0, 0, kDot), "7");  // precision at least 1
}

TEST(FloatToStrF, ExponentFormat)
{
    EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 4, 2, kDot), "1.235E+03");
    EXPECT_EQ(FloatToStrF(-0.00012, ffExponent, 3, 0, kDot), "-1.20E-4");
    EXPECT_EQ(FloatToStrF(0, ffExponent, 3, 2, kDot), "0.00E+00");
    EXPECT_EQ(FloatToStrF(9.9999, ffExponent, 3, 1, kDot), "1.00E+1");
}

TEST(FloatToStrF, FixedAndNumberFormats)
{
    EXPECT_EQ(FloatToStrF(3.14159, ffFixed, 15, 2, kDot), "3.14");
    EXPECT_EQ(FloatToStrF(3.14159, ffFixed, 3, 4, kDot), "3.1400");
    EXPECT_EQ(FloatToStrF(2.5, ffFixed, 15, 0, kDot), "3");
    EXPECT_EQ(FloatToStrF(-2.5, ffFixed, 15, 0, kDot), "-3");
    EXPECT_EQ(FloatToStrF(0.0004, ffFixed, 15, 3, kDot), "0.000");
    EXPECT_EQ(FloatToStrF(-0.0004, ffFixed, 15, 3, kDot), "0.000");
    EXPECT_EQ(FloatToStrF(0.0005, ffFixed, 15, 3, kDot), "0.001");
    EXPECT_EQ(FloatToStrF(0.96, ffFixed, 15, 1, kDot), "1.0");
    EXPECT_EQ(FloatToStrF(123456, ffFixed, 3, 2, kDot), "1.23E+5");  // too many integer digits
    const TFormatSettings german{',', '.'};
    EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2, german), "1.234.567,89");
    EXPECT_EQ(FloatToStrF(-123.4, ffNumber, 15, 1, german), "-123,4");
    EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 0, kDot), "1234568");  // no grouping
    EXPECT_THROW(FloatToStrF(1, ffCurrency, 15, 2, kDot), Exception);
}

TEST(FloatToStrF, DecimalSeparatorIsTheSettingsOne)
{
    const TFormatSettings comma{',', 0};
    EXPECT_EQ(FloatToStrF(2.3, ffGeneral, 3, 3, comma), "2,3");
    EXPECT_EQ(FloatToStrF(-0.1, ffGeneral, 3, 3, comma), "-0,1");
    EXPECT_EQ(FloatToStrF(1234, ffGeneral, 3, 3, comma), "1,23E+003");
    EXPECT_EQ(FloatToStrF(180, ffGeneral, 3, 3, comma), "180");
}

TEST(FloatToStrF, DefaultOverloadUsesTheUsersSettings)
{
    const char sep = DecimalSeparator();
    EXPECT_EQ(sep, DefaultFormatSettings().DecimalSeparator);
    EXPECT_EQ(FloatToStrF(2.3, ffGeneral, 3, 3), std::string("2") + sep + "3");
    EXPECT_EQ(FloatToStrF(-180, ffGeneral, 3, 3), "-180");
}

// ---- Separators from the locale --------------------------------------------------------

namespace {

// Names the parent's locale folder to the death-test child, which re-runs
// this binary and so would otherwise compile the locale again.
constexpr const char* kLocaleDirVariable = "VCL_TEST_GERMAN_LOCALE_DIR";

bool HasGermanLocale(const std::string& dir)
{
    struct stat st {};
    return !dir.empty() && stat((dir + "/de_DE.UTF-8/LC_NUMERIC").c_str(), &st) == 0;
}

// A private folder holding the de_DE.UTF-8 locale, compiled with localedef
// (from the locales package) for this run, so that the test does not depend
// on the machine's generated locales. Empty when it cannot be made. The
// process that made it removes it; a child only borrows its parent's.
class GermanLocale {
public:
    static const std::string& Dir()
    {
        static GermanLocale instance;
        return instance.dir_;
    }

private:
    GermanLocale()
    {
        if (const char* inherited = std::getenv(kLocaleDirVariable)) {
            if (HasGermanLocale(inherited)) {
                dir_ = inherited;
                return;
            }
        }
        std::string tmpl = "/tmp/vcl-locale-XXXXXX";
        if (!mkdtemp(tmpl.data()))
            return;
        root_ = tmpl;
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + root_ + "/de_DE.UTF-8' >/dev/null 2>&1";
        [[maybe_unused]] const int rc = std::system(cmd.c_str());  // warnings give 1; the files decide
        if (HasGermanLocale(root_))
            dir_ = root_;
    }
    ~GermanLocale()
    {
        if (!root_.empty())
            std::system(("rm -rf '" + root_ + "'").c_str());
    }
    std::string root_;
    std::string dir_;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace

TEST(LocaleSeparators, CAndUnknownLocalesGiveAPoint)
{
    EXPECT_EQ(FormatSettingsFromLocale("C").DecimalSeparator, '.');
    EXPECT_EQ(FormatSettingsFromLocale("C").ThousandSeparator, 0);
    EXPECT_EQ(FormatSettingsFromLocale("POSIX").DecimalSeparator, '.');
    EXPECT_EQ(FormatSettingsFromLocale("xx_NOWHERE.UTF-8").DecimalSeparator, '.');
    EXPECT_EQ(FormatSettingsFromLocale(nullptr).DecimalSeparator, FormatSettingsFromLocale("").DecimalSeparator);
}

// glibc's newlocale keeps the list of folders that LOCPATH names and never
// frees it, which LeakSanitizer reports. So everything that reads the private
// German locale runs in a child process (the death-test child re-runs this
// binary) that ends with _Exit, reporting which check failed on stderr.
namespace {
int GermanLocaleChecks()
{
    int failures = 0;
    auto check = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            ++failures;
        }
    };
    // The process started with LC_ALL naming the German locale: the
    // read-once default sees it before anything else.
    check(DecimalSeparator() == ',', "DecimalSeparator() of a German process");
    check(FloatToStrF(2.3, ffGeneral, 3, 3) == "2,3", "default FloatToStrF(2.3)");
    check(FloatToStrF(-0.10000000000000009, ffGeneral, 3, 3) == "-0,1", "default FloatToStrF(-0.1)");
    check(FloatToStrF(-180, ffGeneral, 3, 3) == "-180", "default FloatToStrF(-180)");

    const TFormatSettings de = FormatSettingsFromLocale("de_DE.UTF-8");
    check(de.DecimalSeparator == ',', "de_DE decimal separator");
    check(de.ThousandSeparator == '.', "de_DE thousands separator");
    check(FloatToStrF(1234567.891, ffNumber, 15, 2, de) == "1.234.567,89", "de_DE ffNumber");
    {
        ScopedEnv all("LC_ALL", "de_DE.UTF-8");
        ScopedEnv numeric("LC_NUMERIC", "C");
        check(FormatSettingsFromLocale("").DecimalSeparator == ',', "LC_ALL before LC_NUMERIC");
    }
    {
        ScopedEnv all("LC_ALL", "");
        ScopedEnv numeric("LC_NUMERIC", "de_DE.UTF-8");
        ScopedEnv lang("LANG", "C");
        check(FormatSettingsFromLocale("").DecimalSeparator == ',', "LC_NUMERIC before LANG");
    }
    {
        ScopedEnv all("LC_ALL", "");
        ScopedEnv numeric("LC_NUMERIC", "");
        ScopedEnv lang("LANG", "de_DE.UTF-8");
        check(FormatSettingsFromLocale("").DecimalSeparator == ',', "LANG alone");
    }
    {
        ScopedEnv all("LC_ALL", "C");
        check(FormatSettingsFromLocale("").DecimalSeparator == '.', "LC_ALL=C");
    }
    return failures;
}
}  // namespace

TEST(LocaleSeparators, GermanLocaleGivesACommaInAFreshProcess)
{
    const std::string& dir = GermanLocale::Dir();
    if (dir.empty())
        GTEST_SKIP() << "localedef or the de_DE locale source is not available";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnv inherit(kLocaleDirVariable, dir);
    ScopedEnv locpath("LOCPATH", dir);
    ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    EXPECT_EXIT(std::_Exit(GermanLocaleChecks() == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
