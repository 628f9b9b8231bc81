#include "infowindow/info_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "form/form1.h"
#include "tests/support/fake_form_host.h"

namespace wurlo {
namespace {

TEST(InfoText, ParagraphsEndWithoutABlankAndEveryOtherLineWithOne) {
    const auto& lines = infoTextLines();
    ASSERT_EQ(lines.size(), 25U);
    // The last line of each paragraph; every other line ends in a blank.
    const std::vector<size_t> withoutTrailingBlank = {6, 8, 18, 25};
    for (size_t n = 1; n <= lines.size(); ++n) {
        SCOPED_TRACE(lines[n - 1]);
        const bool expectBlank = std::find(withoutTrailingBlank.begin(), withoutTrailingBlank.end(), n) ==
                                 withoutTrailingBlank.end();
        EXPECT_EQ(lines[n - 1].back() == ' ', expectBlank) << "line " << n;
    }
    EXPECT_EQ(lines[0], "Dieses Programm dient zum Darstellen ");
    EXPECT_EQ(lines[24], "gezogen werden.");
}

TEST(InfoText, SaysNothingTheProgramNoLongerDoes) {
    const std::string text = infoText();
    // Files of later releases are read (their parameter table), names with
    // umlauts are taken, and there is no Explorer on every desktop.
    for (const char* untrue : {"bis Version", "nicht akzeptiert", "Explorer", "ZB3ZB"}) {
        SCOPED_TRACE(untrue);
        EXPECT_EQ(text.find(untrue), std::string::npos);
    }
    EXPECT_NE(text.find("Parametertabelle"), std::string::npos);
}

TEST(InfoText, EveryLineEndsWithCarriageReturnAndLineFeed) {
    const std::string text = infoText();
    const std::string first = "Dieses Programm dient zum Darstellen \r\nvon ";
    const std::string last = "gezogen werden.\r\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    size_t breaks = 0;
    for (size_t pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", pos + 2)) ++breaks;
    EXPECT_EQ(breaks, 25U);
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "no bare line feeds";
}

TEST(InfoButton, AsksTheHostForTheInfoWindowEachTime) {
    Form1 form;
    test::FakeFormHost host;
    form.host = &host;
    form.cmd_info_Click();
    // The second click must reach the host too: the form does not remember that the window was
    // already shown.
    form.cmd_info_Click();
    EXPECT_EQ(host.infoWindowShows, 2);
}

}  // namespace
}  // namespace wurlo
