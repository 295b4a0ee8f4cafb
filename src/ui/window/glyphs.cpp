/*
 * Draws the window's small pictures in code. Each public function hands a lambda to draw_glyph,
 * which prepares a transparent, antialiased pixmap and scales it so the lambda draws on a 16 by 16
 * grid whatever the requested side. draw_picture_frame is the framed-landscape motif shared by the
 * add and batch glyphs. It leaves the painter with no pen and a filled brush, so every caller sets
 * pen and brush again before drawing more.
 */
#include "ui/window/glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace pixmerle::ui {

namespace {

const QColor kAccent(0x2B, 0x7C, 0xD3);
const QColor kGreen(0x3C, 0xA5, 0x5C);

// A transparent square pixmap with antialiased drawing scaled to a 16-unit grid, so every
// glyph is written once in grid units whatever its size.
template <typename Draw>
QPixmap draw_glyph(int side, Draw draw) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // With side 64 the factor is 4, so grid point (8, 8) lands at pixel (32, 32). Anything drawn
    // beyond 16 units falls outside the pixmap and is cut off.
    painter.scale(side / 16.0, side / 16.0);
    draw(painter);
    return pixmap;
}

// An outlined white rounded frame, then a filled hill shape one unit inside it. The pen is
// switched off before the hills so they get no outline.
void draw_picture_frame(QPainter& painter, const QRectF& frame, const QColor& colour) {
    painter.setPen(QPen(colour, 1.2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(frame, 1.5, 1.5);
    QPainterPath hills;
    hills.moveTo(frame.left() + 1, frame.bottom() - 1);
    // The hill's corners are fractions of the frame, so the landscape keeps its shape in frames of
    // any size.
    hills.lineTo(frame.left() + frame.width() * 0.4, frame.top() + frame.height() * 0.45);
    hills.lineTo(frame.left() + frame.width() * 0.65, frame.top() + frame.height() * 0.7);
    hills.lineTo(frame.right() - 1, frame.top() + frame.height() * 0.35);
    hills.lineTo(frame.right() - 1, frame.bottom() - 1);
    hills.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(hills);
}

}  // namespace

QPixmap add_images_glyph(int side) {
    return draw_glyph(side, [](QPainter& painter) {
        // The green badge (radius 4, centred at 11.8) overlaps the frame's lower right corner. Its
        // white plus sign, drawn with round caps, sits inside it.
        draw_picture_frame(painter, QRectF(0.8, 2.5, 11.5, 10), kAccent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kGreen);
        painter.drawEllipse(QPointF(11.8, 11.8), 4, 4);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(11.8, 9.6), QPointF(11.8, 14));
        painter.drawLine(QPointF(9.6, 11.8), QPointF(14, 11.8));
    });
}

QPixmap start_batch_glyph(int side) {
    return draw_glyph(side, [](QPainter& painter) {
        // The lighter back frame is drawn first, so the front frame covers its lower left part.
        // The arrow then runs along the bottom edge.
        draw_picture_frame(painter, QRectF(3.5, 0.8, 11.5, 9), kAccent.lighter(140));
        draw_picture_frame(painter, QRectF(0.8, 3.5, 11.5, 9), kAccent);
        painter.setPen(QPen(kGreen, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(8, 14.2), QPointF(14.5, 14.2));
        painter.drawPolyline(
            QPolygonF({QPointF(12.2, 12), QPointF(14.5, 14.2), QPointF(12.2, 16)}));
    });
}

QPixmap folder_glyph(int side) {
    return draw_glyph(side, [](QPainter& painter) {
        // A darker back shape with the tab on top, then a lighter rounded front covering its lower
        // part, with no outlines.
        const QColor back(0xE0, 0xA8, 0x2E);
        const QColor front(0xF5, 0xC4, 0x50);
        painter.setPen(Qt::NoPen);
        painter.setBrush(back);
        QPainterPath tab;
        tab.moveTo(1, 3);
        tab.lineTo(6, 3);
        tab.lineTo(7.5, 4.5);
        tab.lineTo(15, 4.5);
        tab.lineTo(15, 13.5);
        tab.lineTo(1, 13.5);
        tab.closeSubpath();
        painter.drawPath(tab);
        painter.setBrush(front);
        painter.drawRoundedRect(QRectF(1, 6.2, 14, 7.3), 0.8, 0.8);
    });
}

QPixmap web_page_glyph(int side) {
    return draw_glyph(side, [](QPainter& painter) {
        painter.setPen(QPen(kAccent, 1.2));
        painter.setBrush(Qt::NoBrush);
        // An outer circle, a narrow ellipse as the meridian, and three latitudes. The two
        // off-centre lines are shorter so that they end inside the circle.
        painter.drawEllipse(QPointF(8, 8), 6.8, 6.8);
        painter.drawEllipse(QPointF(8, 8), 3, 6.8);
        painter.drawLine(QPointF(1.2, 8), QPointF(14.8, 8));
        painter.drawLine(QPointF(2.3, 4.5), QPointF(13.7, 4.5));
        painter.drawLine(QPointF(2.3, 11.5), QPointF(13.7, 11.5));
    });
}

}  // namespace pixmerle::ui
