#pragma once
// The program's windows, registered with the main window's commands.

// Registers every window library's windows and actions (Register_Window, Register_Action).
void Register_Program_Windows();
