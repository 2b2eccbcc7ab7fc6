// The lung network. Pressure is voltage, flow is current, volume is charge:
// the ventilator outlet (a pressure source behind a resistance, in parallel
// with a flow source) feeds the tubing resistance into the Y-piece (node 5,
// tubing compliance and leak to ambient), the endotracheal tube leads to its
// tip (node 4, leak to ambient), and two airway resistances lead to the
// alveoli (nodes 2, 3), whose compliances sit on the pleural node 1 that the
// breathing muscles move. Each step is one backward-Euler step, solved
// exactly in closed form.
#include "lung.h"
#include "print_registry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "measurement.h"
#include "language_lines.h"
#include "timing.h"
#include "util.h"

LungModel Lung;
float DrivePressureSource = 0, DriveFlowSource = 0, DriveResistance = 0;
float MusclePressure = 0;
float RespFlow = 0, RespPressure = 0, UpstreamPressure = 0, DownstreamPressure = 0;
float LungO2Fraction = 0.21f, InspiredO2Fraction = 0.21f;

// ------------------------------------------------------- patient parameters
// Names and units as in the English language file; InitLungModel copies the
// chosen language's texts over them. shownValue starts off every value so
// that the first rendering of a live field draws it.
PatientParameter PatientParameters[PARAMETER_COUNT] = {
    // name                               min    step   max  value  shown  unit   width dec
    {"conductance leak. tip of et-tube", 0, 0.2f, 99, 0, -1, "(ml/s)/mbar", 5, 1},      // ParLeakTip
    {"spontaneous breathing", 0, 1, 1, 0, -1, "1", 3, 0},                               // ParSpontaneous
    {"resistance et-tube", -19.5f, 0.05f, 99, -13.5f, -30, "mbar/(l/s)", 15, 1},        // ParTubeResistance
    {"tInsp. spont.breath.", 0.1f, 0.01f, 9.99f, 1.5f, -1, "sec", 4, 2},                // ParSpontInspTime
    {"tExp. spont.breath.", 0.1f, 0.01f, 9.99f, 4.5f, -1, "sec", 4, 2},                 // ParSpontExpTime
    {"insp. pressure spont.breath.", -1.9f, 0.05f, 20, 5, -1, "mbar", 4, 1},            // ParSpontInspPressure
    {"compl. tubing system", -2.5f, 0.1f, 20, -0.5f, -9, "ml/mbar", 19, 1},             // ParTubingCompliance
    {"resist. tubing system", 0.1f, 0.1f, 40, 1, -1, "mbar/(l/s)", 4, 1},               // ParTubingResistance
    {"working pressure", 20, 0.2f, 120, 60, -1, "mbar", 3, 0},                          // ParWorkingPressure
    {"conductance leak. y-piece", 0, 0.2f, 99, 0, -1, "(ml/s)/mbar", 5, 1},             // ParLeakYPiece
    {"compliance left lung", 0.25f, 0.2f, 200, 20, -1, "ml/mbar", 5, 1},                // ParComplianceLeft
    {"compliance right lung", 0.25f, 0.2f, 200, 20, -1, "ml/mbar", 5, 1},               // ParComplianceRight
    {"resistance left lung", 0.1f, 0.05f, 400, 10, -1, "mbar/(l/s)", 4, 1},             // ParResistanceLeft
    {"resistance right lung", 0.1f, 0.05f, 400, 10, -1, "mbar/(l/s)", 4, 1},            // ParResistanceRight
    {"breath", 0, 1, 1, 0, -1, "8", 3, 0},                                              // ParBreath
    {"sampling frequency", 1, 1, 500, 120, -1, "/sec", 4, 0},                           // ParSamplingFrequency
    {"simulation speed", 0.1f, 0.1f, 20, 1.4f, -1, "*", 4, 1},                          // ParSimulationSpeed
    {"Pediatric Mode", 0, 1, 1, 0, -1, "1", 3, 0},                                      // ParPediatricMode
};
static_assert(sizeof PatientParameters / sizeof PatientParameters[0] == PARAMETER_COUNT);

