#include "ui/Artwork.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <cmath>

namespace morvane::ui {
namespace {

// Geometry of the diagram, in pixels of the 250 x 213 picture.
constexpr double kBarrelLeft = 27, kBarrelRight = 221;
constexpr double kUpperBarTop = 45, kUpperBore = 57;  // upper barrel bar
constexpr double kLowerBore = 165, kLowerBarBottom = 177;
constexpr double kRootTop = 78, kRootBottom = 142;  // screw root surface
constexpr double kRootLeft = 44, kRootRight = 212;
constexpr double kAxis = 110;
constexpr double kTipTop = 61, kTipBottom = 161;  // flight-tip lines
constexpr double kFlightTop = 70;                 // left flight, left edge at the top tip line
constexpr double kFlightWidth = 14;               // e, along the axis
constexpr double kPitch = 90;                     // t
constexpr double kSlant = 30;                     // run of a flight over the 100 px between the tip lines

// x of a flight edge that starts at `x0` on the upper tip line, at height y.
double EdgeX(double x0, double y) { return x0 + (y - kTipTop) * kSlant / (kTipBottom - kTipTop); }

// A filled arrow head at `tip`, pointing along the direction from `from`.
void ArrowHead(QPainter& p, QPointF from, QPointF tip, double length = 5, double half = 2.2) {
  const QPointF d = tip - from;
  const double n = std::hypot(d.x(), d.y());
  if (n == 0) return;
  const QPointF u = d / n;
  const QPointF v(-u.y(), u.x());
  const QPointF base = tip - u * length;
  p.save();
  p.setBrush(Qt::black);
  p.drawPolygon(QPolygonF({tip, base + v * half, base - v * half}));
  p.restore();
}

// A dimension line with arrow heads at both ends.
void Dimension(QPainter& p, QPointF a, QPointF b) {
  p.drawLine(a, b);
  ArrowHead(p, b, a);
  ArrowHead(p, a, b);
}

void Label(QPainter& p, double x, double y, const QString& text) {
  p.drawText(QPointF(x, y + p.fontMetrics().ascent()), text);
}

void HatchedRect(QPainter& p, const QRectF& r) {
  p.save();
  p.setBrush(Qt::white);
  p.drawRect(r);
  p.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
  p.setBrushOrigin(0, 0);
  p.drawRect(r);
  p.restore();
}

// The screw root's end, drawn as a break line: an S curve from the top to the
// bottom of the root, with the upper half of the cut section hatched.
void BreakEnd(QPainter& p, double x, double bulge) {
  QPainterPath s;
  s.moveTo(x, kRootTop);
  s.cubicTo(x - bulge, kRootTop + 16, x + bulge, kAxis - 16, x, kAxis);
  s.cubicTo(x - bulge, kAxis + 16, x + bulge, kRootBottom - 16, x, kRootBottom);
  QPainterPath half;
  half.moveTo(x, kRootTop);
  half.cubicTo(x - bulge, kRootTop + 16, x + bulge, kAxis - 16, x, kAxis);
  half.cubicTo(x - bulge * 1.6, kAxis - 16, x - bulge * 1.6, kRootTop + 16, x, kRootTop);
  p.save();
  p.setBrush(QBrush(Qt::black, Qt::FDiagPattern));
  p.drawPath(half);
  p.setBrush(Qt::NoBrush);
  p.drawPath(s);
  p.restore();
}

// One flight: a band slanting from upper left to lower right across the
// root, its face white and its two flanks shaded grey.
void Flight(QPainter& p, double x0) {
  const double flank = 3;
  const QPolygonF face({QPointF(x0, kTipTop), QPointF(x0 + kFlightWidth, kTipTop),
                        QPointF(EdgeX(x0 + kFlightWidth, kTipBottom), kTipBottom),
                        QPointF(EdgeX(x0, kTipBottom), kTipBottom)});
  const QPolygonF leftFlank({QPointF(x0 - flank, kTipTop + 4), QPointF(x0, kTipTop),
                             QPointF(EdgeX(x0, kTipBottom), kTipBottom),
                             QPointF(EdgeX(x0, kTipBottom) - flank, kTipBottom - 4)});
  const double r = x0 + kFlightWidth;
  const QPolygonF rightFlank({QPointF(r, kTipTop), QPointF(r + flank, kTipTop + 4),
                              QPointF(EdgeX(r, kTipBottom) + flank, kTipBottom - 4),
                              QPointF(EdgeX(r, kTipBottom), kTipBottom)});
  p.save();
  p.setBrush(kDarkGrey);
  p.drawPolygon(leftFlank);
  p.setBrush(kLightGrey);
  p.drawPolygon(rightFlank);
  p.setBrush(Qt::white);
  p.drawPolygon(face);
  p.restore();
}

}  // namespace

QImage ScrewDiagram(qreal devicePixelRatio) {
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  QImage image(qCeil(kDiagramWidth * ratio), qCeil(kDiagramHeight * ratio), QImage::Format_RGB32);
  // The painter draws in the diagram's own 250 x 213 units, scaled to the device.
  image.setDevicePixelRatio(ratio);
  image.fill(kDiagramGround);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, 1));
  QFont font;
  font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("sans-serif")});
  font.setPixelSize(10);
  p.setFont(font);

  // Barrel: two hatched bars.
  HatchedRect(p, QRectF(kBarrelLeft, kUpperBarTop, kBarrelRight - kBarrelLeft, kUpperBore - kUpperBarTop));
  HatchedRect(p, QRectF(kBarrelLeft, kLowerBore, kBarrelRight - kBarrelLeft, kLowerBarBottom - kLowerBore));

  // Screw root: a white cylinder with broken ends.
  p.setBrush(Qt::white);
  p.drawRect(QRectF(kRootLeft, kRootTop, kRootRight - kRootLeft, kRootBottom - kRootTop));
  p.setBrush(Qt::NoBrush);
  BreakEnd(p, kRootLeft, 7);
  BreakEnd(p, kRootRight, 7);

  // Flights, one pitch apart.
  Flight(p, kFlightTop);
  Flight(p, kFlightTop + kPitch);

  // Axis: a dash-dot line through the middle of the root.
  p.save();
  p.setPen(QPen(Qt::black, 1, Qt::DashDotLine));
  p.drawLine(QPointF(18, kAxis), QPointF(232, kAxis));
  p.restore();

  // Direction of rotation: a curved arrow around the axis at the left end.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF turn(kRootLeft + 5, kAxis - 14, 12, 28);
  p.drawArc(turn, 90 * 16, 250 * 16);
  const double end = (90.0 + 250.0) * M_PI / 180.0;
  const QPointF tip(turn.center().x() + turn.width() / 2 * std::cos(end),
                    turn.center().y() - turn.height() / 2 * std::sin(end));
  ArrowHead(p, tip + QPointF(-3, -3), tip);
  p.restore();

  // Labels with their leader lines.
  Label(p, 150, 11, QStringLiteral("BARREL"));
  p.drawLine(QPointF(165, 23), QPointF(182, 50));
  Label(p, 103, 10, QStringLiteral("SCREW"));
  p.drawLine(QPointF(115, 22), QPointF(134, 92));
  Label(p, 66, 21, QStringLiteral("FLIGHT"));
  p.drawLine(QPointF(72, 33), QPointF(EdgeX(kFlightTop, 82) + 5, 82));

  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // Do: barrel bore, left.
  Dimension(p, QPointF(35, kUpperBore), QPointF(35, kLowerBore));
  Label(p, 13, 92, QStringLiteral("Do"));

  // D: over the flights, right, between the flight-tip lines.
  const double dX = 231;
  p.drawLine(QPointF(EdgeX(kFlightTop + kPitch + kFlightWidth, kTipTop) + 4, kTipTop), QPointF(dX + 3, kTipTop));
  p.drawLine(QPointF(EdgeX(kFlightTop + kPitch + kFlightWidth, kTipBottom) + 4, kTipBottom),
             QPointF(dX + 3, kTipBottom));
  Dimension(p, QPointF(dX, kTipTop), QPointF(dX, kTipBottom));
  Label(p, 236, 118, QStringLiteral("D"));

  // H: barrel bore to root surface; h: flight tip to root surface.
  Dimension(p, QPointF(204, kUpperBore), QPointF(204, kRootTop));
  Label(p, 207, 62, QStringLiteral("H"));
  Dimension(p, QPointF(194, kTipTop), QPointF(194, kRootTop));
  Label(p, 186, 62, QStringLiteral("h"));

  // W: channel width, square to the flights.
  {
    const double y0 = 112;
    const QPointF a(EdgeX(kFlightTop + kFlightWidth, y0), y0);
    const double len = std::hypot(kSlant, kTipBottom - kTipTop);
    const QPointF normal((kTipBottom - kTipTop) / len, -kSlant / len);
    // Where the normal through `a` meets the left edge of the right flight.
    const double k = kSlant / (kTipBottom - kTipTop);
    const double s = (EdgeX(kFlightTop + kPitch, y0) - a.x()) / (normal.x() + k * normal.y());
    const QPointF b = a + normal * s;
    Dimension(p, a, b);
    Label(p, (a.x() + b.x()) / 2 - 2, (a.y() + b.y()) / 2 - 14, QStringLiteral("W"));
  }

  // phi: helix angle between a line square to the axis and the left flight.
  {
    const QPointF corner(EdgeX(kFlightTop, kTipBottom), kTipBottom);
    p.drawLine(corner, corner - QPointF(0, 34));
    const double r = 30;
    // The flight runs up and to the left from its lower corner.
    const double flightAngle = std::atan2(kTipBottom - kTipTop, -kSlant) * 180.0 / M_PI;  // from +x, y up
    p.drawArc(QRectF(corner.x() - r, corner.y() - r, 2 * r, 2 * r), 90 * 16,
              static_cast<int>((flightAngle - 90.0) * 16.0));
    Label(p, corner.x() - 19, corner.y() - 42, QString(QChar(0x03C6)));
  }

  // e: flight width along the axis, under the left flight.
  {
    const double l = EdgeX(kFlightTop, kTipBottom), r = EdgeX(kFlightTop + kFlightWidth, kTipBottom);
    const double y = 184;
    p.drawLine(QPointF(l, kTipBottom), QPointF(l, y + 3));
    p.drawLine(QPointF(r, kTipBottom), QPointF(r, 205));
    p.drawLine(QPointF(l - 9, y), QPointF(r + 9, y));
    ArrowHead(p, QPointF(l - 9, y), QPointF(l, y));
    ArrowHead(p, QPointF(r + 9, y), QPointF(r, y));
    Label(p, r + 10, y - 7, QStringLiteral("e"));

    // t: pitch, from the left flight to the right flight.
    const double r2 = EdgeX(kFlightTop + kPitch + kFlightWidth, kTipBottom);
    const double ty = 200;
    p.drawLine(QPointF(r2, kTipBottom), QPointF(r2, ty + 3));
    Dimension(p, QPointF(r, ty), QPointF(r2, ty));
    Label(p, (r + r2) / 2 - 2, ty - 12, QStringLiteral("t"));
  }
  p.restore();
  return image;
}

