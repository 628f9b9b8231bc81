#pragma once

// The findings of a check as JUnit XML, the form CI servers and dashboards
// read: one test suite for the rules file, one test case per model file.
// A file with a finding of severity error fails (one <failure> listing its
// errors); its warnings go to the case's <system-out>. Every text is
// escaped, and bytes that are not UTF-8 or not allowed in XML are written
// as U+FFFD, so any path gives a well-formed document.

#include <string>

#include "rules/finding.h"

namespace wurlo::rules {

// `suiteName`: the rules file as the user named it.
[[nodiscard]] std::string junitXml(const CheckReport& report, const std::string& suiteName);

}  // namespace wurlo::rules