float DefaultParameterValues[PARAMETER_COUNT];

namespace {
// The catalogue entry a parameter value <= 0 selects, kept inside the table
// even when a value was written past the parameter's range.
int CatalogueEntry(float value, int count) {
  int entry = (int)(-value);
  return entry < 0 ? 0 : entry >= count ? count - 1 : entry;
}

// Until a teaching text saves them, the defaults are the table's own values.
struct SaveAtStart {
  SaveAtStart() { SaveParameterDefaults(); }
} saveAtStart;

// Language lines of the texts a parameter shows.
constexpr int LINE_OFF = 27, LINE_ON = 28;
constexpr int LINE_PARAMETER_NAMES = 98;
constexpr int LINE_TUBE_NAMES = 138;
constexpr int LINE_TUBING_NAMES = 158;
constexpr int KEEP_MARKER = -1;  // the unit is the marker "1" or "8"

const int ParameterUnitLine[PARAMETER_COUNT] = {
    136,          // ParLeakTip: (ml/s)/mbar
    KEEP_MARKER,  // ParSpontaneous
    129,          // ParTubeResistance: mbar/(l/s)
    117,          // ParSpontInspTime: sec
    117,          // ParSpontExpTime: sec
    122,          // ParSpontInspPressure: mbar
    130,          // ParTubingCompliance: ml/mbar
    129,          // ParTubingResistance: mbar/(l/s)
    122,          // ParWorkingPressure: mbar
    136,          // ParLeakYPiece: (ml/s)/mbar
    130,          // ParComplianceLeft: ml/mbar
    130,          // ParComplianceRight: ml/mbar
    129,          // ParResistanceLeft: mbar/(l/s)
    129,          // ParResistanceRight: mbar/(l/s)
    KEEP_MARKER,  // ParBreath
    121,          // ParSamplingFrequency: /sec
    133,          // ParSimulationSpeed: *
    KEEP_MARKER,  // ParPediatricMode
};
static_assert(sizeof ParameterUnitLine / sizeof ParameterUnitLine[0] == PARAMETER_COUNT);

// The index constants' names, so that scripts may name a parameter in
// either language.
const char *const ParameterConstantNames[PARAMETER_COUNT] = {
    "ParLeakTip",            // 0
    "ParSpontaneous",        // 1
    "ParTubeResistance",     // 2
    "ParSpontInspTime",      // 3
    "ParSpontExpTime",       // 4
    "ParSpontInspPressure",  // 5
    "ParTubingCompliance",   // 6
    "ParTubingResistance",   // 7
    "ParWorkingPressure",    // 8
    "ParLeakYPiece",         // 9
    "ParComplianceLeft",     // 10
    "ParComplianceRight",    // 11
    "ParResistanceLeft",     // 12
    "ParResistanceRight",    // 13
    "ParBreath",             // 14
    "ParSamplingFrequency",  // 15
    "ParSimulationSpeed",    // 16
    "ParPediatricMode",      // 17
};
static_assert(sizeof ParameterConstantNames / sizeof ParameterConstantNames[0] == PARAMETER_COUNT);

bool ValidParameter(int p) { return p >= 0 && p < PARAMETER_COUNT; }

// Near the low end of the lung compliances the ordinary step is too
// coarse: a neonate's lungs have 0.25 to 1 ml/mbar each. Below `below` a
// live field moves by the fine step and shows more decimals. Every value
// is kept a whole multiple of the fine step, as every value set with the
// ordinary step also is, so a drag that started with the fine step may
// run on past `below` without being held back at each coarse multiple.
struct FineRange {
  int parameter;
  float below;   // the fine step applies to values below this
  float coarse;  // the ordinary step
  float fine;
  int decimals;  // of the text form below `below`
};
const FineRange FineRanges[] = {
    {ParComplianceLeft, 2, 0.2f, 0.05f, 2},   // ml/mbar
    {ParComplianceRight, 2, 0.2f, 0.05f, 2},  // ml/mbar
};

const FineRange *FineRangeOf(int parameter) {
  for (const FineRange &r : FineRanges)
    if (r.parameter == parameter) return &r;
  return nullptr;
}

// The step a live field moves by from the present value.
void FitStep(int parameter) {
  PatientParameter &p = PatientParameters[parameter];
  if (const FineRange *r = FineRangeOf(parameter)) p.step = p.value < r->below ? r->fine : r->coarse;
}

void FitSteps() {
  for (const FineRange &r : FineRanges) FitStep(r.parameter);
}

void CopyText(char *to, int size, const char *from) {
  snprintf(to, size, "%s", from);
}

// Names and units of the chosen language.
void InitParameterTexts() {
  for (int k = 0; k < PARAMETER_COUNT; k++) {
    PatientParameter &p = PatientParameters[k];
    CopyText(p.name, sizeof p.name, LanguageLines[LINE_PARAMETER_NAMES + k]);
    if (ParameterUnitLine[k] != KEEP_MARKER)
      CopyText(p.unit, sizeof p.unit, LanguageLines[ParameterUnitLine[k]]);
  }
}

bool IsSwitch(const PatientParameter &p) { return !strcmp(p.unit, "1") || !strcmp(p.unit, "8"); }
}  // namespace

