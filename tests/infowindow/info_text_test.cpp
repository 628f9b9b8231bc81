#include "infowindow/info_text.h"

#include <gtest/gtest.h>

#include "form/form1.h"
#include "tests/support/fake_form_host.h"

namespace wurlo {
namespace {

TEST(InfoText, HasTwentyOneLinesWithTheirTrailingBlanks) {
    const auto& lines = infoTextLines();
    ASSERT_EQ(lines.size(), 21U);
    // The lines whose last character is not a blank; every other line ends in one.
    const std::vector<size_t> withoutTrailingBlank = {6, 7, 16, 21};
    for (size_t n = 1; n <= lines.size(); ++n) {
        SCOPED_TRACE(lines[n - 1]);
        const bool expectBlank = std::find(withoutTrailingBlank.begin(), withoutTrailingBlank.end(), n) ==
                                 withoutTrailingBlank.end();
        EXPECT_EQ(lines[n - 1].back() == ' ', expectBlank) << "line " << n;
    }
    EXPECT_EQ(lines[0], "Dieses Programm dient zum Darstellen ");
    EXPECT_EQ(lines[2], "Dateien bis Version Wildfire 3.0 . ");
    EXPECT_EQ(lines[6], "ä,ü,ö,Ä,Ü,Ö werden nicht akzeptiert.");
    EXPECT_EQ(lines[13], "getrennt durch eine \"3\", also z.B. für ");
    EXPECT_EQ(lines[18], "dem Kontextmenü \"öffnen mit...\". Nach ");
    EXPECT_EQ(lines[20], "Programm Fenster mit den Ergebnissen.");
}

TEST(InfoText, EveryLineEndsWithCarriageReturnAndLineFeed) {
    const std::string text = infoText();
    const std::string first = "Dieses Programm dient zum Darstellen \r\nvon ";
    const std::string last = "Ergebnissen.\r\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    size_t breaks = 0;
    for (size_t pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", pos + 2)) ++breaks;
    EXPECT_EQ(breaks, 21U);
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "no bare line feeds";
}

TEST(InfoButton, AsksTheHostForTheInfoWindowEachTime) {
    Form1 form;
    test::FakeFormHost host;
    form.host = &host;
    form.cmd_info_Click();
    form.cmd_info_Click();
    EXPECT_EQ(host.infoWindowShows, 2);
}

}  // namespace
}  // namespace wurlo
