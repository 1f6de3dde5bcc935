#pragma once
// The main window with a timed program in its step grid: a fixture that puts
// steps into the grid and the table as a loaded program has them, and types
// into the grid's cells as a user does.

#include "frontfixture.h"

#include <QString>

#include <vector>

struct StepValues {
    qint32 duration;
    double volt;
    double ampe;
};

// Back to the program's start values: an all-zero table, no active line.
void ResetProgramGlobals();

// The grid gets one row per step, each numbered, its Duration, V and A cells
// written from the table and its Runtime cell empty.
void LoadSteps(TPsuFrontpF& window, const std::vector<StepValues>& steps);
// The Runtime column of all step rows, joined by "|".
QString RuntimeMarks(const TPsuFrontpF& window);
// Selects the cell and types the text into it, ended by Enter.
void TypeIntoCell(TPsuFrontpF& window, int row, int column, const QString& text);

class ProgramTest : public FrontTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void LoadSteps(const std::vector<StepValues>& steps) { ::LoadSteps(*window, steps); }
    void TypeIntoCell(int row, int column, const QString& text)
    {
        ::TypeIntoCell(*window, row, column, text);
    }
    QString Cell(int row, int column) const;
    QString Marks() const { return RuntimeMarks(*window); }
    // One displayed reading at the given program clock.
    void ReadingAt(qint32 clock);
};