QImage ProgramIcon() {
  // The classic sixteen colours only.
  const QColor teal(0, 128, 128), aqua(0, 255, 255), silver(192, 192, 192), grey(128, 128, 128), navy(0, 0, 128);
  QImage image(kIconSize, kIconSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(aqua);
  p.drawRect(1, 4, 30, 24);
  // Barrel walls.
  p.setBrush(grey);
  p.drawRect(1, 4, 30, 4);
  p.drawRect(1, 24, 30, 4);
  // Screw root.
  p.setBrush(Qt::white);
  p.drawRect(3, 12, 26, 8);
  // Two flights slanting across the root.
  p.setBrush(navy);
  for (int x0 : {7, 19}) {
    p.drawPolygon(QPolygon({QPoint(x0, 9), QPoint(x0 + 3, 9), QPoint(x0 + 6, 23), QPoint(x0 + 3, 23)}));
  }
  // Axis.
  p.setPen(QPen(teal, 1, Qt::DashLine));
  p.drawLine(2, 16, 29, 16);
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(1, 4, 29, 23);
  p.setPen(silver);
  p.drawLine(2, 29, 30, 29);
  p.end();
  return image;
}

QImage OkGlyph() {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(QColor(0, 128, 0), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
  return image;
}

QImage CloseGlyph() {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  // Door frame.
  p.setPen(QColor(64, 64, 64));
  p.setBrush(QColor(40, 40, 40));
  p.drawRect(3, 1, 10, 14);
  // The door, swung open towards the viewer.
  p.setPen(QColor(96, 48, 0));
  p.setBrush(QColor(160, 96, 32));
  p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(9, 3), QPoint(9, 15), QPoint(3, 15)}));
  p.setPen(QColor(255, 220, 0));
  p.drawPoint(8, 9);
  return image;
}