float GetParameterValue(int parameter) {
  return ValidParameter(parameter) ? PatientParameters[parameter].value : 0.0f;
}

void SetParameterValue(int parameter, float value) {
  // A value that is no number leaves the parameter as it was: clamping
  // cannot order NaN, and infinity has no step.
  if (!ValidParameter(parameter) || !std::isfinite(value)) return;
  PatientParameter &p = PatientParameters[parameter];
  const FineRange *r = FineRangeOf(parameter);
  float grid = r ? r->fine : p.step;
  p.value = Clamp(TruncToStep(Clamp(value, p.minimum, p.maximum), grid), p.minimum, p.maximum);
  FitStep(parameter);
}

void RestoreParameterDefaults() {
  for (int k = 0; k < PARAMETER_COUNT; k++) PatientParameters[k].value = DefaultParameterValues[k];
  FitSteps();
}

void SaveParameterDefaults() {
  for (int k = 0; k < PARAMETER_COUNT; k++) DefaultParameterValues[k] = PatientParameters[k].value;
}

void FormatParameter(int parameter, char *text, int size) {
  if (!ValidParameter(parameter)) {
    CopyText(text, size, "");
    return;
  }
  const PatientParameter &p = PatientParameters[parameter];
  if (IsSwitch(p))
    snprintf(text, size, "%-3s", LanguageLines[p.value != 0 ? LINE_ON : LINE_OFF]);
  else if (parameter == ParTubeResistance && p.value <= 0)
    snprintf(text, size, "%15s", LanguageLines[LINE_TUBE_NAMES + CatalogueEntry(p.value, TUBE_COUNT)]);
  else if (parameter == ParTubingCompliance && p.value <= 0)
    snprintf(text, size, "%19s",
             LanguageLines[LINE_TUBING_NAMES + CatalogueEntry(p.value, TUBING_COUNT)]);
  else {
    const FineRange *r = FineRangeOf(parameter);
    int decimals = r && p.value < r->below ? r->decimals : p.decimals;
    snprintf(text, size, "%*.*f", p.width, decimals, p.value);
  }
}

int FindParameter(const char *name) {
  for (int k = 0; k < PARAMETER_COUNT; k++)
    if (!strcmp(name, PatientParameters[k].name) || !strcmp(name, ParameterConstantNames[k]))
      return k;
  return -1;
}

