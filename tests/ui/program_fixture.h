// A test that starts vantrel.exe first and ends it afterwards.
#ifndef VANTREL_TESTS_E2E_PROGRAM_FIXTURE_H
#define VANTREL_TESTS_E2E_PROGRAM_FIXTURE_H

#include "program_driver.h"

#include "res/resource.h"

#include <gtest/gtest.h>

#include <string>

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartProgram(&program)) << "the main window did not show its values"; }
    void TearDown() override { KillProgram(&program); }

    std::string Text(int id) const { return ControlText(program.window, id); }
    HWND Control(int id) const { return GetDlgItem(program.window, id); }
    bool FocusIsInEntry() const { return FocusedWindow(program.window) == Control(IDC_FREQUENCY); }
    bool Shows(const char *inductance, const char *capacitance) const
    {
        return Text(IDC_INDUCTANCE) == inductance && Text(IDC_CAPACITANCE) == capacitance;
    }

    RunningProgram program = {};
};

#endif
