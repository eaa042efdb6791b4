/*
 * Turns the plain spelling of the input table into what the window shows, and builds a tool tip
 * from an input's symbol, name, unit and screw range.
 */
#include "ui/InputText.h"

#include <QRegularExpression>

#include "model/ScrewBounds.h"
#include "ui/Utf8.h"

namespace morvane::ui {

QString WindowUnits(QString text) {
  static const QRegularExpression squared(QStringLiteral("cm2\\b"));
  static const QRegularExpression cubed(QStringLiteral("cm3\\b"));
  text.replace(squared, QStringLiteral("cm\u00b2"));
  text.replace(cubed, QStringLiteral("cm\u00b3"));
  return text;
}

QString InputToolTip(TInput input) {
  const TInputField& field = InputField(input);
  const QString label = Utf8(field.Label);
  // A label without " (" makes indexOf give -1, and left(-1) keeps the whole label; "Pressure
  // Difference (kgf/cm2)" is cut to "Pressure Difference".
  const QString name = label.left(label.indexOf(QStringLiteral(" (")));
  const QString symbol = Utf8(field.Symbol);
  QString tip = name == symbol ? symbol : QStringLiteral("%1, %2").arg(symbol, name);
  if (field.Unit != "-") tip += QStringLiteral(", in ") + WindowUnits(Utf8(field.Unit));
  const std::string range = ScrewRangeText(input);
  tip += range.empty() ? QStringLiteral("\nEither sign.")
                       : QStringLiteral("\nFor a screw: %1.").arg(QString::fromStdString(range));
  return tip;
}

}  // namespace morvane::ui
