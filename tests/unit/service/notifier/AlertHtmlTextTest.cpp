// A setting's name in the bubbles is text, never markup: the escape step
// itself, and both bubbles built from names that look like markup or fill
// the longest name the settings hold.
#include <gtest/gtest.h>

#include "notifier/AlertHtmlText.h"
#include "shell/ShellManager.h"
#include "text/Utf.h"
#include "unit/service/notifier/AlertFixture.h"

namespace {

using qvtest::AlertFixture;

TEST(AlertHtmlText, EscapesTheFiveMarkupCharactersAndNothingElse) {
    const struct {
        const char* name;
        const char* escaped;
    } cases[] = {
        {"Wake up", "Wake up"},
        {"", ""},
        {"<b>x</b>&\"'", "&lt;b&gt;x&lt;/b&gt;&amp;&quot;&#39;"},
        {"a&amp;b</p><p>c", "a&amp;amp;b&lt;/p&gt;&lt;p&gt;c"},
        {"&#39;", "&amp;#39;"},
        {"%s %d", "%s %d"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80 ;#", "caf\xC3\xA9 \xF0\x9F\x98\x80 ;#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(handset::ToUtf8(EscapeHtmlText(handset::FromUtf8(c.name))), c.escaped);
    }
}

struct NameCase {
    const char* label;
    std::u16string name;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }
};

class AlertNameTest : public AlertFixture, public ::testing::WithParamInterface<NameCase> {
protected:
    // The one bubble shown holds the name escaped before the rest of its
    // markup (which follows whole), reads as the raw name then rest as text,
    // and the fire's trace line keeps the name raw.
    void ExpectOneBubble(const std::string& restHtml, const std::string& restText, const std::string& traceLine) {
        const std::string raw = handset::ToUtf8(GetParam().name);
        ASSERT_EQ(hs.shell().Bubbles().size(), 1u) << Output();
        const auto& bubble = hs.shell().Bubbles().front();
        EXPECT_EQ(handset::ToUtf8(bubble.html),
                  "<html><body><p>" + handset::ToUtf8(EscapeHtmlText(GetParam().name)) + restHtml);
        EXPECT_EQ(handset::ToUtf8(bubble.text), raw + restText);
        EXPECT_TRUE(HasLine("[QV][A/I] " + traceLine + raw + " 1")) << Output();
    }
};

TEST_P(AlertNameTest, AlarmBubbleCarriesTheNameAsTextAndKeepsItsMarkupWhole) {
    Alarm(u"1", GetParam().name, {{u"Hour", 9}, {u"Minute", 1}});
    Boot();
    WaitUntil(9, 1, 10);
    ExpectOneBubble("</p><p><b>9:01 AM</b></p><body></html>", " 9:01 AM", "OnFireAlarm: ");
}

TEST_P(AlertNameTest, MemorialDayBubbleCarriesTheNameAsTextAndKeepsItsMarkupWhole) {
    At(2026, 5, 5, 8, 59);
    MDay(u"1", GetParam().name,
         {{u"Year", 1950}, {u"Month", 5}, {u"Day", 5}, {u"Hour", 9}, {u"Minute", 0}, {u"Notify", 4}});
    Boot();
    WaitUntil(9, 0, 10);
    ExpectOneBubble("</p><p><b>Friday, May 05, 1950 9:00 AM</b></p><body></html>", " Friday, May 05, 1950 9:00 AM",
                    "OnFireMDay: ");
}

// The longest names the settings hold (259 characters), made of the
// characters that grow most when escaped.
INSTANTIATE_TEST_SUITE_P(Names, AlertNameTest,
                         ::testing::Values(NameCase{"Markup", u"<b>x</b>&\"'"},
                                           NameCase{"ClosesTheParagraph", u"a&amp;b</p><p>c"},
                                           NameCase{"LongestOfAmpersands", std::u16string(259, u'&')},
                                           NameCase{"LongestOfQuotes", std::u16string(259, u'"')}),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.label; });

}  // namespace
