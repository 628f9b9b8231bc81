#include "app/model_facts_header.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "app/text_conv.h"
#include "typed/model_facts_text.h"

namespace wurlo::app {

ModelFactsHeader::ModelFactsHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("factsHeader"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("previewLabel"));
    m_preview->setFixedSize(kPreviewSize, kPreviewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_facts = new QLabel(this);
    m_facts->setObjectName(QStringLiteral("factsLabel"));
    m_facts->setTextFormat(Qt::PlainText);
    m_facts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_facts->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_facts->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_preview);
    layout->addWidget(m_facts, 1);
}

void ModelFactsHeader::showModel(const typed::TypedModel& model) {
    QImage picture;
    if (model.thumbnail && !model.thumbnail->jpeg.empty())
        picture.loadFromData(reinterpret_cast<const uchar*>(model.thumbnail->jpeg.data()),
                             static_cast<int>(model.thumbnail->jpeg.size()), "JPEG");
    if (picture.isNull()) {
        m_preview->setPixmap({});
        m_preview->setText(QString::fromUtf8(typed::kNoPreviewText));
    } else {
        m_preview->setText({});
        m_preview->setPixmap(QPixmap::fromImage(
            picture.scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    QString text;
    for (const auto& [label, value] : typed::modelFactLines(model)) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += toQt(label) + QStringLiteral(": ") + toQt(value);
    }
    m_facts->setText(text);
}

}  // namespace wurlo::app
