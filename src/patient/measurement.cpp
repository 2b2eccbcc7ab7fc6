// Breath measurement. The phases come from the flow alone, so a breath is
// measured alike whether the machine delivered it or the patient drew it.
// The filters are per step, not per second: their time constants in steps
// do not depend on the sampling frequency.
#include "measurement.h"
#include "print_registry.h"

#include <algorithm>

int MeasPhase = 2;
int MeasBreathCount = 0;
float MeasBreathTime = 0;
float MeasMeanPressure = 0;
float MeasMinuteVolumeExp = 0;
float MeasMinuteVolumeInsp = 0;
float MeasVolumeSinceInsp = 0;
float MeasPlateauPressure = 0;
float MeasEndExpPressure = 0;
float MeasPeakPressure = 0;
float MeasTidalVolumeExp = 0;
float MeasTidalVolumeInsp = 0;
float MeasFrequency = 0;
float MeasResistance = 0;
float MeasCompliance = 0;
float MeasPeakFlow = 0;
float MeasEndInspFlow = 0;
float MeasEndExpFlow = 0;

namespace {
enum {
  EXPIRATION_STARTS = 1,
  EXPIRATION = 2,
  INSPIRATION_ENDS = 3,
  PAUSE = 4,
  INSPIRATION = 6,
  INSPIRATION_STARTS = 7,
};

// Flow thresholds of the phase detector, l/s: exactly 0.001 starts no
// inspiration, exactly -0.001 no expiration.
constexpr float FLOW_THRESHOLD = 0.001f;
constexpr float MEAN_DECAY = 0.99700449f;  // e^-0.003 per step: 333 steps
constexpr float PERIOD_FLOOR = 0.00001f;   // s

// A breath interval counts only between two detected inspiration starts:
// after a reset the first one has no start, and an interval that starts
// at a reset, a few hundredths of a second before the first inspiration,
// is no breath period.
constexpr float PERIOD_MIN = 0.01f;  // s, shorter intervals are no breaths
constexpr float PERIOD_MAX = 30;     // s, longer ones neither
// No breath for this long reads as no ventilation: no rate, no minute volume.
constexpr float APNOEA_TIME = 20;    // s

struct MeasureState {
  float step = 0;                // dt, s
  float breathPeriod = 0;        // between the last two inspiration starts, s
  bool inspirationSeen = false;  // an inspiration start since the reset
  float sinceInspiration = 0;    // s since it; MeasBreathTime may be cleared by a model
  float plateauCandidate = 0;    // mbar
  float endExpCandidate = 0;     // mbar
  float endInspFlowCandidate = 0;
  float endExpFlowCandidate = 0;
  float peakFlowCandidate = 0;
  float breathPeak = 0;          // highest pressure of the present breath, mbar
  float inspVolume = 0;          // accumulators, l
  float expVolume = 0;
  float expVolumeEarly = 0;      // expiratory samples before the expiration phase, l
  float smoothInspFlow = 0;      // l/s
  float smoothExpFlow = 0;       // l/s, grows with expiratory flow
} Meter;

int NextPhase(int phase, float flow) {
  switch (phase) {
    case EXPIRATION_STARTS: return EXPIRATION;
    case INSPIRATION_ENDS: return PAUSE;
    case INSPIRATION_STARTS: return INSPIRATION;
    case EXPIRATION: return flow > FLOW_THRESHOLD ? INSPIRATION_STARTS : phase;
    case INSPIRATION: return flow < FLOW_THRESHOLD ? INSPIRATION_ENDS : phase;
    case PAUSE: return flow < -FLOW_THRESHOLD ? EXPIRATION_STARTS : phase;
    default: return phase;
  }
}

// A candidate follows the signal while its phase lasts; the published value
// takes the candidate in every other phase.
void Hold(bool inPhase, float signal, float &candidate, float &published) {
  if (inPhase) candidate = signal;
  else published = candidate;
}
}  // namespace