// --------------------------------------------------------------- catalogues
// Inner diameter and length in mm; K1, K2 are filled by InitLungModel.
TubeEntry TubeCatalogue[TUBE_COUNT + 1] = {
    {1.7f, 51, 0, 0},    // 0 Abbocath ID 1.7
    {2.0f, 110, 0, 0},   // 1 ID 2.0 (Ch 10)
    {2.5f, 120, 0, 0},   // 2 ID 2.5 (Ch 12)
    {3.0f, 135, 0, 0},   // 3 ID 3.0 (Ch 14)
    {3.5f, 155, 0, 0},   // 4 ID 3.5 (Ch 16)
    {4.0f, 180, 0, 0},   // 5 ID 4.0 (Ch 18)
    {4.5f, 210, 0, 0},   // 6 ID 4.5 (Ch 20)
    {5.0f, 240, 0, 0},   // 7 ID 5.0 (Ch 22)
    {5.5f, 255, 0, 0},   // 8 ID 5.5 (Ch 24)
    {6.0f, 272, 0, 0},   // 9 ID 6.0 (Ch 26)
    {6.5f, 295, 0, 0},   // 10 ID 6.5 (Ch 28)
    {7.0f, 300, 0, 0},   // 11 ID 7.0 (Ch 30)
    {7.5f, 308, 0, 0},   // 12 ID 7.5 (Ch 32)
    {8.0f, 319, 0, 0},   // 13 ID 8.0 (Ch 34)
    {8.5f, 330, 0, 0},   // 14 ID 8.5 (Ch 36)
    {9.0f, 333, 0, 0},   // 15 ID 9.0 (Ch 38)
    {9.5f, 340, 0, 0},   // 16 ID 9.5 (Ch 40)
    {10.0f, 345, 0, 0},  // 17 ID 10.0 (Ch 42)
    {10.5f, 350, 0, 0},  // 18 ID 10.5 (Ch 44)
    {11.0f, 355, 0, 0},  // 19 ID 11.0 (Ch 46)
    {0, 0, 0, 0},        // end of the table
};
static_assert(sizeof TubeCatalogue / sizeof TubeCatalogue[0] == TUBE_COUNT + 1);

const TubingEntry TubingCatalogue[TUBING_COUNT] = {
    {0.2f, 0.0014f},    // 0 "normal" tubes
    {0.1f, 0.00065f},   // 1 "half" tubes
    {0.64f, 0.0003f},   // 2 Ulmer System
};
static_assert(sizeof TubingCatalogue / sizeof TubingCatalogue[0] == TUBING_COUNT);

// Rohrer's law R = K1 + K2 * flow, with K1 = 7.14 L/ID^4.52 and K2 = 0.22
// L/ID^4.52 (L, ID in mm). K2 is per ml/s of flow: taken per l/s, an 8 mm
// tube would cost 0.19 mbar at 1 l/s, where tubes of that size are measured
// at about 6 mbar (1.5 mbar at 0.5 l/s): less than even a smooth straight
// pipe of its size. So the flow, passed in l/s, enters the K2 term in ml/s.
float CatalogueTubeResistance(int entry, float flow) {
  return TubeCatalogue[entry].K1 + TubeCatalogue[entry].K2 * 1000.0f * flow;
}

