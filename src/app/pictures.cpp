/*
 * Draws the program's icons and pictures with QPainter and hands them out as QIcon or QPixmap. A
 * paint function works in a fixed box of its own units, and render() stretches that box over the
 * pixels wanted, so one drawing serves several sizes. The 16 x 16 icons go through iconFrom(), two
 * of them by way of themeOr(), while the other pictures call render() themselves. Shapes are
 * painted back to front, so the order of the draw calls decides what covers what. Nothing is kept
 * between calls: each call paints anew.
 */
#include "app/pictures.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <functional>
#include <numbers>

namespace wurlo::app {

namespace {

using PaintFn = std::function<void(QPainter&)>;

// Renders a picture that paints itself in a box of `units` x `units` into a
// pixmap of `size` logical pixels at the given device pixel ratio.
QPixmap render(QSize size, qreal ratio, QSizeF units, const PaintFn& paint) {
    // Rounded up, so that a fractional ratio does not cut off the last row or column: 25 logical
    // pixels at ratio 1.5 give 37.5, hence 38 device pixels.
    QPixmap pixmap(QSize(static_cast<int>(std::ceil(size.width() * ratio)),
                         static_cast<int>(std::ceil(size.height() * ratio))));
    // A new pixmap has undefined contents, and the drawings leave parts of their box unpainted.
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in a block of its own so that it has finished with the pixmap before
        // the ratio is set and the pixmap returned.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Width and height are scaled separately, so a size with other proportions than the box
        // stretches the picture. A 16 unit box on 32 device pixels gives a factor of 2.
        p.scale(pixmap.width() / units.width(), pixmap.height() / units.height());
        paint(p);
    }
    // Set only after painting: a painter opened on a pixmap that already has a ratio applies it by
    // itself, and the scale above would then count it twice.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QIcon iconFrom(const PaintFn& paint16) {
    QIcon icon;
    // Gives pixmaps of 16, 32 and 48 device pixels, all standing for 16 logical ones, so that
    // QIcon can pick a sharp one for the screen in use.
    for (const qreal ratio : {1.0, 2.0, 3.0})
        icon.addPixmap(render(QSize(16, 16), ratio, QSizeF(16, 16), paint16));
    return icon;
}

QIcon themeOr(const char* themeName, const PaintFn& paint16) {
    // The drawn icon is the fallback of fromTheme(). As an argument it is painted in any case,
    // even when the theme has the icon.
    return QIcon::fromTheme(QString::fromLatin1(themeName), iconFrom(paint16));
}

// The width is in units of the picture's box and grows with its scale: 1.0 in a 16 unit box is two
// pixels wide on a 32 pixel pixmap. Round joins and caps keep corners and line ends from sticking
// out.
QPen outline(const QColor& colour, qreal width = 1.0) {
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void paintFolder(QPainter& p) {
    p.setPen(outline(QColor(0x8a, 0x64, 0x08)));
    // Back with its tab, then the front flap a little lower.
    QPainterPath back;
    // Most outlines here run on half units: a pen of width 1 centred on 3.5 covers exactly 3 to 4,
    // a whole pixel row at ratio 1, instead of blurring over two.
    back.moveTo(1.5, 3.5);
    back.lineTo(6.0, 3.5);
    back.lineTo(7.5, 5.0);
    back.lineTo(14.5, 5.0);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.setBrush(QColor(0xe0, 0xa8, 0x20));
    p.drawPath(back);
    // Gradient points are coordinates of the box, not of the shape. The flap runs from 7 to 13.5,
    // so it shows nearly the whole range from 6 to 14.
    QLinearGradient front(0, 6, 0, 14);
    front.setColorAt(0, QColor(0xff, 0xe0, 0x70));
    front.setColorAt(1, QColor(0xf2, 0xbd, 0x30));
    p.setBrush(front);
    p.drawPolygon(
        QPolygonF({QPointF(1.5, 13.5), QPointF(3.0, 7.0), QPointF(15.5, 7.0), QPointF(14.5, 13.5)}));
}

void paintDisk(QPainter& p) {
    QPainterPath body;
    body.moveTo(1.5, 1.5);
    body.lineTo(13.0, 1.5);
    body.lineTo(14.5, 3.0);
    body.lineTo(14.5, 14.5);
    body.lineTo(1.5, 14.5);
    body.closeSubpath();
    p.setPen(outline(QColor(0x10, 0x20, 0x48)));
    p.setBrush(QColor(0x2c, 0x50, 0x9a));
    p.drawPath(body);
    // Metal shutter with its window.
    p.setPen(outline(QColor(0x60, 0x60, 0x68), 0.8));
    p.setBrush(QColor(0xd4, 0xd6, 0xdc));
    p.drawRect(QRectF(4.0, 1.5, 7.5, 4.5));
    p.setPen(Qt::NoPen);
    // The same blue as the body, so that the window looks like a hole through the shutter.
    p.setBrush(QColor(0x2c, 0x50, 0x9a));
    p.drawRect(QRectF(8.5, 2.3, 1.8, 3.0));
    // Paper label with two written lines.
    p.setPen(outline(QColor(0x10, 0x20, 0x48), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 8.5, 9.0, 6.0));
    p.setPen(outline(QColor(0x90, 0x90, 0xa0), 0.8));
    p.drawLine(QPointF(5.0, 10.5), QPointF(11.0, 10.5));
    p.drawLine(QPointF(5.0, 12.5), QPointF(10.0, 12.5));
}

void paintReport(QPainter& p) {
    // The document, with a folded corner and lines of text.
    QPainterPath sheet;
    // The sheet starts at 7.5 to leave the left side of the box to the hand.
    sheet.moveTo(7.5, 0.5);
    sheet.lineTo(12.5, 0.5);
    sheet.lineTo(15.5, 3.5);
    sheet.lineTo(15.5, 15.5);
    sheet.lineTo(7.5, 15.5);
    sheet.closeSubpath();
    p.setPen(outline(QColor(0x40, 0x40, 0x48)));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.drawPolyline(QPolygonF({QPointF(12.5, 0.5), QPointF(12.5, 3.5), QPointF(15.5, 3.5)}));
    p.setPen(outline(QColor(0x30, 0x60, 0xb0), 0.9));
    for (const qreal y : {6.0, 8.5, 11.0, 13.5}) p.drawLine(QPointF(9.5, y), QPointF(14.0, y));
    // The hand: a fist on the left and the index finger pointing at the text.
    const QColor skin(0xf4, 0xc6, 0x90);
    const QPen skinLine = outline(QColor(0x8a, 0x50, 0x20), 0.9);
    p.setPen(skinLine);
    p.setBrush(skin);
    // The finger comes first, so that the fist, which reaches to 5.5, hides its rounded left end
    // at 4.2. Its tip at 10.5 lies over the start of the text lines at 9.5, so the hand must
    // follow the sheet.
    p.drawRoundedRect(QRectF(4.2, 6.6, 6.3, 2.4), 1.2, 1.2);
    p.drawRoundedRect(QRectF(0.5, 6.0, 5.0, 7.0), 1.6, 1.6);
    p.drawLine(QPointF(1.8, 9.6), QPointF(4.8, 9.6));
    p.drawLine(QPointF(1.8, 11.4), QPointF(4.8, 11.4));
    // Shirt cuff.
    p.setBrush(QColor(0x3a, 0x6e, 0xc8));
    p.setPen(outline(QColor(0x1c, 0x3a, 0x70), 0.9));
    p.drawRect(QRectF(0.0, 6.5, 1.2, 6.0));
}

void paintExit(QPainter& p) {
    // Door frame with the dark doorway, and the door leaf standing open.
    p.setPen(outline(QColor(0x50, 0x30, 0x10)));
    p.setBrush(QColor(0x2a, 0x20, 0x18));
    p.drawRect(QRectF(7.5, 1.5, 7.0, 13.0));
    p.setBrush(QColor(0xc0, 0x84, 0x48));
    // The leaf shares its right edge with the frame. Its free edge at 11.5 is 1.5 lower at both
    // ends (3.0 and 16.0 against 1.5 and 14.5), which makes it seem to swing towards the viewer.
    p.drawPolygon(
        QPolygonF({QPointF(14.5, 1.5), QPointF(11.5, 3.0), QPointF(11.5, 16.0), QPointF(14.5, 14.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xe0, 0x60));
    p.drawEllipse(QPointF(12.4, 9.0), 0.6, 0.6);
    // The arrow, coming from the left and going in.
    p.setPen(outline(QColor(0x10, 0x58, 0x10), 0.9));
    p.setBrush(QColor(0x30, 0xb0, 0x30));
    // Symmetric about y = 8.5. The tip at 10.5 is past the frame's edge at 7.5 but short of the
    // leaf at 11.5, so the arrow ends in the dark doorway.
    p.drawPolygon(QPolygonF({QPointF(0.5, 7.0), QPointF(6.0, 7.0), QPointF(6.0, 4.5), QPointF(10.5, 8.5),
                             QPointF(6.0, 12.5), QPointF(6.0, 10.0), QPointF(0.5, 10.0)}));
}

// Drawn in a box of 48 x 48: the same design as the desktop icon file.
void paintAppIcon(QPainter& p) {
    QLinearGradient ground(0, 0, 0, 48);
    ground.setColorAt(0, QColor(0x3d, 0x64, 0x96));
    ground.setColorAt(1, QColor(0x24, 0x3f, 0x66));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 8, 8);
    // The report sheet.
    p.setPen(outline(QColor(0x1a, 0x2a, 0x40), 1.2));
    p.setBrush(Qt::white);
    p.drawPolygon(
        QPolygonF({QPointF(20, 7), QPointF(35, 7), QPointF(41, 13), QPointF(41, 37), QPointF(20, 37)}));
    p.setPen(outline(QColor(0x3d, 0x64, 0x96), 2.0));
    for (const qreal y : {16.0, 21.0, 26.0, 31.0}) p.drawLine(QPointF(24, y), QPointF(37, y));
    // The model part: a block seen from above, front and side.
    p.setPen(outline(QColor(0x20, 0x20, 0x28), 1.0));
    p.setBrush(QColor(0xd8, 0xdc, 0xe2));
    // The three faces meet in the corner (16, 31). Move that point in all three polygons together,
    // or gaps open between them. The sides are 11 units high, from 26 to 37 and from 31 to 42.
    p.drawPolygon(QPolygonF({QPointF(6, 26), QPointF(16, 21), QPointF(26, 26), QPointF(16, 31)}));
    p.setBrush(QColor(0xa0, 0xa8, 0xb4));
    p.drawPolygon(QPolygonF({QPointF(6, 26), QPointF(16, 31), QPointF(16, 42), QPointF(6, 37)}));
    p.setBrush(QColor(0x78, 0x80, 0x8e));
    p.drawPolygon(QPolygonF({QPointF(16, 31), QPointF(26, 26), QPointF(26, 37), QPointF(16, 42)}));
    // The magnifying glass over the sheet.
    p.setPen(outline(QColor(0xe8, 0xa0, 0x20), 3.5));
    // The handle goes first, so that the ring drawn next covers its rounded upper end.
    p.drawLine(QPointF(36, 36), QPointF(42, 42));
    p.setPen(outline(QColor(0x20, 0x20, 0x28), 2.0));
    // The lens is partly transparent (alpha 0x70 of 0xff), so the sheet's lines stay visible
    // through it.
    p.setBrush(QColor(0xff, 0xff, 0xff, 0x70));
    p.drawEllipse(QPointF(31, 30), 6.5, 6.5);
}

void paintTable(QPainter& p) {
    // A sheet of cells: a blue header row, a grey first column, grid lines.
    const QRectF sheet(1.5, 2.5, 13.0, 11.0);
    // The areas are filled without a pen; the lines follow on top, since a later fill would cover
    // half their width.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.setBrush(QColor(0x3a, 0x6e, 0xc0));
    p.drawRect(QRectF(1.5, 2.5, 13.0, 3.0));
    p.setBrush(QColor(0xd8, 0xdc, 0xe4));
    p.drawRect(QRectF(1.5, 5.5, 4.0, 8.0));
    p.setPen(outline(QColor(0x70, 0x78, 0x88), 0.7));
    for (const qreal y : {8.2, 10.8}) p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    // The column lines start at 5.5, below the header, which therefore stays one unbroken bar.
    for (const qreal x : {5.5, 10.0}) p.drawLine(QPointF(x, 5.5), QPointF(x, 13.5));
    p.setPen(outline(QColor(0x20, 0x30, 0x50)));
    // Without this the rectangle below would be filled with the grey brush of the first column and
    // hide the whole table.
    p.setBrush(Qt::NoBrush);
    p.drawRect(sheet);
    p.drawLine(QPointF(1.5, 5.5), QPointF(14.5, 5.5));
}

}  // namespace

QIcon folderIcon() {
    return themeOr("folder", paintFolder);
}
QIcon diskIcon() {
    return themeOr("media-floppy", paintDisk);
}
QIcon reportIcon() {
    return iconFrom(paintReport);
}
QIcon exitIcon() {
    return iconFrom(paintExit);
}
QIcon tableIcon() {
    return iconFrom(paintTable);
}

QIcon appIcon() {
    QIcon icon;
    // Each size is painted from the 48 unit box rather than scaled from a bitmap: the factor is
    // 1/3 for 16 pixels and 2 for 96-free sizes such as none, so edges stay smooth.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(render(QSize(size, size), 1.0, QSizeF(48, 48), paintAppIcon));
    return icon;
}

QPixmap stopSignPicture(QSize size) {
    // With no application object there is no screen ratio to ask for, and 1.0 is used.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return render(size, ratio, QSizeF(size), [size](QPainter& p) {
        // One unit is one logical pixel here. The shorter side counts, less one pixel to leave
        // room for the outline.
        const qreal side = std::min(size.width(), size.height()) - 1.0;
        const QPointF centre(size.width() / 2.0, size.height() / 2.0);
        auto octagon = [&](qreal radius) {
            QPolygonF poly;
            for (int i = 0; i < 8; ++i) {
                // Starting at 22.5 degrees puts flat edges at the top, bottom and sides; starting
                // at 0 would stand the sign on a corner.
                const qreal angle = (22.5 + 45.0 * i) * std::numbers::pi / 180.0;
                poly << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
            }
            return poly;
        };
        // Turns half the width between flat edges into the distance of the corners, less 2
        // percent. For a picture of 41 x 41, side is 40 and the radius 20 / 0.924 * 0.98, about
        // 21.2.
        const qreal radius = side / 2.0 / std::cos(22.5 * std::numbers::pi / 180.0) * 0.98;
        p.setPen(outline(QColor(0x70, 0x00, 0x00)));
        p.setBrush(QColor(0xd4, 0x10, 0x18));
        p.drawPolygon(octagon(radius));
        p.setPen(outline(Qt::white, std::max(1.0, side / 20.0)));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(octagon(radius * 0.84));
        QFont font(QStringLiteral("Sans Serif"));
        font.setBold(true);
        // The lower limit keeps the pixel size positive, as QFont demands: side 40 gives 12, side
        // 9 would give 2 and becomes 6.
        font.setPixelSize(std::max(6, static_cast<int>(side * 0.30)));
        font.setStretch(QFont::SemiCondensed);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, size.width(), size.height()), Qt::AlignCenter, QStringLiteral("STOP"));
    });
}

