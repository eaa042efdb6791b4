/*
 * Builds the name-to-member table for the numeric fields of TCalcData, so that code can walk a
 * record without naming each field. The macro takes both the text and the member pointer from one
 * token, which keeps the two in step when a field is renamed.
 */
#include "model/CalcData.h"

namespace morvane {

// One field per cell keeps the table readable.
// clang-format off
#define MORVANE_FIELD(name) TCalcField{#name, &TCalcData::name}

// The bool flags cannot appear here, since Member points to a double. A new field needs an entry
// at its declaration position and a larger array size.
const std::array<TCalcField, 32> kCalcFields = {
    MORVANE_FIELD(BarrelDiameter), MORVANE_FIELD(ChannelDepth),  MORVANE_FIELD(ScrewPitch),
    MORVANE_FIELD(FlightWidth),    MORVANE_FIELD(LengthRatio),   MORVANE_FIELD(Viscosity),
    MORVANE_FIELD(Density),        MORVANE_FIELD(ScrewSpeed),    MORVANE_FIELD(PressureDifference),
    MORVANE_FIELD(HelixAngle),     MORVANE_FIELD(ViscosityKgf),  MORVANE_FIELD(RevsPerSecond),
    MORVANE_FIELD(DragShape),      MORVANE_FIELD(PressureShape), MORVANE_FIELD(Qd),
    MORVANE_FIELD(Qp),             MORVANE_FIELD(ChannelWidth),  MORVANE_FIELD(Fdc),
    MORVANE_FIELD(Fpc),            MORVANE_FIELD(Fde),           MORVANE_FIELD(Fpe),
    MORVANE_FIELD(Output),         MORVANE_FIELD(Qdr),           MORVANE_FIELD(Qpr),
    MORVANE_FIELD(MeanDiameter),   MORVANE_FIELD(MeanHelixAngle), MORVANE_FIELD(Qdav),
    MORVANE_FIELD(Qpav),           MORVANE_FIELD(MeanOutput),    MORVANE_FIELD(Wats),
    MORVANE_FIELD(FlowRatio),      MORVANE_FIELD(AxialLength),
};

// clang-format on

#undef MORVANE_FIELD

}  // namespace morvane
