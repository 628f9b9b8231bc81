#include "rules/junit_report.h"

#include <gtest/gtest.h>

#include <string>

namespace wurlo::rules {
namespace {

Finding finding(const std::string& file, Severity severity, const std::string& found) {
    return {file, 3, "error A present", "A", found, "present", severity, "Text <mit> \"Zeichen\" & mehr"};
}

TEST(JunitXml, OneCasePerFileAndFailuresOnlyForErrors) {
    CheckReport report;
    report.files = {"/v/a.prt.1", "/v/b.prt.1", "c.prt.1"};
    report.findings = {finding("/v/a.prt.1", Severity::Error, "- absent -"),
                       finding("/v/a.prt.1", Severity::Error, "x"),
                       finding("/v/b.prt.1", Severity::Warning, "y")};
    const std::string xml = junitXml(report, "regeln.txt");
    EXPECT_NE(xml.find("<testsuites name=\"wurlo rules\" tests=\"3\" failures=\"1\" errors=\"0\""),
              std::string::npos);
    EXPECT_NE(xml.find("<testsuite name=\"regeln.txt\" tests=\"3\" failures=\"1\""), std::string::npos);
    EXPECT_NE(xml.find("<testcase classname=\"/v/\" name=\"a.prt.1\""), std::string::npos);
    EXPECT_NE(xml.find("<failure type=\"error\" message=\"2 errors\">"), std::string::npos);
    EXPECT_NE(xml.find("<testcase classname=\".\" name=\"c.prt.1\""), std::string::npos);
    EXPECT_NE(xml.find("<system-out>line 3: error A present: found y, wanted present"), std::string::npos);
    EXPECT_EQ(xml.find("<failure", xml.find("name=\"b.prt.1\"")), std::string::npos);
    EXPECT_NE(xml.find("(Text &lt;mit&gt; &quot;Zeichen&quot; &amp; mehr)"), std::string::npos);
}

TEST(JunitXml, BytesThatAreNoXmlCharactersBecomeReplacements) {
    CheckReport report;
    const std::string file = std::string("/v/\xFF\x01\xEF\xBF\xBF-\xC3\xB6.prt.1");
    report.files = {file};
    report.findings = {finding(file, Severity::Error, "\x1B[31m")};
    const std::string xml = junitXml(report, "r");
    EXPECT_NE(xml.find("name=\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD-\xC3\xB6.prt.1\""), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("found \xEF\xBF\xBD[31m"), std::string::npos);
    for (char c : xml) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << xml;
}

}  // namespace
}  // namespace wurlo::rules
