// The simulated patient: the table of patient parameters the trainee edits,
// the endotracheal-tube and tubing catalogues, and the lung network (two
// lungs, tube, tubing, leaks) integrated one step at a time. Ventilator
// models state their outlet with SetLungDrive and read the outputs below.
// Units: pressure mbar, flow l/s (positive towards the patient), volume l,
// time s, resistance mbar/(l/s), compliance l/mbar.
#pragma once

// ------------------------------------------------------ patient parameters
constexpr int PARAMETER_COUNT = 18;

struct PatientParameter {
  char name[40];     // display name, from the language file
  float minimum;
  float step;        // values are whole multiples of it
  float maximum;
  float value;
  float shownValue;  // value last rendered into a live text field
  char unit[20];     // unit text, or the markers "1" (switch) and "8" (push button)
  int width;         // field width of the text form, characters
  int decimals;      // decimals of the text form
};
extern PatientParameter PatientParameters[PARAMETER_COUNT];
// The values as they stood when the teaching text was loaded; Reset
// returns to them.
extern float DefaultParameterValues[PARAMETER_COUNT];

constexpr int ParLeakTip = 0;
constexpr int ParSpontaneous = 1;
constexpr int ParTubeResistance = 2;     // <= 0: tube catalogue entry trunc(-value)
constexpr int ParSpontInspTime = 3;
constexpr int ParSpontExpTime = 4;
constexpr int ParSpontInspPressure = 5;  // < 0 with ParSpontaneous: resuscitation
constexpr int ParTubingCompliance = 6;   // <= 0: tubing catalogue entry trunc(-value)
constexpr int ParTubingResistance = 7;
constexpr int ParWorkingPressure = 8;
constexpr int ParLeakYPiece = 9;
constexpr int ParComplianceLeft = 10;
constexpr int ParComplianceRight = 11;
constexpr int ParResistanceLeft = 12;
constexpr int ParResistanceRight = 13;
constexpr int ParBreath = 14;
constexpr int ParSamplingFrequency = 15;
constexpr int ParSimulationSpeed = 16;
constexpr int ParPediatricMode = 17;

// Element access: the value, and a new value clamped to the parameter's
// range and truncated toward zero to a whole multiple of its step.
float GetParameterValue(int parameter);
void SetParameterValue(int parameter, float value);
void RestoreParameterDefaults();
void SaveParameterDefaults();
// Text form of a value for a live field of the teaching text: the on/off
// text, a tube or tubing name, or the number in the parameter's format.
void FormatParameter(int parameter, char *text, int size);
// A parameter by its display name or its index constant's name
// ("ParComplianceLeft"); -1 when there is none.
int FindParameter(const char *name);

// -------------------------------------------------------------- catalogues
constexpr int TUBE_COUNT = 20;
constexpr int TUBING_COUNT = 3;

struct TubeEntry {
  float innerDiameter;  // mm; 0 ends the table
  float length;         // mm
  float K1;             // laminar Rohrer coefficient, mbar/(l/s)
  float K2;             // turbulent Rohrer coefficient, mbar/(l/s) per ml/s
};
extern TubeEntry TubeCatalogue[TUBE_COUNT + 1];

struct TubingEntry {
  float resistance;  // mbar/(l/s)
  float compliance;  // l/mbar
};
extern const TubingEntry TubingCatalogue[TUBING_COUNT];

// Resistance of catalogue tube `entry` at the (unsigned) flow, l/s.
float CatalogueTubeResistance(int entry, float flow);

// ------------------------------------------------------------ the network
// Node 1 pleural (muscles), 2/3 left/right alveoli, 4 tube tip, 5 Y-piece;
// ambient is 0 mbar.
struct LungModel {
  float PleuralPressure;         // node 1, mbar
  float AlveolarPressureLeft;    // node 2, mbar
  float AlveolarPressureRight;   // node 3, mbar
  float TubeTipPressure;         // node 4, mbar
  float YPiecePressure;          // node 5, mbar
  float ResistanceLeft;          // node 4 to 2, mbar/(l/s)
  float ResistanceRight;         // node 4 to 3, mbar/(l/s)
  float LeakResistanceTip;       // node 4 to ambient, mbar/(l/s)
  float TubeResistance;          // node 5 to 4, mbar/(l/s)
  float LeakResistanceY;         // node 5 to ambient, mbar/(l/s)
  float TubingResistance;        // outlet to node 5, mbar/(l/s)
  float ComplianceLeft;          // node 2 to 1, l/mbar
  float ComplianceRight;         // node 3 to 1, l/mbar
  float TubingCompliance;        // node 5 to ambient, l/mbar
  float StepLength;              // dt, s
  float DriveFlow;               // flow source of the current step, l/s
  float DrivePressure;           // pressure source of the current step, mbar
  float SourceResistance;        // drive + tubing resistance, mbar/(l/s)
  float PreviousYPiecePressure;  // node 5 before the current step, mbar
  float MixVolume;               // O2 mixer; only MixVolume/MixFlow (s) matters
  float MixFlow;
};
extern LungModel Lung;

// What the ventilator model states with SetLungDrive; kept until set again.
extern float DrivePressureSource;  // mbar
extern float DriveFlowSource;      // l/s, 0 = none
extern float DriveResistance;      // mbar/(l/s), in series with the pressure source
// The patient's own effort, set by the simulation step.
extern float MusclePressure;       // mbar

// Outputs, updated every step.
extern float RespFlow;             // flow at the ventilator, l/s
extern float RespPressure;         // pressure at the ventilator outlet, mbar
extern float UpstreamPressure;     // higher side of the present flow, mbar
extern float DownstreamPressure;   // lower side, mbar
extern float LungO2Fraction;       // O2 fraction of the mixed gas, 0..1
extern float InspiredO2Fraction;   // O2 fraction the ventilator delivers, 0..1

void InitLungModel();
void DeriveLungModel();
void LungReset();
void LungCoefficients();
void LungStep(float flow, float pressure, float effort, float resistance);
void SetLungDrive(float pressure, float flow, float resistance);
void AdvanceLung();
