// Every test runs in a home of its own: before each test a fresh temporary folder becomes HOME,
// with the XDG data, config, cache and state folders inside it, so the registry file, the
// parameter store kept in the user's folders and the desktop file types a test writes never
// reach the user's own files. The folder goes when the test ends, and everything else the run puts
// in its temporary folder when the run ends.
#pragma once

#include <QString>

// Makes one temporary folder of the whole run its TMPDIR, points HOME and the XDG folders at a
// home of the whole run inside it at once, and installs the per-test homes. The suites' main calls it first,
// before Qt reads any of them.
void InstallTestHomes();

// The source tree the test programs were built from, for the data files and sources a test
// reads; the programs find it also when run by hand, outside ctest.
QString TestSourceDir();

// The program to start for a second running copy of this test program: the one this process
// runs, also when a build has since replaced or removed the file under its name.
QString ThisTestProgram();
