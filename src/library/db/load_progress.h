#pragma once
// The percentage of a database's rows loaded, reported whenever its whole
// value changes: row i (from 0) of n gives (int)(i * 100 / n), so neither 0
// nor 100 is reported, and never a value at or below one reported before
// (rows read again after a repair). Nothing for a total of 0 (an empty table
// or a failed count) or without a procedure.
namespace dj::dbase {

class LoadProgress {
public:
    using Procedure = bool (*)(int percent, void* context);

    LoadProgress(Procedure procedure, void* context, int total)
        : m_procedure(total > 0 ? procedure : nullptr)
        , m_context(context)
        , m_factor(total > 0 ? 100.0f / float(total) : 0.0f)
    {
    }

    void rowDone(int index)
    {
        if (!m_procedure)
            return;
        const int percent = int(float(index) * m_factor);
        if (percent <= m_last)
            return;
        m_last = percent;
        m_procedure(percent, m_context);
    }

private:
    Procedure m_procedure;
    void* m_context;
    float m_factor;
    int m_last = 0;
};

} // namespace dj::dbase
