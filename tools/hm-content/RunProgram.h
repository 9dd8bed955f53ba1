// Runs another program of the project (they live beside the generator) and waits for it.
#pragma once

#include <string>
#include <vector>

namespace Generator
{

// The path of a program beside this one.
std::string ProgramBeside(const std::string& name);
// Runs the program with the arguments, without a shell. False with the reason when it cannot be
// started or does not end with exit code 0.
bool RunProgram(const std::string& program, const std::vector<std::string>& arguments, std::string& error);

} // namespace Generator
