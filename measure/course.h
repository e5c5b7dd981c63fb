// The course of action on a fitted board: what a builder can do to each
// arm (whole turns, a spread or squeeze, a standard capacitor in place of
// the one fitted or across it), the board's response each predicts, and
// the steps of the one that predicts the best. The board is the bench
// model's fit with the bench taken out: its strays, leads, resistors and
// loss as fitted, its ports at the board's connectors.
#ifndef VANTREL_MEASURE_COURSE_H
#define VANTREL_MEASURE_COURSE_H

#include "measure/bench_model.h"
#include "measure/measure.h"

// The fitted board's response with the bench taken out.
void PredictBoard(const BenchSetting *setting, const double p[BENCH_PARAMETERS], BoardResponse *response);

// What one arm is to be: the turns wound (0 where they are not known),
// the spread (below 0) or squeeze of its winding in whole percents, and
// its capacitor: as it is, replaced by a standard value or an E12 pair, or
// with a standard value added across.
struct ArmPlan {
    int turns;
    int stretch_percent;
    CapacitorAdvice capacitor;
    double capacitor_pf[2];  // the value, or a pair's two; the second 0 else
    // Where the turns are not known: the winding wound again this many
    // times its inductance (0 for none), since no turns can be counted.
    double rewind_factor;
};

// The fit's parameters with an arm's plan done: the winding scaled by the
// turns squared and the stretch, the capacitor replaced or added to.
void ApplyArmPlan(const BenchSetting *setting, int arm, int turns_now, const ArmPlan *plan,
                  double p[BENCH_PARAMETERS]);

struct CourseSetting {
    const BenchSetting *bench;
    const double *p;  // the fit's
    double design_mhz;
    int turns[2];  // as wound, or as assumed
    // Each arm's resonance and its uncertainty, its capacitor's spread (in
    // percent, one sigma), and whether the arms may be touched at all.
    double resonance_mhz[2];
    double uncertainty_percent[2];
    double capacitor_sigma_percent[2];
    double effective_pf[2];  // the arm's C, with its capacitor's parasitics
    double chosen_pf;  // the design's capacitor, the report's choice
    bool allowed;
};

struct Course {
    ArmPlan plans[2];
    // Within its uncertainty of f, with its capacitor within tolerance:
    // left as it is, whatever the rest of the board does.
    bool left_alone[2];
    BoardResponse now;
    BoardResponse after;
    int step_count;
    CourseStep steps[MOST_COURSE_STEPS];
};

void PlanCourse(const CourseSetting *setting, Course *course);

// The board the course was planned on and the one its plans leave, for
// FittedBoardS.
void KeepFittedBoard(const CourseSetting *setting, const Course *course, FittedBoard *board);

#endif
