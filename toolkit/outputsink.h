// toolkit/outputsink.h: where a print routine writes, as lines, tables and ends of items, without
// knowing what receives them: the output dialog (toolkit/outputform.h) while printing, the
// collected text of one format (`OutputText`), or a recorder in a test. Print routines that take
// a sink run on windows that are never shown and with no display at all.
#pragma once

#include <string>

class GridData;

class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void writeline(const std::string& text) = 0;
    virtual void writegrid(const GridData& grid) = 0;
    virtual void enditem() = 0;
};

// A sink over anything with the three calls of the output dialog (TOutputForm, OutputText).
template <class Output>
class OutputTo final : public OutputSink {
public:
    explicit OutputTo(Output& output) : m_output(output) {}
    void writeline(const std::string& text) override { m_output.writeline(text); }
    void writegrid(const GridData& grid) override { m_output.writegrid(grid); }
    void enditem() override { m_output.enditem(); }

private:
    Output& m_output;
};
