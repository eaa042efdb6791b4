#pragma once
// Shape correction factors of the barrel-diameter flows.
//
// CalcCurvatureFactors sets Fdc and Fpc from the depth ratio H/D and the
// helix angle; CalcFde and CalcFpe set the edge-effect factors from the
// depth-to-width ratio H/W. All evaluate in extended precision with the
// grouping of their formulas (the curvature terms cancel heavily for shallow
// channels, which is why the precision matters) and throw TFloatFault at the
// first faulting operation, leaving the factor unset.

#include "model/CalcData.h"

namespace morvane {

void CalcCurvatureFactors(TCalcData& data);
void CalcFde(TCalcData& data);
void CalcFpe(TCalcData& data);

}  // namespace morvane
