#pragma once

// Above the table window's parameter rows: the model's preview picture (or
// "keine Vorschau") beside its mass, material and units.

#include <QWidget>

#include "typed/typed_model.h"

class QLabel;

namespace wurlo::app {

class ModelFactsHeader : public QWidget {
    Q_OBJECT
public:
    explicit ModelFactsHeader(QWidget* parent = nullptr);

    // Shows the model's facts; its picture's bytes are needed
    // (ReadOptions::thumbnailBytes).
    void showModel(const typed::TypedModel& model);

    // The edge of the preview as shown, in pixels.
    static constexpr int kPreviewSize = 128;

private:
    QLabel* m_preview = nullptr;
    QLabel* m_facts = nullptr;
};

}  // namespace wurlo::app
