// tests/analysis/installedanalysis.h: the analysis windows installed as the program installs
// them, for one test; the hooks in force before come back afterwards.
#pragma once

#include "analysis/analysiswindows.h"
#include "calc/hooks.h"
#include "shell/commands.h"

#include <array>

class InstalledAnalysis {
public:
    InstalledAnalysis() : m_results(setresultwindowhooks({}))
    {
        setresultwindowhooks(m_results);
        for (std::size_t k = 0; k < commands.size(); ++k) m_commands[k] = setcommandhook(commands[k], {});
        installanalysiswindows();
    }
    ~InstalledAnalysis()
    {
        setresultwindowhooks(m_results);
        for (std::size_t k = 0; k < commands.size(); ++k) setcommandhook(commands[k], m_commands[k]);
    }
    InstalledAnalysis(const InstalledAnalysis&) = delete;
    InstalledAnalysis& operator=(const InstalledAnalysis&) = delete;

private:
    static constexpr std::array commands{Cmd::contribution, Cmd::comparative, Cmd::ecoefficiency};
    ResultWindowHooks m_results;
    std::array<CommandHook, 3> m_commands;
};
