/*
 * Paints the logo, the product picture and the window icon with Qt, at whatever size is asked for.
 * A picture name selects the painter, and an unknown name or empty size gives a null pixmap. The
 * logo and the icon share one badge painter, so a change to the badge shows in both. Shapes are
 * painted back to front, so the order of the drawing calls decides what covers what.
 */
#include "gui-qt/artwork.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

const QColor kNavy(0x1d, 0x3a, 0x5f);
const QColor kTeal(0x14, 0x8f, 0x9a);
const QColor kAlarmRed(0xd6, 0x2d, 0x2d);

// The mark: a round badge with radio waves rising from a dot, the handset calling out.
void PaintMark(QPainter& p, const QRectF& box) {
  // The shorter side sets the diameter, so the badge stays round and centred in a box that is not
  // square.
  const qreal d = std::min(box.width(), box.height());
  const QRectF circle(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
  QLinearGradient fill(circle.topLeft(), circle.bottomRight());
  fill.setColorAt(0, kTeal.lighter(115));
  fill.setColorAt(1, kNavy);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(circle);

  // The y axis points down, so the dot sits to the lower left of the centre, leaving room for the
  // waves at the upper right.
  const QPointF origin(circle.center().x() - d * 0.16, circle.center().y() + d * 0.16);
  p.setBrush(Qt::white);
  p.drawEllipse(origin, d * 0.07, d * 0.07);
  QPen wave(Qt::white, d * 0.065, Qt::SolidLine, Qt::RoundCap);
  p.setPen(wave);
  p.setBrush(Qt::NoBrush);
  for (int i = 1; i <= 3; ++i) {
    // The radii are 0.25, 0.37 and 0.49 of the diameter; measured from the shifted dot, even the
    // widest arc stays inside the badge.
    const qreal r = d * (0.13 + 0.12 * i);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so each
    // wave runs from 5 to 85 degrees.
    p.drawArc(QRectF(origin.x() - r, origin.y() - r, 2 * r, 2 * r), 5 * 16, 80 * 16);
  }
}

QPixmap Logo(const QSize& size) {
  QPixmap pixmap(size);
  // A new pixmap has undefined content, so it is cleared before anything is painted.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal h = size.height();
  const QRectF markBox(2, 2, h - 4, h - 4);
  PaintMark(p, markBox);

  QFont word(QStringLiteral("DejaVu Sans"));
  word.setBold(true);
  word.setPixelSize(static_cast<int>(h * 0.5));
  p.setFont(word);
  p.setPen(kNavy);
  // The two text boxes meet at 0.66 of the height, the upper aligned to its bottom and the lower
  // to its top, which keeps the lines together. At height 60 the mark ends at 58 and the text
  // starts at 67.
  const QRectF textBox(markBox.right() + h * 0.15, 0, size.width() - markBox.right() - h * 0.15,
                       h * 0.66);
  p.drawText(textBox, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("kavo"));

  QFont small(QStringLiteral("DejaVu Sans"));
  // Below a height of 40 the computed size would fall under 8 pixels, so 8 is the floor.
  small.setPixelSize(std::max(8, static_cast<int>(h * 0.2)));
  small.setLetterSpacing(QFont::PercentageSpacing, 108);
  p.setFont(small);
  p.setPen(kTeal.darker(115));
  p.drawText(QRectF(textBox.left() + 1, h * 0.66, textBox.width(), h * 0.34),
             Qt::AlignLeft | Qt::AlignTop, QStringLiteral("programmer"));
  return pixmap;
}

// The product: a wearable alarm tag standing in its programming cradle.
QPixmap Product(const QSize& size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Everything is drawn on a 320 x 240 canvas and scaled to the picture's box.
  const qreal scale = std::min(size.width() / 320.0, size.height() / 240.0);
  // The shift comes before the scaling and is therefore in picture pixels: at 400 x 240 the scale
  // is 1 and the drawing moves 40 to the right.
  p.translate((size.width() - 320 * scale) / 2, (size.height() - 240 * scale) / 2);
  p.scale(scale, scale);

  // Shadow under the cradle.
  QRadialGradient shadow(QPointF(150, 214), 120);
  shadow.setColorAt(0, QColor(0, 0, 0, 60));
  shadow.setColorAt(1, QColor(0, 0, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shadow);
  p.drawEllipse(QPointF(150, 214), 120, 14);

  // USB cable leaving the cradle to the right.
  QPainterPath cable;
  // The cable starts on the cradle's slanted right edge; the cradle, painted later, covers the
  // inner part of the round line end.
  cable.moveTo(232, 196);
  cable.cubicTo(268, 196, 262, 150, 306, 146);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x55, 0x5b, 0x63), 6, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(cable);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x8a, 0x90, 0x98));
  p.drawRoundedRect(QRectF(300, 136, 16, 20), 3, 3);

  // Cradle.
  QLinearGradient cradleFill(0, 170, 0, 214);
  cradleFill.setColorAt(0, QColor(0xe9, 0xec, 0xef));
  cradleFill.setColorAt(1, QColor(0xb8, 0xbf, 0xc6));
  p.setBrush(cradleFill);
  p.setPen(QPen(QColor(0x9a, 0xa2, 0xab), 1.5));
  QPainterPath cradle;
  cradle.moveTo(62, 176);
  cradle.lineTo(238, 176);
  cradle.lineTo(228, 210);
  cradle.quadTo(226, 214, 220, 214);
  cradle.lineTo(80, 214);
  cradle.quadTo(74, 214, 72, 210);
  cradle.closeSubpath();
  p.drawPath(cradle);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x3c, 0xb3, 0x71));
  p.drawEllipse(QPointF(212, 196), 4, 4);

  // Lanyard loop.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x4b, 0x55, 0x63), 7));
  // Only the upper half of the ellipse is drawn. Its ends lie at y 30, just below the tag's top at
  // 28, so the body painted next hides them.
  p.drawArc(QRectF(128, 10, 44, 40), 0, 180 * 16);

  // Tag body.
  QLinearGradient body(100, 30, 200, 190);
  body.setColorAt(0, QColor(0x4a, 0x55, 0x68));
  body.setColorAt(1, QColor(0x1f, 0x25, 0x30));
  p.setPen(QPen(QColor(0x15, 0x19, 0x20), 2));
  p.setBrush(body);
  // The body reaches down to 186 and is painted after the cradle, whose top is at 176, so the tag
  // overlaps the cradle's front.
  p.drawRoundedRect(QRectF(100, 28, 100, 158), 30, 30);
  // Highlight along the left edge.
  p.setPen(QPen(QColor(255, 255, 255, 55), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(110, 60), QPointF(110, 150));

  // Alarm button.
  QRadialGradient button(QPointF(144, 100), 40);
  // The gradient's centre lies 6 units up and left of the button's centre, which makes the button
  // look lit from the upper left.
  button.setColorAt(0, kAlarmRed.lighter(135));
  button.setColorAt(1, kAlarmRed.darker(120));
  p.setPen(QPen(QColor(0x8c, 0x1c, 0x1c), 2));
  p.setBrush(button);
  p.drawEllipse(QPointF(150, 106), 32, 32);
  // A white cross, the sign of an emergency call.
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(145, 90, 10, 32), 2, 2);
  p.drawRoundedRect(QRectF(134, 101, 32, 10), 2, 2);

  // Status light and the small side key.
  p.setBrush(QColor(0x5c, 0xe0, 0x8a));
  p.drawEllipse(QPointF(150, 52), 4, 4);
  p.setBrush(QColor(0x6b, 0x75, 0x86));
  p.drawRoundedRect(QRectF(135, 152, 30, 8), 4, 4);
  return pixmap;
}

}  // namespace

QPixmap PaintArtwork(const std::string& name, const QSize& size) {
  // Catches a zero or negative side before a painter is opened on a pixmap that cannot be painted
  // on.
  if (size.isEmpty()) return QPixmap();
  if (name == "Image1" || name == "Image3") return Logo(size);
  if (name == "pictureKVVyx") return Product(size);
  return QPixmap();
}

QIcon ApplicationIcon() {
  QIcon icon;
  // Each size is painted separately, so line widths follow the size instead of a large picture
  // being shrunk.
  for (int side : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    PaintMark(p, QRectF(0.5, 0.5, side - 1, side - 1));
    // Painting is ended before the icon takes the pixmap, so the painter no longer holds it.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
