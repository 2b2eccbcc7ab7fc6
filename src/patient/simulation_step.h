// The simulation step: as many as the clock makes due, each one feeding the
// measurement, the ventilator's step hook, the patient's own breathing (or a
// resuscitation pattern) and the lung network, and recording one row of 48
// quantities into CurveSamples.
#pragma once

#include <cstdio>

struct ValueArray;

constexpr int SAMPLE_ROWS = 1000;
constexpr int SAMPLE_COLUMNS = 48;
// One row per simulation step, the newest at CurrentRow(). Created and
// cleared by Initialize.
extern ValueArray *CurveSamples;

// Written by the ventilator models in their step hook, recorded here.
extern int VentPhase;     // the model's breath phase code
extern int VentStepFlag;  // -1, 0 or 1

// Length of one sweep of the curve window, s (plot width x seconds per
// pixel); set by the curve window when it lays out. Sample column 1 is the
// time within the sweep.
extern float CurveSweepLength;

// The ventilator's step, run before the patient's and the lung's in every
// step; filled by UseVentilator (null: no ventilator drives the lung).
extern void (*VentilatorStepSlot)();

void RunDueSteps();
void SimulationStep();
void RecordSample();
// The sample rows from the oldest to the newest, 48 "%g" values a line.
void WriteCurveSamples(FILE *file);
