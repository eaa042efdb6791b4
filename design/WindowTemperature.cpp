/*
 * Fills in a missing melt temperature from a material's window: the need is tested first, then
 * both ends are required before their middle is taken.
 */
#include "design/WindowTemperature.h"

#include "melt/MeltModels.h"

namespace morvane::design {

bool NeedsMeltTemperature(const melt::TMelt& melt) {
  return !melt.Temperature && (melt::MeltModelInfo(melt.Model).NeedsTemperature || melt.TemperatureSensitivity != 0);
}

std::optional<TWindowTemperature> WindowMeltTemperature(const TMaterial& material, const melt::TMelt& melt) {
  if (!NeedsMeltTemperature(melt)) return std::nullopt;
  const std::optional<double> low = material.Value(TMaterialField::MeltTemperatureMin);
  const std::optional<double> high = material.Value(TMaterialField::MeltTemperatureMax);
  // The negated comparison also refuses a NaN end, which `*low > *high` would let through.
  if (!low || !high || !(*low <= *high)) return std::nullopt;
  return TWindowTemperature{.Temperature = *low + (*high - *low) / 2, .Low = *low, .High = *high};
}

}  // namespace morvane::design