QImage DriveGlyph() {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  // A flat grey case seen from the front, with its green activity light.
  p.setPen(QColor(64, 64, 64));
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(1, 5, 13, 6);
  p.setPen(QColor(255, 255, 255));
  p.drawLine(2, 6, 13, 6);
  p.setPen(QColor(128, 128, 128));
  p.drawLine(2, 10, 13, 10);
  p.setPen(QColor(0, 160, 0));
  p.drawPoint(12, 8);
  p.drawPoint(11, 8);
  return image;
}

QImage FolderGlyph(bool open) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor edge(128, 96, 0);
  // The back of the folder with its tab.
  p.setPen(edge);
  p.setBrush(QColor(230, 190, 60));
  p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(6, 3), QPoint(7, 5), QPoint(14, 5), QPoint(14, 13), QPoint(1, 13)}));
  p.setBrush(QColor(255, 220, 100));
  if (open) {
    // The front flap falls forward, showing the inside.
    p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
  } else {
    p.drawRect(1, 6, 13, 7);
  }
  return image;
}

QImage ExtensionGlyph(bool vertical) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(48, 48, 48), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (vertical) {
    p.drawPolyline(QPolygonF({QPointF(4.5, 3.5), QPointF(8, 7), QPointF(11.5, 3.5)}));
    p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(8, 12), QPointF(11.5, 8.5)}));
  } else {
    p.drawPolyline(QPolygonF({QPointF(3.5, 4.5), QPointF(7, 8), QPointF(3.5, 11.5)}));
    p.drawPolyline(QPolygonF({QPointF(8.5, 4.5), QPointF(12, 8), QPointF(8.5, 11.5)}));
  }
  return image;
}

}  // namespace morvane::ui