QPixmap bannerPicture(QSize size) {
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return render(size, ratio, QSizeF(size), [size](QPainter& p) {
        const QRectF box(0, 0, size.width(), size.height());
        QLinearGradient ground(0, 0, size.width(), 0);
        ground.setColorAt(0, QColor(0xa8, 0xa8, 0xa8));
        ground.setColorAt(0.5, QColor(0xc8, 0xc8, 0xc8));
        ground.setColorAt(1, QColor(0xa8, 0xa8, 0xa8));
        p.setPen(Qt::NoPen);
        p.setBrush(ground);
        p.drawRect(box);
        // A raised edge: light above and on the left, dark below and on the right.
        p.setPen(QPen(QColor(0xf0, 0xf0, 0xf0), 1));
        p.drawLine(QPointF(0.5, 0.5), QPointF(size.width() - 0.5, 0.5));
        p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, size.height() - 0.5));
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        // The dark lines come after the light ones and so take the two corners they share.
        p.drawLine(QPointF(size.width() - 0.5, 0.5), QPointF(size.width() - 0.5, size.height() - 0.5));
        p.drawLine(QPointF(0.5, size.height() - 0.5), QPointF(size.width() - 0.5, size.height() - 0.5));

        // The word reads from the bottom upwards: turn the painter a quarter left.
        p.translate(0, size.height());
        p.rotate(-90);
        // After the turn x runs up the banner and y to the right, so width and height change
        // places. On a banner of 24 x 200, (0, 0) is the bottom left corner and (200, 24) the top
        // right.
        const QRectF along(0, 0, size.height(), size.width());
        QFont font(QStringLiteral("Sans Serif"));
        font.setBold(true);
        // The banner's width limits the height of the letters: 24 gives 13 pixels.
        font.setPixelSize(std::max(8, static_cast<int>(size.width() * 0.55)));
        p.setFont(font);
        // Embossed: a light edge up and left, a dark one down and right,
        // the letters themselves in the banner's own grey.
        p.setPen(QColor(0xf4, 0xf4, 0xf4));
        // The shifts count along the turned axes, so (-1, -1) is up and left as the word is read,
        // but down and left on the screen. The plain copy must come last to cover the middle of
        // both shifted ones.
        p.drawText(along.translated(-1, -1), Qt::AlignCenter, QStringLiteral("Parameter"));
        p.setPen(QColor(0x58, 0x58, 0x58));
        p.drawText(along.translated(1, 1), Qt::AlignCenter, QStringLiteral("Parameter"));
        p.setPen(QColor(0xb8, 0xb8, 0xb8));
        p.drawText(along, Qt::AlignCenter, QStringLiteral("Parameter"));
    });
}

