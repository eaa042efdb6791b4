#pragma once
// A figure of a field shown in the user's unit system and read back without
// loss. A figure is kept in the report's units; shown in SI or US units its
// text is rounded to what a user types ("2.0 mm" for 0.2 cm). While the
// text stays as it was shown, reading it back gives the exact figure it was
// shown from, not the rounded text converted back; once the user changes it,
// the text is read in the units it is in.
//
//   TUnitFigure f;
//   edit->setText(f.Show(0.2, TQuantity::Length, TUnitSystem::Si, '.'));  // "2.0"
//   f.Read(edit->text(), TQuantity::Length, TUnitSystem::Si, '.');         // 0.2 exactly
//
// The melt panel and the die editor keep one per field.

#include <QString>
#include <optional>

#include "melt/Units.h"
#include "model/NumberReader.h"
#include "ui/FieldText.h"

namespace morvane::ui {

class TUnitFigure {
 public:
  // The text of `legacy` (none: an empty text) in `units`: every digit in the
  // report's units or for a pure number (no quantity), rounded otherwise.
  QString Show(std::optional<double> legacy, std::optional<melt::TQuantity> quantity, melt::TUnitSystem units,
               char separator) {
    Exact_ = legacy;
    Text_.clear();
    if (legacy) {
      const double shown = quantity ? melt::FromLegacy(*quantity, units, *legacy) : *legacy;
      const bool exact = units == melt::TUnitSystem::Legacy || !quantity;
      Text_ = QString::fromStdString(exact ? FieldText(shown, separator) : RoundedFieldText(shown, separator));
    }
    return Text_;
  }

  // The figure, in the report's units, of `text` that reads as `typed` in
  // `units`: the figure it was shown from while the text is unchanged.
  double Legacy(const QString& text, double typed, std::optional<melt::TQuantity> quantity,
                melt::TUnitSystem units) const {
    if (Exact_ && text == Text_) return *Exact_;
    return quantity ? melt::ToLegacy(*quantity, units, typed) : typed;
  }

  // The same for a text still to be read by the number reader, as the
  // command line reads it; none when it does not read.
  std::optional<double> Read(const QString& text, std::optional<melt::TQuantity> quantity, melt::TUnitSystem units,
                             char separator) const {
    if (Exact_ && text == Text_) return Exact_;
    const TNumberReading typed = ReadNumber(text.toStdString(), separator);
    if (!typed) return std::nullopt;
    return Legacy(text, typed.Value, quantity, units);
  }

 private:
  QString Text_;                 // as last shown
  std::optional<double> Exact_;  // the figure it was shown from
};

}  // namespace morvane::ui
