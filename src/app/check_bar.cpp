#include "app/check_bar.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/text_conv.h"
#include "mainwindow/settings_store.h"
#include "rules/findings_table.h"
#include "rules/model_from_file.h"
#include "rules/rules_parser.h"
#include "rules/timed_check.h"
#include "text/path_text.h"

namespace wurlo::app {

CheckBar::CheckBar(SettingsStore* store, FileChooser chooser, QWidget* parent)
    : QWidget(parent), m_store(store), m_choose(std::move(chooser)) {
    auto* label = new QLabel(QStringLiteral("Regeldatei:"), this);
    m_line = new QLineEdit(this);
    m_line->setObjectName(QStringLiteral("rulesFile"));
    m_line->setReadOnly(true);
    m_line->setPlaceholderText(QStringLiteral("keine Regeldatei gewählt"));
    label->setBuddy(m_line);
    auto* choose = new QPushButton(QStringLiteral("Regeldatei wählen …"), this);
    choose->setObjectName(QStringLiteral("chooseRulesButton"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(m_line, 1);
    row->addWidget(choose);
    connect(choose, &QPushButton::clicked, this, &CheckBar::chooseRulesFile);
    if (m_store) setRulesFile(readOption(m_store, rules::kRulesFileOption, ""));
}

void CheckBar::setRulesFile(const std::string& path) {
    m_rulesFile = path;
    m_line->setText(toQtDisplay(path));
    m_line->setToolTip(toQtDisplay(path));
    m_stale = true;
    emit rulesFileChanged();
}

void CheckBar::chooseRulesFile() {
    const QString start = m_rulesFile.empty() ? QDir::homePath() : toQtDisplay(m_rulesFile);
    const QString chosen = m_choose(QStringLiteral("Regeldatei öffnen"), start,
                                    QStringLiteral("Regeldateien (*.txt *.rules);;Alle Dateien (*)"));
    if (!chosen.isEmpty()) setRulesFile(fromQt(chosen));
}

void CheckBar::check(const std::vector<std::string>& files) {
    if (!m_stale && files == m_checkedFiles) return;
    m_stale = false;
    m_checkedFiles = files;
    m_looks.clear();
    m_table = std::make_shared<const ResultTable>();
    if (m_rulesFile.empty()) {
        m_note = QStringLiteral("Es ist keine Regeldatei gewählt.");
        return;
    }
    Result<rules::RuleSet> rules = rules::readRulesFile(toFsPath(m_rulesFile));
    if (!rules) {
        // The parser's message names the line; it is English, as the
        // rules file's words are.
        m_note = QStringLiteral("Die Regeldatei kann nicht gelesen werden: ") +
                 QString::fromUtf8(rules.error().message().c_str());
        return;
    }
    if (files.empty()) {
        m_note = QStringLiteral("Es ist noch kein Modell gelesen.");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const rules::CheckReport report = rules::checkFiles(*rules, files);
    QApplication::restoreOverrideCursor();
    m_table = std::make_shared<const ResultTable>(rules::findingsTable(report));
    for (const rules::Finding& f : report.findings)
        m_looks.push_back({0, f.severity == rules::Severity::Error, f.message});
    const std::size_t errors = report.errorCount();
    m_note = QStringLiteral("%1 Dateien geprüft: %2 Fehler (markiert), %3 Warnungen.")
                 .arg(report.fileCount)
                 .arg(errors)
                 .arg(report.findings.size() - errors);
}

}  // namespace wurlo::app
