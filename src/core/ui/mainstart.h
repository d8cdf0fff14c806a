#pragma once
// The program's start with its main window.
#include <QStringList>

// Runs the start-up (Start_Up), makes the main window, resets the composition, checks the
// per-dish mark-up table and shows the window maximised with the ready message. args are the
// command-line arguments after the program name. False when the program ends.
bool Main(const QStringList& args);

// Qt's own texts (standard buttons, text boxes' menus) in Russian, the program's language:
// loads Qt's Russian translations and makes Russian the default locale. False when the
// translations are not installed.
bool Install_Russian_Texts();

// Numbers in the C library's own form again, right after the application is made: Qt takes
// the environment's locale for the C library too, and a Russian one reads "12.5" as 12.
void Keep_C_Number_Forms();
