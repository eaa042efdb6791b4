#pragma once
// What the command line and the window say of a rheometer file and of a fit:
// the readers' and the fitter's faults as text, and the source a fitted law
// is saved with. Both front ends speak alike; only the names of the options
// differ (--wlf-d2 on the command line, D2 in the window).

#include <string>
#include <string_view>
#include <vector>

#include "design/RheometerData.h"
#include "melt/ModelFit.h"

namespace morvane::design {

// "Power-law", "Carreau-Yasuda", "Cross-WLF".
std::string FitModelTitle(melt::TFitModel model);

// A fault of ReadRheometerCsv(file) as a sentence naming the file and line.
std::string RheometerErrorText(const TRheometerDataError& error, const std::string& file);

// How the fit's options are named in a message.
enum class TFitWording { CommandLine, Window };

// A fault of FitModel on the points of `file` (the line of a point below D2
// is found among `points`); `material` is the --material that was to give D2.
std::string FitErrorText(const melt::TModelFitError& error, melt::TFitModel model, const std::string& file,
                         const std::vector<TRheometerPoint>& points, TFitWording wording,
                         const std::string& material = {});

// The source of a law fitted to `data`: the file (what the text rule of
// design/PlainText.h refuses in its name as "?"), the points, temperatures
// and shear rates, and how well it fits; `by` says what fitted it.
std::string FitSource(const melt::TModelFit& fit, const TRheometerData& data, const std::string& file,
                      std::string_view by);

}  // namespace morvane::design
