#pragma once

// The few controls of the window that Qt has no exact widget for: the
// graphical button that shows a 16 x 16 picture above its caption, a
// picture that answers clicks, a link label, and a line.

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace wurlo::app {

// A push button with its picture centred and the caption, if any, below it,
// packed tightly so that both fit into a square of 33 x 33 pixels.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    PictureButton(const QIcon& icon, const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A picture that emits clicked() when the left button is released over it.
// A disabled picture receives no mouse events, so it does not answer.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Blue underlined text with a pointing hand that emits clicked().
class LinkLabel : public PictureBox {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QWidget* parent);
};

// A straight line between two points of its parent, one pixel wide, drawn in
// the window text colour. Horizontal and vertical lines only.
class LineControl : public QWidget {
    Q_OBJECT
public:
    LineControl(QPoint from, QPoint to, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace wurlo::app
