#include "app/timed_rules_status.h"

namespace wurlo::app {

std::string timedRulesStatus(const std::optional<Result<rules::TimedCheckCounts>>& outcome) {
    if (!outcome) return {};
    // The record's text is UTF-8: "\xC3\xBC" is the u-umlaut, "\xC3\xB6" the o-umlaut,
    // "\xC3\xA4" the a-umlaut.
    if (!*outcome) {
        switch (outcome->error().kind()) {
            case ErrorKind::Damaged:
                return "Pr\xC3\xBC"
                       "fung nicht m\xC3\xB6glich: die Regeldatei ist fehlerhaft";
            case ErrorKind::NotFound:
                return "Pr\xC3\xBC"
                       "fung nicht m\xC3\xB6glich: die Regeldatei fehlt";
            case ErrorKind::NoSpace:
                return "Pr\xC3\xBC"
                       "fung nicht gespeichert: der Datentr\xC3\xA4ger ist voll";
            default:
                return "Pr\xC3\xBC"
                       "fung nicht gespeichert: Fehler beim Schreiben";
        }
    }
    const rules::TimedCheckCounts& c = outcome->value();
    return "Pr\xC3\xBC"
           "fung: " +
           std::to_string(c.files) + " Dateien, " + std::to_string(c.errors) + " Fehler, " +
           std::to_string(c.warnings) + (c.warnings == 1 ? " Warnung" : " Warnungen");
}

}  // namespace wurlo::app