namespace {
void BuildTubeCatalogue() {
  for (TubeEntry &t : TubeCatalogue) {
    if (t.innerDiameter == 0) break;
    double x = t.length / pow((double)t.innerDiameter, 4.52);
    t.K1 = (float)(7.14 * x);
    t.K2 = (float)(0.22 * x);
  }
}

float Param(int n) { return PatientParameters[n].value; }

constexpr float LEAK_FLOOR = 0.0001f;  // (ml/s)/mbar, the conductance of "no leak"

// Present tube resistance of a catalogue tube, from the flow that the
// resistance last used lets through the present pressure drop.
float TubeResistanceNow() {
  float flow = (Lung.YPiecePressure - Lung.TubeTipPressure) / std::max(Lung.TubeResistance, 0.01f);
  return CatalogueTubeResistance(CatalogueEntry(Param(ParTubeResistance), TUBE_COUNT), fabsf(flow));
}

// Coefficients of the closed-form step. Products of up to four resistances
// reach 1e30 with closed leaks (1e5 mbar/(l/s)), a closed valve (5e4) and a
// long step, too near the end of float's range and too coarse for the
// differences the step takes, so the solve is carried out in double.
struct Coefficients {
  double aL, aR, aT;       // dt / C of the two lungs and the tubing, mbar/(l/s)
  double sL, sR;           // RL + aL, RR + aR: each lung as seen from the tip
  double weightL, weightR; // sR*Rtip*Rt, sL*Rtip*Rt: lung sources into the tip equation
  double a12;              // sL*sR*Rtip: the tube's share of the tip equation
  double a11x;             // Rt*(Rtip*(sL+sR) + sL*sR): the rest of it
  double ryAt, rtAt, rtRy, rtRyAt;  // Y-piece products without the source
} Network;
}  // namespace

// ------------------------------------------------------------------- model
void InitLungModel() {
  BuildTubeCatalogue();
  InitParameterTexts();
  DeriveLungModel();
}

void DeriveLungModel() {
  FitSteps();  // values may also be written directly (tests, commands)
  Lung.ComplianceLeft = Param(ParComplianceLeft) * 0.001f;  // ml/mbar to l/mbar
  Lung.ComplianceRight = Param(ParComplianceRight) * 0.001f;
  Lung.ResistanceLeft = Param(ParResistanceLeft);
  Lung.ResistanceRight = Param(ParResistanceRight);
  // Conductances in (ml/s)/mbar; 0 means 10^7 mbar/(l/s), no leak to speak
  // of even for a neonate: at 10^5 the two paths took 2 % of a 15 ml breath
  // and let the lungs sink below PEEP while the expiratory valve was shut.
  Lung.LeakResistanceTip = 1000.0f / std::max(Param(ParLeakTip), LEAK_FLOOR);
  Lung.LeakResistanceY = 1000.0f / std::max(Param(ParLeakYPiece), LEAK_FLOOR);
  if (Param(ParTubeResistance) > 0) Lung.TubeResistance = Param(ParTubeResistance);
  else Lung.TubeResistance = TubeResistanceNow();
  if (Param(ParTubingCompliance) > 0) {
    Lung.TubingCompliance = Param(ParTubingCompliance) * 0.001f;
    Lung.TubingResistance = Param(ParTubingResistance);
  } else {
    const TubingEntry &t = TubingCatalogue[CatalogueEntry(Param(ParTubingCompliance), TUBING_COUNT)];
    Lung.TubingCompliance = t.compliance;
    Lung.TubingResistance = t.resistance;
  }
  // Pediatric mode: the clock runs at half the set speed and each step spans
  // twice the simulated time.
  float k = 1;
  if ((int)Param(ParPediatricMode) != 0) {
    SetSimSpeed(Param(ParSimulationSpeed) * 0.5f);
    k = 2;
  } else {
    SetSimSpeed(Param(ParSimulationSpeed));
  }
  float newDt = k / Param(ParSamplingFrequency);
  if (fabsf(Lung.StepLength - newDt) > 0.00001f) {
    Lung.StepLength = newDt;
    MeasurementReset(newDt);
  }
}

void LungReset() {
  Lung.PleuralPressure = 0;
  Lung.AlveolarPressureLeft = 0;
  Lung.AlveolarPressureRight = 0;
  Lung.TubeTipPressure = 0;
  Lung.YPiecePressure = 0;
  LungO2Fraction = 0.21f;
  Lung.MixVolume = 600;
  Lung.MixFlow = 100;
  InspiredO2Fraction = 0.21f;
}

