#pragma once
// The busy pointer, the key test of numeric entry boxes and the folder test.
#include <QString>

// done False: the busy pointer for the whole program; True: the normal pointer again.
// Calls do not nest: one True ends any number of False. Shown by the installed feedback.
void Mouse_Wait(bool done);

// True when the typed character may pass: any code below 27, or a character of
// "0123456789," ("0123456789,\/" when slashes are allowed).
bool KeyAscii_Num_Check(int keyAscii, bool slashes);

// Completes folder with a trailing "/" and tells whether it exists and a file can be written in
// it. The test file has a name of its own and is removed again; no other file is touched.
bool Folder_Writable(QString& folder);