QPixmap infoPicture(QSize size) {
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Drawn in a box of 100 x 79 and scaled to the size asked for.
    return render(size, ratio, QSizeF(100, 79), [](QPainter& p) {
        QLinearGradient sky(0, 0, 0, 79);
        sky.setColorAt(0, QColor(0xe8, 0xf0, 0xfa));
        sky.setColorAt(1, QColor(0xb8, 0xcc, 0xe6));
        p.setPen(outline(QColor(0x60, 0x78, 0x98)));
        p.setBrush(sky);
        p.drawRect(QRectF(0.5, 0.5, 99, 78));
        // A shaft with a collar, seen at an angle.
        p.setPen(outline(QColor(0x28, 0x2c, 0x34), 1.0));
        // Shaft and collar share one gradient in box coordinates, so their shading agrees at equal
        // heights.
        QLinearGradient steel(0, 30, 0, 62);
        steel.setColorAt(0, QColor(0xe6, 0xe8, 0xec));
        steel.setColorAt(1, QColor(0x7c, 0x84, 0x90));
        p.setBrush(steel);
        p.drawRect(QRectF(8, 38, 34, 14));
        p.drawRect(QRectF(20, 30, 10, 30));
        p.setBrush(QColor(0xd0, 0xd4, 0xda));
        // The end faces are centred on the left edges of the rectangles, x = 8 and x = 20, and
        // hide those straight edges.
        p.drawEllipse(QRectF(4, 38, 8, 14));
        p.drawEllipse(QRectF(16, 30, 8, 30));
        // The sheet with name = value lines.
        p.setBrush(Qt::white);
        p.drawPolygon(
            QPolygonF({QPointF(62, 10), QPointF(84, 10), QPointF(92, 18), QPointF(92, 68), QPointF(62, 68)}));
        p.drawPolyline(QPolygonF({QPointF(84, 10), QPointF(84, 18), QPointF(92, 18)}));
        for (int row = 0; row < 6; ++row) {
            // The rows lie at 24, 31 and so on to 59, inside the sheet's 10 to 68. The value lines
            // end at 88, 86 and 84 in turn, so that they look like values of differing length.
            const qreal y = 24 + row * 7;
            p.setPen(outline(QColor(0x30, 0x50, 0x90), 1.6));
            p.drawLine(QPointF(66, y), QPointF(74, y));
            p.setPen(outline(QColor(0x30, 0x90, 0x40), 1.6));
            p.drawLine(QPointF(78, y), QPointF(88 - (row % 3) * 2, y));
        }
        // The arrow from the part to the sheet.
        p.setPen(outline(QColor(0x10, 0x50, 0x10), 1.0));
        p.setBrush(QColor(0x40, 0xb0, 0x40));
        // The tip at y = 45 is level with the middle of the shaft, and the arrow fits the gap
        // between the shaft's end at 42 and the sheet at 62.
        p.drawPolygon(QPolygonF({QPointF(44, 41), QPointF(51, 41), QPointF(51, 36), QPointF(59, 45),
                                 QPointF(51, 54), QPointF(51, 49), QPointF(44, 49)}));
    });
}

}  // namespace wurlo::app
