#!/usr/bin/env python3
"""Writes the example rheometer files from published constants (no measurements).

ldpe-power-law.csv  LDPE power law (Rao, Flow and Heat Transfer in Polymer Processing):
                    eta = K exp(-beta T) gamma_dot^(n - 1), K = 135990 Pa s^n, n = 0.3286,
                    beta = 0.00863 /degC (373.1 Pa s at 200 degC and 500 1/s), with a scatter
                    of 2 % (ln eta + N(0, 0.02), random.seed(2026)), Pa s and degC.
ps-cross-wlf.csv    PS Styron 678E Cross-WLF: n = 0.252, tau* = 30.8 kPa, D1 = 4.76e10 Pa s,
                    D2 = 373.15 K, A1 = 25.7, A2 = 61.06 K (eta0(230 degC) = 1211 Pa s),
                    exact to six digits, in poise and kelvin.
"""
import math
import random

rates = [10 * 10 ** (k / 4) for k in range(13)]  # 10 to 10000 1/s, four a decade

random.seed(2026)
with open("ldpe-power-law.csv", "w") as f:
    f.write("# LDPE power law from Rao's constants, 2 % seeded scatter (docs/examples/generate.py)\n")
    f.write("shear_rate,viscosity,temperature\n")
    for T in (180, 200, 220):
        for rate in rates:
            eta = 135990 * math.exp(-0.00863 * T) * rate ** (0.3286 - 1)
            eta *= math.exp(random.gauss(0, 0.02))
            f.write(f"{rate:.6g},{eta:.6g},{T}\n")

with open("ps-cross-wlf.csv", "w") as f:
    f.write("# PS Styron 678E Cross-WLF from its published constants, exact (docs/examples/generate.py)\n")
    f.write("shear_rate,viscosity_P,temperature_K\n")
    for T in (200, 230, 260):
        excess = T + 273.15 - 373.15
        eta0 = 4.76e10 * math.exp(-25.7 * excess / (61.06 + excess))
        for rate in [10 ** (k / 2) for k in range(9)]:  # 1 to 10000 1/s
            eta = eta0 / (1 + (eta0 * rate / 30800) ** (1 - 0.252))
            f.write(f"{rate:.6g},{10 * eta:.6g},{T + 273.15:.2f}\n")