void MeasureStep(float p, float f) {
  float dt = Meter.step;
  MeasPhase = NextPhase(MeasPhase, f);
  bool starts = MeasPhase == INSPIRATION_STARTS;
  if (starts) MeasBreathCount++;
  MeasBreathTime += dt;
  Meter.sinceInspiration += dt;
  if (starts) {
    float interval = Meter.sinceInspiration;
    if (Meter.inspirationSeen && interval > PERIOD_MIN && interval <= PERIOD_MAX) {
      Meter.breathPeriod = interval;
      // The first period after a reset or an apnoea sets the rate at once;
      // later ones are smoothed by a fifth per breath.
      float rate = 60 / Meter.breathPeriod;
      MeasFrequency = MeasFrequency == 0 ? rate : 0.8f * MeasFrequency + 0.2f * rate;
    }
    Meter.inspirationSeen = true;
    Meter.sinceInspiration = 0;
    MeasBreathTime = 0;
  }
  MeasMeanPressure = p + MEAN_DECAY * (MeasMeanPressure - p);

  Hold(MeasPhase == PAUSE, p, Meter.plateauCandidate, MeasPlateauPressure);
  Hold(MeasPhase == EXPIRATION, p, Meter.endExpCandidate, MeasEndExpPressure);
  Hold(MeasPhase == EXPIRATION, f, Meter.endExpFlowCandidate, MeasEndExpFlow);
  Hold(MeasPhase == INSPIRATION, f, Meter.endInspFlowCandidate, MeasEndInspFlow);

  if ((MeasPhase == INSPIRATION || starts) && f > Meter.peakFlowCandidate) Meter.peakFlowCandidate = f;
  if (MeasPhase == EXPIRATION_STARTS) {
    MeasPeakFlow = Meter.peakFlowCandidate;
    Meter.peakFlowCandidate = 0;
  }

  // The peak of a breath is published once the pressure has stopped
  // rising, and held through its expiration, however long, until the next
  // breath has passed its own peak.
  if (starts || p > Meter.breathPeak) Meter.breathPeak = p;
  else MeasPeakPressure = Meter.breathPeak;

  Meter.smoothInspFlow *= 0.999f;
  Meter.smoothExpFlow *= 0.999f;
  if (f < 0) Meter.smoothExpFlow -= 0.001f * f;
  else Meter.smoothInspFlow += 0.001f * f;
  // Steady state 60 x mean inspiratory flow: l/min.
  MeasMinuteVolumeInsp = 0.99f * MeasMinuteVolumeInsp + 0.6f * Meter.smoothInspFlow;

  // Every sample is counted once, on the side of its flow. Where the
  // expiration follows the inspiration without a pause, the first
  // expiratory samples come while the detector still passes through the
  // end of the inspiration and the pause: they belong to the expiration.
  switch (MeasPhase) {
    case INSPIRATION_STARTS:
      Meter.inspVolume = f * dt;
      Meter.expVolumeEarly = 0;
      MeasTidalVolumeExp = std::max(Meter.expVolume, 0.0f);
      break;
    case EXPIRATION_STARTS:
      Meter.expVolume = Meter.expVolumeEarly - f * dt;
      Meter.expVolumeEarly = 0;
      MeasTidalVolumeInsp = std::max(Meter.inspVolume, 0.0f);
      break;
    case EXPIRATION:
      Meter.expVolume -= f * dt;
      break;
    case INSPIRATION_ENDS:
    case PAUSE:
      if (f < 0) Meter.expVolumeEarly -= f * dt;
      else Meter.inspVolume += f * dt;
      break;
    case INSPIRATION:
      Meter.inspVolume += f * dt;
      break;
  }

  // 18 = 0.3 x 60: a smoothed l/min, updated once per breath.
  if (starts && Meter.breathPeriod > 0)
    MeasMinuteVolumeExp = 0.7f * MeasMinuteVolumeExp +
                          18 * MeasTidalVolumeExp / std::max(Meter.breathPeriod, PERIOD_FLOOR);
  if (MeasBreathTime > APNOEA_TIME) {
    MeasMinuteVolumeExp = 0;
    MeasFrequency = 0;
  }

  if (starts) MeasVolumeSinceInsp = 0;
  MeasVolumeSinceInsp += f * dt;

  if (MeasEndInspFlow != 0)
    MeasResistance = (MeasPeakPressure - MeasPlateauPressure) / MeasEndInspFlow;
  float swing = MeasPlateauPressure - MeasEndExpPressure;
  // Mean of the two tidal volumes, l to ml.
  if (swing != 0) MeasCompliance = (MeasTidalVolumeInsp + MeasTidalVolumeExp) * 500 / swing;
}

void MeasurementReset(float dt) {
  MeasPhase = EXPIRATION;
  MeasBreathCount = 0;
  MeasBreathTime = 0;
  MeasMeanPressure = 0;
  MeasMinuteVolumeExp = 0;
  MeasMinuteVolumeInsp = 0;
  MeasVolumeSinceInsp = 0;
  MeasPlateauPressure = 0;
  MeasEndExpPressure = 0;
  MeasPeakPressure = 0;
  MeasTidalVolumeExp = 0;
  MeasTidalVolumeInsp = 0;
  MeasFrequency = 0;
  MeasResistance = 0;
  MeasCompliance = 0;
  MeasPeakFlow = 0;
  MeasEndInspFlow = 0;
  MeasEndExpFlow = 0;
  Meter = MeasureState{};
  Meter.step = dt;
}

// ------------------------------------------------------------ print names
namespace {
const InspectValue MeasureValues[] = {
    {"MeasPhase", [] { return (double)MeasPhase; }, nullptr},
    {"MeasBreathCount", [] { return (double)MeasBreathCount; }, nullptr},
    {"MeasBreathTime", [] { return (double)MeasBreathTime; }, nullptr},
    {"MeasMeanPressure", [] { return (double)MeasMeanPressure; }, nullptr},
    {"MeasMinuteVolumeExp", [] { return (double)MeasMinuteVolumeExp; }, nullptr},
    {"MeasMinuteVolumeInsp", [] { return (double)MeasMinuteVolumeInsp; }, nullptr},
    {"MeasVolumeSinceInsp", [] { return (double)MeasVolumeSinceInsp; }, nullptr},
    {"MeasPlateauPressure", [] { return (double)MeasPlateauPressure; }, nullptr},
    {"MeasEndExpPressure", [] { return (double)MeasEndExpPressure; }, nullptr},
    {"MeasPeakPressure", [] { return (double)MeasPeakPressure; }, nullptr},
    {"MeasTidalVolumeExp", [] { return (double)MeasTidalVolumeExp; }, nullptr},
    {"MeasTidalVolumeInsp", [] { return (double)MeasTidalVolumeInsp; }, nullptr},
    {"MeasFrequency", [] { return (double)MeasFrequency; }, nullptr},
    {"MeasResistance", [] { return (double)MeasResistance; }, nullptr},
    {"MeasCompliance", [] { return (double)MeasCompliance; }, nullptr},
    {"MeasPeakFlow", [] { return (double)MeasPeakFlow; }, nullptr},
    {"MeasEndInspFlow", [] { return (double)MeasEndInspFlow; }, nullptr},
    {"MeasEndExpFlow", [] { return (double)MeasEndExpFlow; }, nullptr},
};
INSPECT_TABLE(MeasureValues);
}  // namespace
