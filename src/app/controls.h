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

// A picture that emits clicked() when the left button is released over it,
// or, once it has been made reachable by keyboard (setFocusPolicy), when
// Space or Enter is pressed while it has the focus. A disabled picture
// receives neither, so it does not answer.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A label for texts that may be longer than its room, such as paths and
// status lines: text() keeps the whole text, a text that does not fit is
// drawn shortened in the middle (so the end of a path stays visible), and
// its tooltip then shows the whole text.
//
// A label that keeps its head (setHeadKept, for the status line) never
// shortens the words before the first ": " of a text such as "Datei nicht
// gespeichert (keine Schreibberechtigung): PATH": the text is first drawn
// smaller, down to a size that can still be read, and what is still too
// long is cut from the part after the head, the path.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent);

    void setHeadKept(bool kept) { m_headKept = kept; }

    // The text as it is drawn, and the font it is drawn in.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QFont shownFont() const;
    // The tooltip holds the whole text while it is drawn shortened; call it
    // after each setText.
    void updateToolTip();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Shown {
        QString text;
        QFont font;
    };
    [[nodiscard]] Shown shown() const;
    bool m_headKept = false;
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
