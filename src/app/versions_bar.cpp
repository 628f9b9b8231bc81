#include "app/versions_bar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>

#include "app/text_conv.h"
#include "compare/comparison_output.h"
#include "compare/model_comparison.h"
#include "compare/versions_beside.h"
#include "text/path_text.h"
#include "typed/typed_reader.h"

namespace wurlo::app {
namespace {

constexpr int kPreviewSize = 128;

QString fileNameOf(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    return toQtDisplay(at == std::string::npos ? path : path.substr(at + 1));
}

// The preview of a read model, or the words that say there is none.
void showPreview(QLabel* label, const Result<typed::TypedModel>& model) {
    QImage picture;
    if (model && model->thumbnail && !model->thumbnail->jpeg.empty()) {
        const std::string& jpeg = model->thumbnail->jpeg;
        picture.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()));
    }
    if (picture.isNull()) {
        label->setPixmap({});
        label->setText(model ? QStringLiteral("keine Vorschau") : QStringLiteral("nicht lesbar"));
        return;
    }
    label->setPixmap(QPixmap::fromImage(
        picture.scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace

VersionsBar::VersionsBar(QWidget* parent) : QWidget(parent) {
    m_older = new QComboBox(this);
    m_older->setObjectName(QStringLiteral("olderVersion"));
    m_newer = new QComboBox(this);
    m_newer->setObjectName(QStringLiteral("newerVersion"));
    m_olderPreview = new QLabel(this);
    m_olderPreview->setObjectName(QStringLiteral("olderPreview"));
    m_newerPreview = new QLabel(this);
    m_newerPreview->setObjectName(QStringLiteral("newerPreview"));
    for (QLabel* preview : {m_olderPreview, m_newerPreview}) {
        preview->setFixedSize(kPreviewSize, kPreviewSize);
        preview->setAlignment(Qt::AlignCenter);
        preview->setFrameShape(QFrame::StyledPanel);
    }
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Ältere Version:"), this), 0, 0);
    layout->addWidget(m_older, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Neuere Version:"), this), 0, 2);
    layout->addWidget(m_newer, 0, 3);
    layout->addWidget(m_olderPreview, 1, 0, 1, 2, Qt::AlignCenter);
    layout->addWidget(m_newerPreview, 1, 2, 1, 2, Qt::AlignCenter);
    for (QComboBox* box : {m_older, m_newer}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            compareChosen();
            emit pairChanged();
        });
    }
}

void VersionsBar::showModel(const std::string& modelFile) {
    if (modelFile == m_modelFile && !m_stale) return;
    m_modelFile = modelFile;
    m_stale = false;
    m_versions = modelFile.empty() ? std::vector<std::string>{} : compare::versionsBeside(modelFile);
    fillChoices();
    compareChosen();
}

void VersionsBar::fillChoices() {
    const QSignalBlocker olderQuiet(m_older);
    const QSignalBlocker newerQuiet(m_newer);
    m_older->clear();
    m_newer->clear();
    for (const std::string& v : m_versions) {
        m_older->addItem(fileNameOf(v));
        m_newer->addItem(fileNameOf(v));
    }
    const int count = static_cast<int>(m_versions.size());
    m_newer->setCurrentIndex(count - 1);
    m_older->setCurrentIndex(count >= 2 ? count - 2 : count - 1);
}

void VersionsBar::compareChosen() {
    const int older = m_older->currentIndex();
    const int newer = m_newer->currentIndex();
    m_table = std::make_shared<const ResultTable>(compare::comparisonTable({}));
    if (m_versions.empty()) {
        m_note = QStringLiteral("Es ist noch kein Modell gelesen.");
        m_olderPreview->clear();
        m_newerPreview->clear();
        return;
    }
    const typed::ReadOptions withPreview{false, true};
    const auto olderModel =
        typed::readTypedFile(toFsPath(m_versions[static_cast<std::size_t>(older)]), withPreview);
    const auto newerModel =
        typed::readTypedFile(toFsPath(m_versions[static_cast<std::size_t>(newer)]), withPreview);
    showPreview(m_olderPreview, olderModel);
    showPreview(m_newerPreview, newerModel);
    if (m_versions.size() < 2) {
        m_note = QStringLiteral("Im Verzeichnis liegt keine weitere Version dieses Modells.");
        return;
    }
    if (!olderModel || !newerModel) {
        m_note = QStringLiteral("Eine der beiden Versionen konnte nicht gelesen werden.");
        return;
    }
    const compare::ModelComparison c = compare::compareModels(*olderModel, *newerModel);
    m_table = std::make_shared<const ResultTable>(compare::comparisonTable(c));
    const auto changes = m_table->rows.size();
    m_note = c.same() ? QStringLiteral("Die beiden Versionen stimmen überein.")
                      : (changes == 1 ? QStringLiteral("1 Änderung von %1 zu %2.")
                                      : QStringLiteral("%1 Änderungen von %2 zu %3.").arg(changes))
                            .arg(m_older->currentText(), m_newer->currentText());
    if (!c.oldComplete || !c.newComplete)
        m_note += QStringLiteral(" Eine Version konnte nicht vollständig gelesen werden.");
}

}  // namespace wurlo::app