void LungCoefficients() {
  double dt = Lung.StepLength;
  double rl = Lung.ResistanceLeft, rr = Lung.ResistanceRight;
  double rtip = Lung.LeakResistanceTip, rt = Lung.TubeResistance, ry = Lung.LeakResistanceY;
  Network.aL = dt / Lung.ComplianceLeft;
  Network.aR = dt / Lung.ComplianceRight;
  Network.aT = dt / Lung.TubingCompliance;
  Network.sL = rl + Network.aL;
  Network.sR = rr + Network.aR;
  Network.weightL = Network.sR * rtip * rt;
  Network.weightR = Network.sL * rtip * rt;
  Network.a12 = Network.sL * Network.sR * rtip;
  Network.a11x = rt * (rtip * (Network.sL + Network.sR) + Network.sL * Network.sR);
  Network.ryAt = ry * Network.aT;
  Network.rtAt = rt * Network.aT;
  Network.rtRy = rt * ry;
  Network.rtRyAt = rt * ry * Network.aT;
}

// The four node equations of one backward-Euler step (primes: new values):
//   lungs:    C (P2' - effort - (P2 - P1)) / dt = (P4' - P2') / RL   (and right)
//   tip:      (P5' - P4') / Rt = (P4' - P2') / RL + (P4' - P3') / RR + P4' / Rtip
//   Y-piece:  flow + (pressure - P5') / E = (P5' - P4') / Rt + P5' / Ry
//                                          + CT (P5' - P5) / dt
// Each lung is a source bL = effort + P2 - P1 behind sL = RL + dt/C as seen
// from the tip, which leaves two equations in P4', P5'. Both are multiplied
// by the product of their resistances, so that a zero drive resistance or a
// closed leak stays finite, and solved by Cramer's rule. The determinant
// a11*b22 - a12*b21 is summed in the form a12*b22x + a11x*b22, whose terms
// are all positive, instead of as the difference of two nearly equal
// products.
void LungStep(float flow, float pressure, float effort, float resistance) {
  float e = resistance + Lung.TubingResistance;
  Lung.DriveFlow = flow;
  Lung.DrivePressure = pressure;
  Lung.SourceResistance = e;
  Lung.PreviousYPiecePressure = Lung.YPiecePressure;

  double p1 = Lung.PleuralPressure, p2 = Lung.AlveolarPressureLeft;
  double p3 = Lung.AlveolarPressureRight, p5 = Lung.YPiecePressure;
  double bL = effort + p2 - p1, bR = effort + p3 - p1;
  double r1 = Network.weightL * bL + Network.weightR * bR;
  double b21 = Network.ryAt * e;
  double b22x = Network.rtAt * e + Network.rtRy * e + Network.rtRyAt;
  double b22 = b21 + b22x;
  double r2 = Network.rtRyAt * (e * (double)flow + pressure) + Network.rtRy * e * p5;
  double a11 = Network.a12 + Network.a11x;
  double det = Network.a12 * b22x + Network.a11x * b22;
  if (det == 0) det = 0.000001;
  double p4n = (r1 * b22 + Network.a12 * r2) / det;
  double p5n = (a11 * r2 + b21 * r1) / det;
  double p2n = (Network.aL * p4n + Lung.ResistanceLeft * bL) / Network.sL;
  double p3n = (Network.aR * p4n + Lung.ResistanceRight * bR) / Network.sR;

  // Clamped so that a runaway drive cannot produce unbounded values; the
  // elastic state of each lung is P2 - P1 (P3 - P1).
  Lung.PleuralPressure = Clamp(effort, -40, 140);
  Lung.AlveolarPressureLeft = Clamp((float)p2n, -40, 140);
  Lung.AlveolarPressureRight = Clamp((float)p3n, -40, 140);
  Lung.TubeTipPressure = Clamp((float)p4n, -40, 140);
  Lung.YPiecePressure = Clamp((float)p5n, -40, 140);

  // O2 mixing: a first-order lag with time constant MixVolume/MixFlow (6 s).
  float dt = Lung.StepLength;
  LungO2Fraction = (Lung.MixVolume * LungO2Fraction + Lung.MixFlow * dt * InspiredO2Fraction) /
                   std::max(Lung.MixVolume + Lung.MixFlow * dt, 0.001f);
}

