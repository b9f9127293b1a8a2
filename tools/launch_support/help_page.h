// Puts the help page where the program looks for it: beside the program
// file ("\Program Files\Tintora\Tintora.htm") and in "\Windows".
#pragma once

void InstallHelpPage();
