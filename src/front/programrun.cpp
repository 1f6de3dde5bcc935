#include "front/programrun.h"

#include "foundation/qoinput.h"
#include "front/steptable.h"

namespace front {

const QString DoneMark = QStringLiteral("Done");
const QString WaitingMark = QStringLiteral("Waiting");

namespace {

class Evaluation {
public:
    Evaluation(ProgramStep* table, int rows, std::vector<QString>& runtime, ProgramState& state,
               std::vector<ProgramAction>& actions)
        : m_table(table), m_rows(rows), m_runtime(runtime), m_state(state), m_actions(actions)
    {
    }

    // mayRestart is false for the evaluation that a restart makes: a program
    // whose durations add up to 0 or less would otherwise restart for ever.
    void Run(bool mayRestart)
    {
        m_found = false;
        m_stepEnd = 0;
        m_total = 0;
        m_timeLeft = 0;
        m_state.activeLine = 0;
        for (int row = 1; row <= m_rows; ++row) {
            const qint32 duration = m_table[row].Duration;
            m_stepEnd += duration;
            m_total += duration;
            if (!m_found) {
                // A step below 1 s is applied once, when the program reaches it.
                if (m_runtime[row] != DoneMark && duration < 1)
                    Activate(row);
                if (m_state.running)
                    m_runtime[row] = DoneMark;
                // The active step's Remaining as its last activation left it.
                m_timeLeft = m_table[row].Remaining;
                if (m_state.clock < m_stepEnd)
                    Activate(row);
                else if (row == m_rows && m_state.restartAtEnd && mayRestart)
                    Restart();
            } else {
                m_runtime[row] = WaitingMark;
                if (m_timeLeft == 0)
                    m_timeLeft += m_table[row - 1].Duration;
                m_timeLeft += duration;
            }
        }
        if (m_state.clock > m_total) {
            m_state.finished = true;
            m_state.running = false;
        }
    }

    void Restart()
    {
        m_actions.push_back({ProgramAction::Kind::Restart});
        m_state.clock = 0;
        m_state.lastActivatedLine = -1;
        m_state.activeLine = -1;
        for (int row = 1; row <= m_rows; ++row)
            m_runtime[row] = WaitingMark;
        m_state.running = true;
        // A program that runs again from its start is no longer finished.
        m_state.finished = false;
        Evaluation again(m_table, m_rows, m_runtime, m_state, m_actions);
        again.Run(false);
        m_restartTimeLeft = again.m_timeLeft;
        m_restartTotal = again.m_total;
        ProgramAction apply{ProgramAction::Kind::RestartApply};
        apply.running = m_state.running;
        m_actions.push_back(apply);
    }

    // The figures of this evaluation, or of the restart's own one when that
    // was all there was.
    ProgramEvaluation Result(std::vector<ProgramAction>&& actions, bool ofRestart) const
    {
        ProgramEvaluation result;
        result.actions = std::move(actions);
        result.timeLeft = ofRestart ? m_restartTimeLeft : m_timeLeft;
        result.total = ofRestart ? m_restartTotal : m_total;
        return result;
    }

private:
    void Activate(int row)
    {
        const qint32 duration = m_table[row].Duration;
        m_state.activeLine = row;
        m_found = true;
        m_stepEnd -= duration;
        const qint32 remaining = ClampedSeconds(m_stepEnd + duration - m_state.clock);
        m_table[row].Remaining = remaining;
        m_runtime[row] = DurationToStr(remaining);

        ProgramAction action{ProgramAction::Kind::Activate, row};
        // The values are rewritten at every evaluation but sent once per step.
        action.apply = m_state.activeLine != m_state.lastActivatedLine;
        action.slow = duration > SlowStepDuration;
        if (action.apply)
            m_state.lastActivatedLine = m_state.activeLine;
        m_actions.push_back(action);
    }

    ProgramStep* m_table;
    int m_rows;
    std::vector<QString>& m_runtime;
    ProgramState& m_state;
    std::vector<ProgramAction>& m_actions;
    bool m_found = false;
    qint64 m_stepEnd = 0;
    qint64 m_total = 0;
    qint64 m_timeLeft = 0;
    qint64 m_restartTimeLeft = 0;
    qint64 m_restartTotal = 0;
};

} // namespace

ProgramEvaluation EvaluateProgramSteps(ProgramStep* table, int rows,
                                       std::vector<QString>& runtime, ProgramState& state)
{
    std::vector<ProgramAction> actions;
    Evaluation evaluation(table, rows, runtime, state, actions);
    evaluation.Run(true);
    return evaluation.Result(std::move(actions), false);
}

ProgramEvaluation RestartProgramSteps(ProgramStep* table, int rows, std::vector<QString>& runtime,
                                      ProgramState& state)
{
    std::vector<ProgramAction> actions;
    Evaluation evaluation(table, rows, runtime, state, actions);
    evaluation.Restart();
    return evaluation.Result(std::move(actions), true);
}

} // namespace front