void SetLungDrive(float pressure, float flow, float resistance) {
  DrivePressureSource = pressure;
  DriveFlowSource = flow;
  DriveResistance = resistance;
}

void AdvanceLung() {
  LungCoefficients();
  LungStep(DriveFlowSource, DrivePressureSource, MusclePressure, DriveResistance);
  if (Param(ParTubeResistance) <= 0) Lung.TubeResistance = TubeResistanceNow();
  // A ventilator that uses the flow source makes its pressure branch
  // negligible with a large drive resistance; the flow it states is the flow.
  if (Lung.DriveFlow != 0) RespFlow = Lung.DriveFlow;
  else RespFlow = (Lung.DrivePressure - Lung.YPiecePressure) / Lung.SourceResistance;
  RespPressure = RespFlow * Lung.TubingResistance + Lung.PreviousYPiecePressure;
  if (RespFlow > 0) {
    UpstreamPressure = RespPressure;
    DownstreamPressure = Lung.YPiecePressure;
  } else {
    UpstreamPressure = Lung.YPiecePressure;
    DownstreamPressure = RespPressure;
  }
}

// ------------------------------------------------------------ print names
namespace {
const InspectValue LungValues[] = {
    {"RespFlow", [] { return (double)RespFlow; }, nullptr},
    {"RespPressure", [] { return (double)RespPressure; }, nullptr},
    {"UpstreamPressure", [] { return (double)UpstreamPressure; }, nullptr},
    {"DownstreamPressure", [] { return (double)DownstreamPressure; }, nullptr},
    {"LungO2Fraction", [] { return (double)LungO2Fraction; }, nullptr},
    {"InspiredO2Fraction", [] { return (double)InspiredO2Fraction; }, nullptr},
    {"MusclePressure", [] { return (double)MusclePressure; }, nullptr},
    {"PleuralPressure", [] { return (double)Lung.PleuralPressure; }, nullptr},
    {"AlveolarPressureLeft", [] { return (double)Lung.AlveolarPressureLeft; }, nullptr},
    {"AlveolarPressureRight", [] { return (double)Lung.AlveolarPressureRight; }, nullptr},
    {"TubeTipPressure", [] { return (double)Lung.TubeTipPressure; }, nullptr},
    {"YPiecePressure", [] { return (double)Lung.YPiecePressure; }, nullptr},
    {"TubeResistance", [] { return (double)Lung.TubeResistance; }, nullptr},
    {"TubingResistance", [] { return (double)Lung.TubingResistance; }, nullptr},
    {"TubingCompliance", [] { return (double)Lung.TubingCompliance; }, nullptr},
    {"StepLength", [] { return (double)Lung.StepLength; }, nullptr},
    {"DrivePressureSource", [] { return (double)DrivePressureSource; }, nullptr},
    {"DriveFlowSource", [] { return (double)DriveFlowSource; }, nullptr},
    {"DriveResistance", [] { return (double)DriveResistance; }, nullptr},
};
INSPECT_TABLE(LungValues);

// A patient parameter by its name, as the live fields name it.
bool FindParameterValue(const char *name, std::string &value) {
  int k = FindParameter(name);
  if (k < 0) return false;
  char buf[32];
  snprintf(buf, sizeof buf, "%g", PatientParameters[k].value);
  value = buf;
  return true;
}
void ParameterNames(std::vector<std::string> &out) {
  for (int k = 0; k < PARAMETER_COUNT; k++) out.push_back(PatientParameters[k].name);
}
INSPECT_LOOKUP(FindParameterValue, ParameterNames);
}  // namespace
